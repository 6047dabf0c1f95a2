#include "platform/FileOwnership.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileOwnership ReadFileOwnership(const std::string &path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {true, info.st_uid, info.st_gid, info.st_mode & 07777u};
}

bool ApplyFileOwnership(const std::string &path, const FileOwnership &ownership)
{
    if (!ownership.known)
        return false;
    const FileOwnership now = ReadFileOwnership(path);
    if (!now.known)
        return false;
    // The owner and group first: a change of owner clears the set-id bits that the mode gives back.
    if ((now.owner != ownership.owner || now.group != ownership.group)
        && ::chown(path.c_str(), ownership.owner, ownership.group) != 0)
        return false;
    return ::chmod(path.c_str(), ownership.mode) == 0;
}

bool TakeFolderGroup(const std::string &path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const FileOwnership parent = ReadFileOwnership(folder);
    const FileOwnership file = ReadFileOwnership(path);
    if (!parent.known || !file.known)
        return false;
    return file.group == parent.group
           || ::chown(path.c_str(), static_cast<uid_t>(-1), parent.group) == 0;
}

} // namespace platform
