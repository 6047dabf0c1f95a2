#include "platform/TemporaryFolder.h"

#include "platform/FileReplace.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string refusal(const std::string &folder, const std::string &reason)
{
    return "Der Ordner für temporäre Dateien " + folder + " " + reason
           + "; er wird nicht verwendet.";
}

// Narrows a folder of the user's own to 700 through a descriptor, so a link put in its place
// meanwhile is never followed.
bool narrowToOwner(const std::string &path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info
    {
    };
    const bool narrowed = ::fstat(descriptor, &info) == 0 && info.st_uid == ::geteuid()
                          && ::fchmod(descriptor, 0700) == 0;
    ::close(descriptor);
    return narrowed;
}

} // namespace

std::string SystemTemporaryFolder()
{
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error || folder.empty())
        return "/tmp/";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string PrivateTemporaryFolderName()
{
    return SystemTemporaryFolder() + "wartungskonsole-" + std::to_string(::geteuid()) + "/";
}

bool MakePrivateTemporaryFolder(std::string &folder, std::string &error)
{
    folder = PrivateTemporaryFolderName();
    const std::string path = folder.substr(0, folder.size() - 1);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error
            = refusal(folder, "konnte nicht angelegt werden (" + DescribeSystemError(errno) + ")");
        return false;
    }
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0) {
        error = refusal(folder, "ist nicht lesbar (" + DescribeSystemError(errno) + ")");
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        error = refusal(folder, "ist ein symbolischer Link");
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = refusal(folder, "ist kein Ordner");
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        error = refusal(folder, "gehört einem anderen Benutzer");
        return false;
    }
    if ((info.st_mode & 07777) != 0700 && !narrowToOwner(path)) {
        error = refusal(folder, "lässt sich nicht auf den Besitzer beschränken");
        return false;
    }
    return true;
}

} // namespace platform
