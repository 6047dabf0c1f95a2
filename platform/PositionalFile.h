#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What tells one file from another on its file system, whatever name it goes by now.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// A file opened for reading at given places. Threads may read one open file side by side, and
// all of them read the file that was opened, even when its name meanwhile points to another
// (a log the server rotated).
class PositionalFile
{
public:
    PositionalFile() = default;
    ~PositionalFile();
    PositionalFile(const PositionalFile &) = delete;
    PositionalFile &operator=(const PositionalFile &) = delete;

    // Whether the file could be opened; a folder cannot.
    bool Open(const std::string &path);
    bool IsOpen() const { return m_handle >= 0; }
    // Its size now, or nothing when it cannot be asked.
    std::optional<std::uint64_t> Size() const;
    // The identity of the opened file, or nothing when it cannot be asked.
    std::optional<FileIdentity> Identity() const;
    // Reads up to size bytes from offset into buffer: how many it read (0 at the end), or nothing
    // when reading failed.
    std::optional<std::size_t> ReadAt(std::uint64_t offset, char *buffer, std::size_t size) const;

private:
    int m_handle = -1;
};

} // namespace platform
