#include "platform/ProcessLocale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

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
    // gfix and gbak read their arguments' names the same way: they get the same character type.
    const char *all = std::getenv("LC_ALL");
    ::setenv(all && *all ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
}

} // namespace platform
