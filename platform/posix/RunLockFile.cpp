#include "platform/RunLockFile.h"

#include "platform/FileLocks.h"
#include "platform/posix/DescriptorRead_p.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

bool sameFile(const struct stat &first, const struct stat &second)
{
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A file of the run folder is used only as a regular file with one name.
bool usableFile(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

bool writeAll(int descriptor, const std::string &bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

std::string failureLine(const std::string &path, const std::string &reason)
{
    return "Die Sperrdatei " + path + " kann nicht benutzt werden: " + reason;
}

} // namespace

std::string MachineRunFolder()
{
    // Every run must choose the same folder: the first of these that is safe to share.
    for (const char *folder : {"/run/lock/", "/var/lock/", "/tmp/"})
        if (RunFolderDistrust(folder).empty())
            return folder;
    return "/run/lock/";
}

std::string MachineRecordFolder()
{
    return RunFolderDistrust("/var/tmp/").empty() ? "/var/tmp/" : MachineRunFolder();
}

std::string RunFolderDistrust(const std::string &folder)
{
    // Without its last separator, so that a link in its place is seen as one.
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    struct stat status
    {
    };
    if (::lstat(name.c_str(), &status) != 0)
        return "Den Ordner " + folder + " für die Sperren der Läufe gibt es nicht ("
               + std::strerror(errno) + ")";
    if (!S_ISDIR(status.st_mode))
        return "Der Ordner " + folder + " für die Sperren der Läufe ist kein Ordner";
    if (status.st_uid != 0)
        return "Der Ordner " + folder
               + " für die Sperren der Läufe gehört nicht root; ein anderer Benutzer könnte "
                 "dort die Sperren anderer entfernen";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return "Im Ordner " + folder
               + " für die Sperren der Läufe dürfen andere Benutzer Dateien anderer entfernen "
                 "(das Sticky-Bit fehlt)";
    return {};
}

RunLockFile::Result RunLockFile::TryTake(const std::string &path,
                                         std::unique_ptr<RunLockFile> &lock, std::string &error)
{
    lock.reset();
    // A holder may remove the file between our open and our lock; then the name is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool own = true;
        int descriptor
            = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (descriptor < 0 && (errno == EACCES || errno == EPERM)) {
            // Another user's file (the system may refuse O_CREAT on it in a sticky folder).
            own = false;
            descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        }
        if (descriptor < 0) {
            error = failureLine(path, errno == ELOOP ? "sie ist ein symbolischer Verweis"
                                                     : std::strerror(errno));
            return Result::eFailed;
        }
        struct stat opened
        {
        };
        if (::fstat(descriptor, &opened) != 0 || !usableFile(opened)) {
            ::close(descriptor);
            error = failureLine(path, "sie ist keine gewöhnliche Datei mit nur einem Namen");
            return Result::eFailed;
        }
        own = own && opened.st_uid == ::geteuid();
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int reason = errno;
            ::close(descriptor);
            if (reason == EWOULDBLOCK || reason == EINTR)
                return Result::eBusy;
            error = failureLine(path, std::strerror(reason));
            return Result::eFailed;
        }
        struct stat named
        {
        };
        if (::lstat(path.c_str(), &named) != 0 || !sameFile(opened, named)) {
            ::close(descriptor);
            continue;
        }
        lock.reset(new RunLockFile(descriptor, path, own));
        return Result::eTaken;
    }
    error = failureLine(path, "sie wird immer wieder ersetzt");
    return Result::eFailed;
}

RunLockFile::~RunLockFile()
{
    // Removed while still locked, so that whoever opened it meanwhile sees that the name has gone
    // and opens it again.
    struct stat opened
    {
    };
    struct stat named
    {
    };
    if (m_own && ::fstat(m_descriptor, &opened) == 0 && ::lstat(m_path.c_str(), &named) == 0
        && sameFile(opened, named))
        ::unlink(m_path.c_str());
    ::close(m_descriptor);
}

bool RunLockFile::Write(const std::string &bytes)
{
    if (!m_own)
        return false;
    if (::ftruncate(m_descriptor, 0) != 0 || ::lseek(m_descriptor, 0, SEEK_SET) != 0)
        return false;
    return writeAll(m_descriptor, bytes);
}

bool TrustedRunFileOwner(long owner)
{
    return owner == 0 || owner == static_cast<long>(::geteuid());
}

bool ReadRunFile(const std::string &path, std::string &bytes, long *owner)
{
    const int descriptor
        = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status
    {
    };
    const bool read
        = ::fstat(descriptor, &status) == 0 && usableFile(status) && ReadToEnd(descriptor, bytes);
    if (owner)
        *owner = static_cast<long>(status.st_uid);
    ::close(descriptor);
    return read;
}

bool WriteRunFile(const std::string &path, const std::string &bytes)
{
    struct stat existing
    {
    };
    if (::lstat(path.c_str(), &existing) == 0
        && (!usableFile(existing) || existing.st_uid != ::geteuid()))
        return false;
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".neu";
    ::unlink(temporary.c_str()); // only ever a file of this process's own earlier life
    const int descriptor
        = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, bytes) && ::fchmod(descriptor, 0644) == 0;
    ::close(descriptor);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool RemoveRunFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

long RunLockHolder(const std::string &path)
{
    const std::vector<long> holders = FlockHolders(path, false);
    return holders.empty() ? 0 : holders.front();
}

std::string FileIdentityOf(const std::string &path)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":"
           + std::to_string(static_cast<unsigned long long>(status.st_ino));
}

bool ProcessRuns(long processId)
{
    if (processId <= 0)
        return false;
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

std::vector<std::string> ProcessArguments(long processId)
{
    std::ifstream file("/proc/" + std::to_string(processId) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

} // namespace platform
