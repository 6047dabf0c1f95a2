#include "platform/ComputerName.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string LocalComputerName()
{
#ifdef HOST_NAME_MAX
    char name[HOST_NAME_MAX + 1] = {};
#else
    char name[256] = {};
#endif
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace platform
