#include "support/OtherUser.h"

#include <cstdlib>
#include <stdexcept>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

uid_t UserIdOf(const std::string &name)
{
    const passwd *entry = getpwnam(name.c_str());
    if (!entry)
        throw std::runtime_error("no account " + name);
    return entry->pw_uid;
}

gid_t GroupIdOf(const std::string &name)
{
    const group *entry = getgrnam(name.c_str());
    if (!entry)
        throw std::runtime_error("no group " + name);
    return entry->gr_gid;
}

gid_t UnusedGroupId()
{
    for (gid_t candidate = 47000; candidate < 48000; ++candidate) {
        if (!getgrgid(candidate))
            return candidate;
    }
    throw std::runtime_error("no unused group id");
}

int RunAsUser(uid_t user, gid_t group, const std::vector<gid_t> &groups,
              const std::function<int()> &work)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(group) != 0 || setuid(user) != 0)
            _exit(125);
        int result = 126;
        try {
            result = work();
        } catch (...) {
            result = 127;
        }
        _exit(result);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
