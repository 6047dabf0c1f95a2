#include "platform/ProcessId.h"

#include <unistd.h>

namespace platform {

long CurrentProcessId()
{
    return static_cast<long>(getpid());
}

} // namespace platform
