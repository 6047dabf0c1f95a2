/*
 * Reads a file at given offsets through one read-only descriptor, where -1 means that none is
 * open. Open must succeed before the other methods can deliver anything; they report failure as an
 * empty optional.
 */
#include "platform/PositionalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

PositionalFile::~PositionalFile()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

// The previous file is closed first, so it is gone even when the new one cannot be opened.
bool PositionalFile::Open(const std::string &path)
{
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    // Opening a folder read-only succeeds, so folders have to be turned away here.
    if (m_handle >= 0 && (::fstat(m_handle, &status) != 0 || S_ISDIR(status.st_mode))) {
        ::close(m_handle);
        m_handle = -1;
    }
    return m_handle >= 0;
}

std::optional<std::uint64_t> PositionalFile::Size() const
{
    struct stat status;
    if (m_handle < 0 || ::fstat(m_handle, &status) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

// Device and inode belong to the opened file, even if another has since been renamed over its
// path.
std::optional<FileIdentity> PositionalFile::Identity() const
{
    struct stat status;
    if (m_handle < 0 || ::fstat(m_handle, &status) != 0)
        return std::nullopt;
    return FileIdentity {static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::size_t> PositionalFile::ReadAt(std::uint64_t offset, char *buffer,
                                                  std::size_t size) const
{
    for (;;) {
        // pread leaves the descriptor's position alone. It may deliver fewer bytes than asked for,
        // and 0 at the end of the file.
        const ssize_t read = ::pread(m_handle, buffer, size, static_cast<off_t>(offset));
        if (read >= 0)
            return static_cast<std::size_t>(read);
        if (errno != EINTR)
            return std::nullopt;
    }
}

} // namespace platform
