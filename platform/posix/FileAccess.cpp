#include "platform/FileAccess.h"

#include <pwd.h>
#include <unistd.h>

namespace platform {

bool MayReadAndWrite(const std::string &path)
{
    return ::access(path.c_str(), R_OK | W_OK) == 0;
}

bool MayWorkInFolder(const std::string &folder)
{
    return ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}

std::string ProcessUserName()
{
    const uid_t user = ::getuid();
    if (const passwd *entry = ::getpwuid(user); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return std::to_string(user);
}

} // namespace platform
