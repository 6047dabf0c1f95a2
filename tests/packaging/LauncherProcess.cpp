#include "packaging/LauncherProcess.h"

#include "support/OtherUser.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace packaging_test {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);

bool asRoot()
{
    return geteuid() == 0;
}

std::string readProcFile(pid_t process, const char *name)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string linkTarget(pid_t process, const char *name)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/" + name, error)
        .string();
}

} // namespace

LauncherProcess::LauncherProcess(const std::string &launcher, const std::string &home,
                                 const std::vector<std::string> &environment,
                                 const std::string &output)
{
    std::vector<std::string> variables {"HOME=" + home, "PATH=/usr/bin:/bin",
                                        "XDG_RUNTIME_DIR=" + home + "/runtime",
                                        "QT_QPA_PLATFORM=offscreen"};
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char *> envp;
    for (auto &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = launcher;
    char *argv[] = {program.data(), nullptr};
    m_pid = fork();
    if (m_pid == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir("/") != 0)
            _exit(125);
        if (asRoot()
            && (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0
                || setuid(kNobodyUser) != 0))
            _exit(125);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
}

LauncherProcess::~LauncherProcess()
{
    if (Running())
        Stop();
}

bool LauncherProcess::waitUntil(const auto &condition)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        if (!Running())
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool LauncherProcess::WaitUntilRunning(const std::string &program)
{
    return waitUntil([&] { return Executable(m_pid) == program; }) && Running();
}

bool LauncherProcess::WaitUntilMapped(const std::string &name)
{
    return waitUntil([&] {
        for (const auto &file : MappedFiles(m_pid))
            if (file.ends_with(name))
                return true;
        return false;
    });
}

pid_t LauncherProcess::WaitForChild(const std::string &program)
{
    pid_t found = 0;
    waitUntil([&] {
        for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t process = std::stoi(name);
            // The parent's id is the fourth field of stat, after the name in parentheses.
            const std::string stat = readProcFile(process, "stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            fields >> state >> parent;
            if (parent == m_pid && Executable(process) == program) {
                found = process;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool LauncherProcess::Running()
{
    if (m_ended)
        return false;
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_ended = true;
    return !m_ended;
}

int LauncherProcess::WaitForExit()
{
    if (!waitUntil([&] { return !Running(); })) {
        Stop();
        return -1;
    }
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

void LauncherProcess::Stop()
{
    if (m_ended)
        return;
    kill(m_pid, SIGTERM);
    if (!waitUntil([&] { return !Running(); })) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
        m_ended = true;
    }
}

std::set<std::string> MappedFiles(pid_t process)
{
    std::set<std::string> files;
    std::istringstream lines(readProcFile(process, "maps"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t path = line.find(" /");
        if (path != std::string::npos && !line.ends_with(" (deleted)"))
            files.insert(line.substr(path + 1));
    }
    return files;
}

std::vector<std::string> Arguments(pid_t process)
{
    std::vector<std::string> arguments;
    std::istringstream all(readProcFile(process, "cmdline"));
    for (std::string argument; std::getline(all, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

std::string Executable(pid_t process)
{
    return linkTarget(process, "exe");
}

std::string WorkingFolder(pid_t process)
{
    return linkTarget(process, "cwd");
}

void MakeHomeFolder(const std::string &folder)
{
    std::filesystem::create_directories(folder + "/runtime");
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
    if (asRoot())
        for (const auto &path : {folder, folder + "/runtime"})
            if (chown(path.c_str(), kNobodyUser, kNobodyGroup) != 0)
                throw std::filesystem::filesystem_error(
                    "chown", path, std::error_code(errno, std::generic_category()));
}

} // namespace packaging_test
