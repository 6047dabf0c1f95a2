#include "platform/ProcessLocale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Set when this process took "C.UTF-8" for its character type.
std::optional<std::pair<std::string, std::string>> g_childLocale;

bool characterSetIsUtf8()
{
    const char *codeset = ::nl_langinfo(CODESET);
    return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

} // namespace

void SetProcessLocale()
{
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_ALL, "C");
    std::setlocale(LC_NUMERIC, "C");
    if (characterSetIsUtf8() || !std::setlocale(LC_CTYPE, "C.UTF-8"))
        return;
    // LC_ALL, where set, overrides LC_CTYPE in the started program.
    const char *all = std::getenv("LC_ALL");
    g_childLocale.emplace(all && *all ? "LC_ALL" : "LC_CTYPE", "C.UTF-8");
}

std::optional<std::pair<std::string, std::string>> ChildLocaleVariable()
{
    return g_childLocale;
}

} // namespace platform
