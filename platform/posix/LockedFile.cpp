#include "platform/LockedFile.h"

#include "platform/posix/DescriptorRead_p.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<LockedFile> LockedFile::TryOpen(const std::string &path)
{
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return nullptr;
    }
    // A writer that held the lock before may have renamed a new file over the path: the lock taken
    // then guards a file nobody reads any more.
    struct stat opened
    {
    };
    struct stat named
    {
    };
    if (fstat(descriptor, &opened) != 0 || stat(path.c_str(), &named) != 0
        || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<LockedFile>(new LockedFile(descriptor));
}

LockedFile::~LockedFile()
{
    close(m_descriptor);
}

bool LockedFile::ReadAll(std::string &bytes) const
{
    bytes.clear();
    return lseek(m_descriptor, 0, SEEK_SET) >= 0 && ReadToEnd(m_descriptor, bytes);
}

} // namespace platform
