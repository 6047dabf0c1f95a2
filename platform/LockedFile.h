#pragma once

#include <memory>
#include <string>

namespace platform {

// A file opened for reading and writing under an exclusive lock, which other programs that follow
// the same convention respect (an advisory lock on Linux, an unshared open on Windows). The lock is
// held until the object is destroyed.
class LockedFile
{
public:
    // One attempt without waiting: opens the file, creating it when it is missing, and takes the
    // lock. Returns nothing when the file cannot be opened, another program holds the lock, or the
    // file was replaced by another path entry while the lock was being taken.
    static std::unique_ptr<LockedFile> TryOpen(const std::string &path);

    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    // The whole content as it is now; false when it cannot be read.
    bool ReadAll(std::string &bytes) const;

private:
    explicit LockedFile(int descriptor) : m_descriptor(descriptor) { }
    int m_descriptor;
};

} // namespace platform
