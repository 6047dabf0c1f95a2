#include "platform/DurableRename.h"

#include "platform/FileReplace.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// fsync, or syncfs where the descriptor is only the folder's.
int syncDescriptor(int descriptor, bool wholeFileSystem)
{
    const int result = wholeFileSystem ? syncfs(descriptor) : fsync(descriptor);
    return result == 0 ? 0 : errno;
}

std::string folderOf(const std::string &path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

} // namespace

bool SyncFileToDisk(const std::string &path, std::string &error)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    bool wholeFileSystem = false;
    if (descriptor < 0 && errno == EACCES) {
        descriptor = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        wholeFileSystem = true;
    }
    int failure = descriptor < 0 ? errno : syncDescriptor(descriptor, wholeFileSystem);
    if (descriptor >= 0)
        close(descriptor);
    if (failure == 0)
        return true;
    error = DescribeSystemError(failure);
    return false;
}

bool SyncAndRename(const std::string &from, const std::string &to, std::string &error)
{
    if (!SyncFileToDisk(from, error))
        return false;
    if (rename(from.c_str(), to.c_str()) != 0) {
        error = DescribeSystemError(errno);
        return false;
    }
    // The rename has happened; a folder that cannot be synchronised leaves it to the system's own
    // write-back and does not undo it.
    const int folder = open(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

} // namespace platform
