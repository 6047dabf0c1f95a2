/*
 * Stages a full disk by lowering the process's file size limit for one scope, and reads back a
 * file's mode bits.
 */
#include "SettingsTestSupport.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/stat.h>

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    // SIGXFSZ would by default end the process at the first write past the limit; ignored, the
    // write just fails.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previousSoft = limit.rlim_cur;
    // The hard limit stays as it was, so the destructor may raise the soft one again without
    // privileges.
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previousSoft;
    setrlimit(RLIMIT_FSIZE, &limit);
}

unsigned PermissionBits(const std::string &path)
{
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot stat " + path);
    return status.st_mode & 07777;
}
