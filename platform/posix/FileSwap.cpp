/*
 * Swaps, moves and measures files through POSIX calls. ExchangeFiles and MoveFile change names by
 * rename and then sync a folder, because a rename is on disk only once its directory entry is. The
 * result of that sync is not passed on, so true says that the names have changed, not that the
 * change has reached the disk. Neither of them syncs content; SyncFile is a separate call for
 * that.
 */
#include "platform/FileSwap.h"

#include "platform/FileReplace.h"
#include "platform/ProcessId.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

std::string folderOf(const std::string &path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

bool syncDescriptorOf(const std::string &path, int flags)
{
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

// The exchange for file systems without RENAME_EXCHANGE: the first file stays reachable under a
// hard link while the second is renamed over its name, and the link then takes the second name.
int exchangeThroughLink(const std::string &first, const std::string &second)
{
    // link refuses an existing name, so a file already standing under this one ends the exchange
    // with EEXIST before anything has changed.
    const std::string kept = second + ".tausch";
    if (link(first.c_str(), kept.c_str()) != 0)
        return errno;
    if (rename(second.c_str(), first.c_str()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int failure = errno;
        unlink(kept.c_str());
        return failure;
    }
    // Until this rename succeeds the second name does not exist, and the former first file is
    // reachable only under the link.
    if (rename(kept.c_str(), second.c_str()) != 0)
        return errno;
    return 0;
}

} // namespace

bool ExchangeFiles(const std::string &first, const std::string &second, std::string &error)
{
    int failure = 0;
    if (renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0) {
        failure = errno;
        // These errors can mean that the kernel or file system does not know the exchange; any
        // other, such as ENOENT for a missing file, is reported without trying the link.
        if (failure == EINVAL || failure == ENOSYS || failure == EOPNOTSUPP)
            failure = exchangeThroughLink(first, second);
    }
    if (failure != 0) {
        error = DescribeSystemError(failure);
        return false;
    }
    SyncFolder(folderOf(first));
    return true;
}

bool MoveFile(const std::string &from, const std::string &to, std::string &error)
{
    if (rename(from.c_str(), to.c_str()) != 0) {
        error = DescribeSystemError(errno);
        return false;
    }
    SyncFolder(folderOf(to));
    // The folders are compared as text, so two spellings of one folder merely cost a second sync.
    // The target goes first, so that the new name is on disk before the loss of the old one is
    // forced there.
    if (folderOf(to) != folderOf(from))
        SyncFolder(folderOf(from));
    return true;
}

bool SyncFile(const std::string &path)
{
    return syncDescriptorOf(path, O_RDONLY);
}

bool SyncFolder(const std::string &folder)
{
    return syncDescriptorOf(folder, O_RDONLY | O_DIRECTORY);
}

std::int64_t FreeBytesInFolder(const std::string &folder)
{
    struct statvfs info
    {
    };
    if (statvfs(folder.c_str(), &info) != 0)
        return -1;
    // Blocks open to ordinary users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000. Both factors are widened before multiplying, so the product is formed in 64 bits.
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// For "a.db", the mark "neu" and process 4711 the first call gives "a.db.neu-4711-1"; the counter
// runs on across calls. The file is not created here.
std::string SideFileName(const std::string &path, const std::string &mark, bool onThisMachine)
{
    static unsigned counter = 0;
    for (;;) {
        const std::string name = path + "." + mark + "-" + std::to_string(CurrentProcessId()) + "-"
                                 + std::to_string(++counter);
        struct stat info
        {
        };
        // lstat rather than stat, so that a link pointing nowhere also counts as a taken name.
        if (!onThisMachine || lstat(name.c_str(), &info) != 0)
            return name;
    }
}

bool FileBehindLinks(const std::string &path, std::string &target, std::string &error)
{
    namespace fs = std::filesystem;
    // As many links as the system itself follows before it gives up (ELOOP).
    constexpr int kMostLinks = 40;
    fs::path current(path);
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        struct stat info
        {
        };
        // A path that does not exist ends the search successfully too: the target is then the name
        // under which the file would be created.
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = followed == 0 ? path : current.string();
            return true;
        }
        std::error_code failure;
        const fs::path named = fs::read_symlink(current, failure);
        if (failure) {
            error = DescribeSystemError(failure.value());
            return false;
        }
        // A relative link counts from the folder it lies in: "/a/x" pointing to "../b/y" gives
        // "/a/../b/y", which becomes "/b/y" below.
        const fs::path next = named.is_absolute() ? named : current.parent_path() / named;
        // Only the folder is resolved. The last part stays as it is, so that the next round can
        // see whether it is a link itself and count it.
        const fs::path folder = fs::weakly_canonical(
            next.parent_path().empty() ? fs::path(".") : next.parent_path(), failure);
        if (failure) {
            error = DescribeSystemError(failure.value());
            return false;
        }
        current = folder / next.filename();
    }
    error = "Die symbolischen Links enden in keiner Datei";
    return false;
}

std::string FolderRefusesNewFiles(const std::string &folder)
{
    struct stat info
    {
    };
    if (stat(folder.c_str(), &info) != 0)
        return DescribeSystemError(errno);
    if (!S_ISDIR(info.st_mode))
        return DescribeSystemError(ENOTDIR);
    struct statvfs system
    {
    };
    if (statvfs(folder.c_str(), &system) == 0 && (system.f_flag & ST_RDONLY) != 0)
        return DescribeSystemError(EROFS);
    // Creating an entry needs both the right to write to the folder and the right to search it.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return DescribeSystemError(errno);
    return {};
}

std::int64_t FileSizeOf(const std::string &path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

} // namespace platform
