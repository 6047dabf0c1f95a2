#include "platform/SystemFolders.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

std::string homeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string SharedConfigurationFolder()
{
    const char *configured = std::getenv("XDG_CONFIG_HOME");
    if (configured && configured[0] == '/')
        return withSeparator(configured);
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    return withSeparator(home) + ".config/";
}

} // namespace platform
