#include "platform/FileReplace.h"
#include "platform/FileModes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The file that a write to `path` must replace: the target of a symbolic link, not the link itself.
std::filesystem::path resolveTarget(const std::string &path)
{
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        const auto target = std::filesystem::canonical(path, error);
        if (!error)
            return target;
    }
    return path;
}

// Writes all bytes, at the descriptor's position or, with atStart, from the file's first byte on.
bool writeAll(int descriptor, const std::string &bytes, bool atStart = false)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const char *from = bytes.data() + written;
        const size_t left = bytes.size() - written;
        const ssize_t count = atStart ? pwrite(descriptor, from, left, static_cast<off_t>(written))
                                      : write(descriptor, from, left);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

bool readAll(int descriptor, std::string &bytes)
{
    char buffer[16384];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
}

// Makes the rename itself durable; a folder that cannot be synchronised does not fail the write.
void syncFolder(const std::filesystem::path &folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Stands for "the new file would not have the old one's owner, group and mode".
constexpr int kCannotKeepAttributes = -1;

// Gives the temporary file the old file's owner (root only), group (its owner, where a member) and
// mode; false when it did not end up with all three.
bool takeAttributes(int descriptor, const struct stat &old)
{
    const uid_t owner = geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1);
    [[maybe_unused]] const int ignored = fchown(descriptor, owner, old.st_gid);
    if (fchmod(descriptor, old.st_mode & 07777) != 0)
        return false;
    struct stat now
    {
    };
    return fstat(descriptor, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid
           && (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Writes a temporary file in the folder and renames it over the target. Gives 0, an error number,
// or kCannotKeepAttributes; the target is untouched unless the result is 0.
int replaceAtomically(const std::filesystem::path &target, const std::filesystem::path &folder,
                      const std::string &bytes, const struct stat *old)
{
    std::string temporaryName = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> temporary(temporaryName.begin(), temporaryName.end());
    temporary.push_back('\0');
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return errno;

    int failure = 0;
    if (!writeAll(descriptor, bytes))
        failure = errno;
    else if (old && !takeAttributes(descriptor, *old))
        failure = kCannotKeepAttributes;
    else if (!old && fchmod(descriptor, 0666 & ~static_cast<mode_t>(ProcessFileMask())) != 0)
        failure = errno;
    if (!failure && fsync(descriptor) != 0)
        failure = errno;
    if (close(descriptor) != 0 && !failure)
        failure = errno;
    if (!failure && rename(temporary.data(), target.c_str()) != 0)
        failure = errno;
    if (failure) {
        unlink(temporary.data());
        return failure;
    }
    syncFolder(folder);
    return 0;
}

void cutTo(int descriptor, size_t size)
{
    [[maybe_unused]] const int ignored = ftruncate(descriptor, static_cast<off_t>(size));
}

// Overwrites the file itself, which keeps its owner, group, mode and links. The room for growing
// is taken first, so a full disk or an exhausted quota fails before any byte changes; the content
// then goes in with one write and the rest is cut off. Should a write fail all the same, the old
// content is put back. Gives 0 or an error number.
int rewriteInPlace(const std::filesystem::path &target, const std::string &bytes)
{
    std::string oldBytes;
    const int descriptor = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return errno;
    struct stat info
    {
    };
    int failure = fstat(descriptor, &info) != 0 ? errno : 0;
    if (!failure && !S_ISREG(info.st_mode))
        failure = EISDIR;
    if (!failure && !readAll(descriptor, oldBytes))
        failure = errno;
    if (!failure && bytes.size() > oldBytes.size()) {
        failure = posix_fallocate(descriptor, static_cast<off_t>(oldBytes.size()),
                                  static_cast<off_t>(bytes.size() - oldBytes.size()));
        if (failure)
            cutTo(descriptor, oldBytes.size());
    }
    if (!failure
        && (!writeAll(descriptor, bytes, true)
            || ftruncate(descriptor, static_cast<off_t>(bytes.size())) != 0
            || fsync(descriptor) != 0)) {
        failure = errno;
        if (writeAll(descriptor, oldBytes, true))
            cutTo(descriptor, oldBytes.size());
    }
    close(descriptor);
    return failure;
}

} // namespace

std::string DescribeSystemError(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return "Auf dem Datenträger ist kein Platz mehr frei";
    case EDQUOT:
        return "Das Speicherkontingent ist erschöpft";
    case EFBIG:
        return "Die Datei wäre zu groß";
    case EACCES:
    case EPERM:
        return "Der Zugriff wurde verweigert";
    case EROFS:
        return "Das Dateisystem ist schreibgeschützt";
    case ENOENT:
        return "Der Ordner existiert nicht";
    case ENOTDIR:
        return "Ein Teil des Pfades ist kein Ordner";
    case EISDIR:
        return "Der Pfad bezeichnet einen Ordner";
    case EIO:
        return "Ein-/Ausgabefehler";
    default:
        return std::strerror(errorNumber);
    }
}

bool ReplaceFileContents(const std::string &path, const std::string &bytes, std::string &error)
{
    const std::filesystem::path target = resolveTarget(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    struct stat old
    {
    };
    const bool exists = stat(target.c_str(), &old) == 0;
    const int failure = replaceAtomically(target, folder, bytes, exists ? &old : nullptr);
    if (failure == 0)
        return true;
    if (!exists || (failure != kCannotKeepAttributes && failure != EACCES && failure != EPERM)) {
        error = DescribeSystemError(failure);
        return false;
    }
    // A file shared through its group, or one in a folder the user may not write: the new file
    // would not be the old one's owner, group or mode, or cannot be made at all.
    const int inPlaceFailure = rewriteInPlace(target, bytes);
    if (inPlaceFailure == 0)
        return true;
    error = DescribeSystemError(inPlaceFailure);
    return false;
}

} // namespace platform
