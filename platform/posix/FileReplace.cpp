#include "platform/FileReplace.h"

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

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool writeAll(int descriptor, const std::string &bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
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
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~currentUmask());

    std::string temporaryName = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> temporary(temporaryName.begin(), temporaryName.end());
    temporary.push_back('\0');
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = DescribeSystemError(errno);
        return false;
    }

    int failure = 0;
    if (!writeAll(descriptor, bytes) || fchmod(descriptor, mode) != 0)
        failure = errno;
    if (!failure && exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
        // Keeps the owner of a file that an administrator's run writes back; only root may do so.
        [[maybe_unused]] const int ignored = fchown(descriptor, old.st_uid, old.st_gid);
    }
    if (!failure && fsync(descriptor) != 0)
        failure = errno;
    if (close(descriptor) != 0 && !failure)
        failure = errno;
    if (!failure && rename(temporary.data(), target.c_str()) != 0)
        failure = errno;
    if (failure) {
        unlink(temporary.data());
        error = DescribeSystemError(failure);
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace platform
