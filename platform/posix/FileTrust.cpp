/*
 * Judges by owner and mode bits whether others could have changed a settings file or a program.
 * The answer is a reason in German, and an empty one means no objection, which is also the result
 * when stat fails. Settings are judged for the effective user, programs only when that user is
 * root.
 */
#include "platform/FileTrust.h"

#include <filesystem>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string userName(uid_t user)
{
    const passwd *entry = ::getpwuid(user);
    return entry ? entry->pw_name : std::to_string(user);
}

std::string groupName(gid_t group)
{
    const struct group *entry = ::getgrgid(group);
    return entry ? entry->gr_name : std::to_string(group);
}

bool isMemberOf(gid_t group)
{
    // Asked separately, because getgroups need not list the effective group.
    if (::getegid() == group)
        return true;
    // With size 0 the call only returns the number of groups, which sizes the vector for the
    // second call.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    }
    return false;
}

// Why root must not trust the file or folder at the path; empty when only root may change it.
std::string distrustForRoot(const std::string &path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    if (info.st_uid != 0)
        return path + " gehört dem Benutzer " + userName(info.st_uid);
    // Write access for the group is harmless only for group 0: mode 0775 passes with root's group
    // and is refused with another.
    if ((info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && info.st_gid != 0))
        return "andere Benutzer als root dürfen " + path + " ändern";
    return {};
}

} // namespace

std::string SettingsFileDistrust(const std::string &path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    const uid_t self = ::geteuid();
    if (info.st_mode & S_IWOTH)
        return "jeder Benutzer darf sie ändern";
    if (self == 0) {
        if (info.st_uid != 0)
            return "sie gehört einem anderen Benutzer (" + userName(info.st_uid) + ")";
        // Stricter than distrustForRoot: here a writable group is refused even if it is group 0.
        if (info.st_mode & S_IWGRP)
            return "ihre Gruppe (" + groupName(info.st_gid) + ") darf sie ändern";
        return {};
    }
    if (info.st_uid == self || info.st_uid == 0)
        return {};
    // A shared file of another user is accepted if this process could write to it through its
    // group anyway.
    if ((info.st_mode & S_IWGRP) && isMemberOf(info.st_gid))
        return {};
    return "sie gehört einem anderen Benutzer (" + userName(info.st_uid) + ")";
}

std::string ProgramDistrustForRoot(const std::string &program)
{
    if (::geteuid() != 0 || program.find('/') == std::string::npos)
        return {};
    std::string folder = std::filesystem::path(program).parent_path().string();
    if (folder.empty())
        folder = "/";
    // The folder comes first, since whoever may write there can replace the program regardless of
    // its own mode.
    std::string reason = distrustForRoot(folder);
    if (reason.empty())
        reason = distrustForRoot(program);
    return reason;
}

} // namespace platform
