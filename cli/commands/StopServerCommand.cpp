/*
 * Stops the Firebird service for the word dienst-beenden. run demands the confirmation first, then
 * reads the settings through a ToolSession and passes its context to StopServer, whose success or
 * failure becomes the exit status.
 */
#include "cli/commands/StopServerCommand.h"

#include "cli/ToolSession.h"
#include "cli/WartungTool.h"
#include "operations/ServerCommands.h"

#include <ostream>

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "dienst-beenden";
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    // Tested before the session exists, so a call without --ja reads no settings and does not
    // reach the service.
    if (!commandLine.confirmed) {
        tool.Err() << "wartung: Der Dienst wird nur mit --ja beendet\n";
        return WartungTool::kUsageOrSettings;
    }
    ToolSession session(tool.Out(), tool.Err(), tool.ProgressIsTerminal(), commandLine.confirmed);
    if (!session.ReadSettings())
        return WartungTool::kUsageOrSettings;
    return StopServer(session.ContextForRuns()) ? WartungTool::kSuccess : WartungTool::kFailures;
}

} // namespace

const WartungCommand &StopServerCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::StopServer,
        .names = isWord,
        .options = {"--ja"},
        .runsOnDatabases = false,
        .catchesStopSignals = true,
        .usage = "  dienst-beenden --ja Firebird-Dienst beenden\n",
        .takeArguments = TakeNoArguments,
        .run = run,
    };
    return command;
}
