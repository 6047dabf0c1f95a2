#include "hardening/FaultSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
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

bool SignalChildTool(const std::string &name, int signal)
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
        return ::kill(std::stoi(pid), signal) == 0;
    }
    return false;
}
