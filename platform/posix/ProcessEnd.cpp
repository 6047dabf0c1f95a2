#include "platform/ProcessEnd.h"

#include <fstream>

#include <unistd.h>

namespace platform {

bool SharedLibraryLoaded(const std::string &fileNamePrefix)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos
            && line.compare(slash + 1, fileNamePrefix.size(), fileNamePrefix) == 0)
            return true;
    }
    return false;
}

void EndProcessNow(int status)
{
    ::_exit(status);
}

} // namespace platform
