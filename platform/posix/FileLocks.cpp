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

std::vector<long> FlockHolders(const std::string &path, bool followLink)
{
    struct stat status
    {
    };
    if ((followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
        return {};
    const std::string key = lockKey(status);
    // "1: FLOCK  ADVISORY  WRITE 11230 fe:00:10952726 0 EOF"; a waiting lock has "->" after the
    // number.
    std::vector<long> holders;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, place;
        long holder = 0;
        words >> number >> kind;
        if (kind == "->")
            continue;
        words >> mode >> access >> holder >> place;
        if (kind == "FLOCK" && place == key)
            holders.push_back(holder);
    }
    return holders;
}

bool FileLockedByOtherProcess(const std::string &path)
{
    const long self = static_cast<long>(::getpid());
    for (const long holder : FlockHolders(path, true))
        if (holder != self)
            return true;
    return false;
}

} // namespace platform
