#include "hardening/FaultSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

SmallFileSystem::SmallFileSystem(const std::string &folder, unsigned long kibibytes)
    : m_folder(folder)
{
    const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0777";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        throw std::runtime_error("cannot mount a small file system on " + folder + ": "
                                 + std::strerror(errno) + " (the fault suites run as root)");
}

SmallFileSystem::~SmallFileSystem()
{
    ::umount2(m_folder.c_str(), MNT_DETACH);
}

void SmallFileSystem::Fill()
{
    const std::string path = m_folder + "/.filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot fill " + m_folder + ": " + std::strerror(errno));
    const std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) { }
    // What is left of the last page goes byte by byte.
    while (::write(fd, block.data(), 1) > 0) { }
    ::close(fd);
}

void SmallFileSystem::ReadOnly()
{
    if (::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                nullptr)
        != 0)
        throw std::runtime_error("cannot make " + m_folder + " read-only: " + std::strerror(errno));
}

SilentInput::SilentInput()
{
    int ends[2];
    if (::pipe(ends) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    m_savedInput = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    m_writeEnd = ends[1];
}

SilentInput::~SilentInput()
{
    ::dup2(m_savedInput, STDIN_FILENO);
    ::close(m_savedInput);
    ::close(m_writeEnd);
}

namespace {

// The running child of this process whose program name contains `name`, 0 when there is none.
pid_t childTool(const std::string &name)
{
    const pid_t self = ::getpid();
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // pid (comm) state ppid ...: the name in parentheses may hold blanks, so read after it.
        const size_t close = text.rfind(')');
        const size_t open = text.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != self
            || state == 'Z')
            continue;
        if (text.substr(open + 1, close - open - 1).find(name) == std::string::npos)
            continue;
        return static_cast<pid_t>(std::stoi(pid));
    }
    return 0;
}

char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// Waits until the stopped child has really stopped; false when it ended meanwhile.
bool waitUntilStopped(pid_t pid)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const char state = processState(pid);
        if (state == 't' || state == 'T')
            return true;
        if (state == 0 || state == 'Z')
            return false;
        ::usleep(1000);
    }
    return false;
}

// True while a thread of the process holds (or is just taking or leaving) the mutex of one of the
// embedded engine's shared-memory files in /tmp/firebird: the lock tables, the monitoring and the
// trace. Those mutexes do not survive their owner: a tool killed while it holds one leaves every
// later attachment on this machine waiting for ever. Each of those files begins with a header
// whose process-shared mutex stands at offset 16, its lock word first and its owner's thread
// number 8 bytes further.
bool holdsEngineMutex(pid_t pid)
{
    const std::string process = "/proc/" + std::to_string(pid);
    std::vector<long> threads;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(process + "/task", ignored))
        threads.push_back(std::atol(entry.path().filename().c_str()));
    std::ifstream maps(process + "/maps");
    std::vector<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find(" /tmp/firebird/");
        if (path == std::string::npos)
            continue;
        std::string file = line.substr(path + 1);
        if (file.size() > 10 && file.compare(file.size() - 10, 10, " (deleted)") == 0)
            file.resize(file.size() - 10);
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    for (const std::string &file : files) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        int word[3] = {};
        const bool read = ::pread(descriptor, word, sizeof word, 16) == sizeof word;
        ::close(descriptor);
        const int lock = word[0];
        const long owner = word[2];
        if (read && lock != 0
            && (owner == 0 || std::find(threads.begin(), threads.end(), owner) != threads.end()))
            return true;
    }
    return false;
}

} // namespace

bool SignalChildTool(const std::string &name, int signal)
{
    const pid_t tool = childTool(name);
    if (tool == 0 || ::kill(tool, SIGSTOP) != 0)
        return false;
    if (!waitUntilStopped(tool) || holdsEngineMutex(tool)) {
        ::kill(tool, SIGCONT); // at the next look
        return false;
    }
    const bool sent = ::kill(tool, signal) == 0;
    ::kill(tool, SIGCONT);
    return sent;
}
