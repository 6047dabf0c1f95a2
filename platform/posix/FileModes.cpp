#include "platform/FileModes.h"

#include "platform/FileReplace.h"

#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr unsigned kPrivateBits = 077;

} // namespace

unsigned ProcessFileMask()
{
    std::ifstream status("/proc/self/status");
    const std::string field = "Umask:";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size(), field) != 0)
            continue;
        try {
            return static_cast<unsigned>(std::stoul(line.substr(field.size()), nullptr, 8)) & 0777;
        } catch (...) {
            break;
        }
    }
    return kPrivateBits;
}

unsigned ToolFileMask()
{
    return ProcessFileMask() | kPrivateBits;
}

bool GiveToolFileMode(const std::string &path, std::string &error)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = DescribeSystemError(errno);
        return false;
    }
    struct stat info
    {
    };
    const mode_t wanted = 0666 & ~static_cast<mode_t>(ToolFileMask());
    bool given = ::fstat(descriptor, &info) == 0;
    if (given && S_ISREG(info.st_mode) && (info.st_mode & 07777) != wanted)
        given = ::fchmod(descriptor, wanted) == 0;
    if (!given)
        error = DescribeSystemError(errno);
    ::close(descriptor);
    return given;
}

bool CreateToolFileFor(const std::string &path, unsigned owner, unsigned group)
{
    const mode_t mode = 0666 & ~static_cast<mode_t>(ToolFileMask());
    const int descriptor
        = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor < 0)
        return false;
    // The mode again after the change of owner, which may clear bits, and against this process's
    // mask.
    const bool given = ::fchown(descriptor, owner, group) == 0 && ::fchmod(descriptor, mode) == 0;
    ::close(descriptor);
    if (!given)
        ::unlink(path.c_str());
    return given;
}

} // namespace platform
