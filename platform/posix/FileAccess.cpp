#include "platform/FileAccess.h"

#include <filesystem>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// What the user may do with the entry, from its owner, group and mode: the bits of `wanted`
// (S_IWOTH, S_IXOTH, ...) of the class the user falls in. Unknown (false in `known`) where the
// entry cannot be read or carries an access control list.
bool modeGrants(const std::string &path, uid_t user, const std::vector<gid_t> &groups,
                mode_t wanted, bool &known)
{
    struct stat info
    {
    };
    known = ::stat(path.c_str(), &info) == 0
            && ::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) < 0;
    if (!known)
        return true;
    mode_t granted = info.st_mode & S_IRWXO;
    if (info.st_uid == user) {
        granted = (info.st_mode & S_IRWXU) >> 6;
    } else {
        for (const gid_t group : groups)
            if (group == info.st_gid) {
                granted = (info.st_mode & S_IRWXG) >> 3;
                break;
            }
    }
    return (granted & wanted) == wanted;
}

} // namespace

namespace platform {

bool MayReadAndWrite(const std::string &path)
{
    return ::access(path.c_str(), R_OK | W_OK) == 0;
}

bool MayWorkInFolder(const std::string &folder)
{
    return ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}

bool UserSurelyCannotCreateFilesIn(const std::string &folder, const std::string &userName)
{
    const passwd *entry = ::getpwnam(userName.c_str());
    if (!entry || entry->pw_uid == 0)
        return false;
    const uid_t user = entry->pw_uid;
    int count = 32;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(static_cast<std::size_t>(count));

    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error).lexically_normal();
    if (error)
        return false;
    bool known = false;
    if (!modeGrants(path.string(), user, groups, S_IWOTH | S_IXOTH, known) && known)
        return true;
    for (path = path.parent_path(); !path.empty(); path = path.parent_path()) {
        if (!modeGrants(path.string(), user, groups, S_IXOTH, known) && known)
            return true;
        if (path == path.root_path())
            break;
    }
    return false;
}

std::string ProcessUserName()
{
    const uid_t user = ::getuid();
    if (const passwd *entry = ::getpwuid(user); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return std::to_string(user);
}

} // namespace platform
