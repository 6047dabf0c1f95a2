#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace packaging_test {

// The desktop program's launcher, started the way a user starts it: as an ordinary user (user
// nobody when the suite runs as root), with home folder `home`, the offscreen platform, and the
// variables `environment` ("NAME=value") beside them. Its standard output and error go to `output`.
class LauncherProcess
{
public:
    LauncherProcess(const std::string &launcher, const std::string &home,
                    const std::vector<std::string> &environment, const std::string &output);
    // Ends the process where it still runs.
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess &) = delete;
    LauncherProcess &operator=(const LauncherProcess &) = delete;

    pid_t Id() const { return m_pid; }

    // Waits until the launcher has replaced itself by `program` (true) or has ended (false).
    bool WaitUntilRunning(const std::string &program);
    // Waits until the running program has mapped a file whose path ends with `name`.
    bool WaitUntilMapped(const std::string &name);
    // Waits until a child process runs `program`; gives its id, or 0.
    pid_t WaitForChild(const std::string &program);
    // Waits until the launcher ends by itself; gives its exit code, or -1 (then it is killed).
    int WaitForExit();
    bool Running();
    // Ends the process with SIGTERM and waits for it.
    void Stop();

private:
    bool waitUntil(const auto &condition);

    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

// The files a process has mapped (its libraries, plugins, translations, fonts).
std::set<std::string> MappedFiles(pid_t process);
// The arguments a process was started with.
std::vector<std::string> Arguments(pid_t process);
// Where a process's executable lies.
std::string Executable(pid_t process);
// Where a process works.
std::string WorkingFolder(pid_t process);

// Prepares `folder` as the home folder of the user the launcher runs as.
void MakeHomeFolder(const std::string &folder);

} // namespace packaging_test
