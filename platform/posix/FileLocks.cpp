#include "platform/FileLocks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// The device and inode as the table of locks writes them: "fe:00:10952726" (hexadecimal major
// and minor, decimal inode).
std::string lockKey(const struct stat &status)
{
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    return key;
}

} // namespace

bool FileLockedByOtherProcess(const std::string &path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return false;
    const std::string key = lockKey(status);
    const long self = static_cast<long>(::getpid());
    // "1: FLOCK  ADVISORY  WRITE 11230 fe:00:10952726 0 EOF"; a waiting lock has "->" after the
    // number.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, place;
        long holder = 0;
        words >> number >> kind;
        if (kind == "->")
            continue;
        words >> mode >> access >> holder >> place;
        if (kind == "FLOCK" && place == key && holder != self)
            return true;
    }
    return false;
}

} // namespace platform
