#include "platform/FileAccess.h"

#include <filesystem>
#include <map>
#include <mutex>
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

// The user's number and groups, asked of the system's user database; false where it has no
// account.
bool lookUpUserAndGroups(const std::string &userName, uid_t &user, std::vector<gid_t> &groups)
{
    const passwd *entry = ::getpwnam(userName.c_str());
    if (!entry)
        return false;
    user = entry->pw_uid;
    int count = 32;
    groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return true;
}

// The same, asked once per user and process: a look into the user database costs milliseconds,
// and a list run asks for every database.
bool userAndGroups(const std::string &userName, uid_t &user, std::vector<gid_t> &groups)
{
    struct Known
    {
        bool exists = false;
        uid_t user = 0;
        std::vector<gid_t> groups;
    };
    static std::mutex guard;
    static std::map<std::string, Known> known;
    const std::lock_guard<std::mutex> lock(guard);
    auto found = known.find(userName);
    if (found == known.end()) {
        Known entry;
        entry.exists = lookUpUserAndGroups(userName, entry.user, entry.groups);
        found = known.emplace(userName, std::move(entry)).first;
    }
    user = found->second.user;
    groups = found->second.groups;
    return found->second.exists;
}

// Whether the modes surely grant the user `wanted` on the regular file at the path (behind its
// links) and passage through every folder above it.
bool surelyGranted(const std::string &path, const std::string &userName, mode_t wanted)
{
    uid_t user = 0;
    std::vector<gid_t> groups;
    if (!userAndGroups(userName, user, groups))
        return false;
    std::error_code error;
    std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return false;
    if (user == 0)
        return true;
    bool known = false;
    if (!modeGrants(file.string(), user, groups, wanted, known) || !known)
        return false;
    for (std::filesystem::path folder = file.parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        if (!modeGrants(folder.string(), user, groups, S_IXOTH, known) || !known)
            return false;
        if (folder == folder.root_path())
            break;
    }
    return true;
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
    uid_t user = 0;
    std::vector<gid_t> groups;
    if (!userAndGroups(userName, user, groups) || user == 0)
        return false;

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

bool UserSurelyMayReadAndWrite(const std::string &path, const std::string &userName)
{
    return surelyGranted(path, userName, S_IROTH | S_IWOTH);
}

bool UserSurelyMayRead(const std::string &path, const std::string &userName)
{
    return surelyGranted(path, userName, S_IROTH);
}

std::string ProcessUserName()
{
    const uid_t user = ::getuid();
    if (const passwd *entry = ::getpwuid(user); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return std::to_string(user);
}

} // namespace platform
