#include "cli/CommandLine.h"
#include "cli/WartungCommand.h"
#include "cli/WartungTool.h"
#include "platform/Process.h"
#include "platform/ProcessEnd.h"
#include "platform/ProcessLocale.h"
#include "platform/ProgramPaths.h"
#include "platform/StopSignals.h"
#include "server/FirebirdLibrary.h"
#include "settings/SettingsStore.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

// The client library's shutdown waits a fixed 50 ms for its network threads. Where no engine runs
// in this process, every connection has been closed by now and nothing the library holds outlives
// the process, so the tool ends at once. Builds with address checks end the usual way, so that
// their leak report runs.
void endAtOnceWithoutEngine(int status)
{
#if !defined(__SANITIZE_ADDRESS__)
    if (FirebirdEngineInThisProcess())
        return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    platform::EndProcessNow(status);
#else
    (void)status;
#endif
}

int runWartung(int argc, char *argv[])
{
    // Started with SIGCHLD ignored (as some schedulers start their jobs), the tools' exit status
    // would be lost.
    platform::RestoreChildStatus();
    platform::SetProcessLocale();
    // A reader that goes away (`wartung ... | head`, a dropped ssh connection) ends a run the
    // orderly way, as a signal to end does (WartungTool), instead of killing it mid-step.
    platform::IgnoreBrokenPipe();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParseResult parsed = ParseCommandLine(arguments);
    if (!parsed.commandLine) {
        std::cerr << "wartung: " << parsed.error << "\n\n" << UsageText();
        return WartungTool::kUsageOrSettings;
    }
    const CommandLine &commandLine = *parsed.commandLine;
    // A run ends the orderly way on SIGTERM, SIGINT or SIGHUP: the running tool is stopped, the
    // rest skipped, nothing half-written kept. Caught before the client library can install its
    // own handlers, and before any thread exists.
    if (const WartungCommand *command = FindWartungCommand(commandLine.command);
        command && command->catchesStopSignals)
        platform::CatchStopSignals();
    // The settings folder becomes the working folder before the settings store looks for its files.
    if (commandLine.settingsFolder && ::chdir(commandLine.settingsFolder->c_str()) != 0) {
        std::cerr << "wartung: Der Einstellungsordner " << *commandLine.settingsFolder
                  << " kann nicht geöffnet werden\n";
        return WartungTool::kUsageOrSettings;
    }
    // The tool works with the desktop program's settings files, not with files of its own.
    platform::ShareSettingsOfProgram("wartungskonsole");
    InitSettingsStore();
    if (commandLine.settingsFolder)
        LookForSettingsInWorkingFolderOnly();
    WartungTool tool(std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    const int status = tool.Run(commandLine);
    FinishSettingsStore();
    endAtOnceWithoutEngine(status);
    ShutdownFirebirdLibrary();
    return status;
}

} // namespace

// A fault nobody foresaw still ends the tool with a line saying so and a failure status, never
// with an abort.
int main(int argc, char *argv[])
{
    try {
        return runWartung(argc, argv);
    } catch (const std::exception &failure) {
        std::cerr << "wartung: Unerwarteter Fehler: " << failure.what() << '\n';
    } catch (...) {
        std::cerr << "wartung: Unerwarteter Fehler\n";
    }
    return WartungTool::kFailures;
}
