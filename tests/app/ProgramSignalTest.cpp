// The desktop program as a user starts it, ended by the signals of a shutdown or a terminal: it
// closes the normal way, with its settings written.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

// Starts the program in `folder` (its working folder, which holds both settings files) on the
// offscreen platform; gives its process id.
pid_t startProgram(const TempFolder &folder)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("XDG_CONFIG_HOME=" + folder.File("config"));
    std::vector<char *> envp;
    for (auto &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string shell = "cd '" + folder.Folder() + "' && exec '" WARTUNGSKONSOLE_PROGRAM "'";
    const char *argv[] = {"/bin/sh", "-c", shell.c_str(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), envp.data())
        != 0)
        return -1;
    return pid;
}

// The exit status once the process has ended, at most `limit` later; -1 when it had to be killed or
// ended by a signal.
int waitForEnd(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramSignals, TheMainWindowClosesTheNormalWayOnASignalToEnd)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        const std::string shared = "[INI-DATEI]\nGlobal=.\n\n[CodeSite]\nEinstellungenSetzen=False\n\n"
                                   "[interbase]\nOutputText=\nTempPath=\nBackupPath=\nPath=/usr/bin/\n"
                                   "isVersion7=True\nLogfile=\nAdminUser=sysdba\nAdminPassword=\n\n"
                                   "[Buttons]\n1=acDoValidate\n\n";
        folder.Write("Setting.Ini", shared);
        folder.Write("wartungskonsole.ini", "[System]\nDatumsformatDeutschErzwingen=False\n");

        const pid_t pid = startProgram(folder);
        ASSERT_GT(pid, 0);
        // Blocked from the start of main on, the signal waits until the window can close.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ::kill(pid, signal);
        EXPECT_EQ(waitForEnd(pid, std::chrono::seconds(20)), 0);
        const std::string written = folder.Read("Setting.Ini");
        EXPECT_NE(written.find("[Fensterpositionen]"), std::string::npos) << written;
        EXPECT_NE(written.find("fmMain="), std::string::npos) << written;
    }
}

} // namespace
