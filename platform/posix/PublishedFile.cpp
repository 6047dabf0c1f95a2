#include "platform/PublishedFile.h"

#include "platform/DurableRename.h"
#include "platform/FileReplace.h"
#include "platform/ProcessId.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Writes all bytes to the descriptor; 0 or the error number.
int writeAll(int descriptor, const std::string &bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return errno;
        written += static_cast<size_t>(result);
    }
    return 0;
}

// Opens (and where asked creates) the file and sets its permission bits past the umask.
int openWithMode(const std::string &path, int flags, unsigned mode, int &failure)
{
    const int descriptor = open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, mode);
    if (descriptor < 0) {
        failure = errno;
        return -1;
    }
    if (fchmod(descriptor, mode) != 0) {
        failure = errno;
        close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

bool PublishFile(const std::string &path, const std::string &bytes, unsigned mode,
                 std::string &error)
{
    const std::string temporary = path + "." + std::to_string(CurrentProcessId()) + ".neu";
    int failure = 0;
    const int descriptor = openWithMode(temporary, O_CREAT | O_EXCL | O_NOFOLLOW, mode, failure);
    if (descriptor < 0) {
        error = DescribeSystemError(failure);
        return false;
    }
    failure = writeAll(descriptor, bytes);
    if (close(descriptor) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && SyncAndRename(temporary, path, error))
        return true;
    if (failure != 0)
        error = DescribeSystemError(failure);
    unlink(temporary.c_str());
    return false;
}

bool AppendToFile(const std::string &path, const std::string &bytes, unsigned mode,
                  std::string &error)
{
    struct stat existing
    {
    };
    const bool exists = stat(path.c_str(), &existing) == 0;
    int failure = 0;
    const int descriptor = exists ? open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)
                                  : openWithMode(path, O_CREAT | O_APPEND, mode, failure);
    if (descriptor < 0) {
        error = DescribeSystemError(exists ? errno : failure);
        return false;
    }
    failure = writeAll(descriptor, bytes);
    if (close(descriptor) != 0 && failure == 0)
        failure = errno;
    if (failure == 0)
        return true;
    error = DescribeSystemError(failure);
    return false;
}

} // namespace platform
