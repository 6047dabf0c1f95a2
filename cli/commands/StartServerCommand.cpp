/*
 * Starts the Firebird service for the word dienst-starten. run first reads the settings through a
 * ToolSession, whose context StartServer then works with, and turns the success or failure of the
 * start into an exit status.
 */
#include "cli/commands/StartServerCommand.h"

#include "cli/ToolSession.h"
#include "cli/WartungTool.h"
#include "operations/ServerCommands.h"

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "dienst-starten";
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    ToolSession session(tool.Out(), tool.Err(), tool.ProgressIsTerminal(), commandLine.confirmed);
    // Settings that cannot be read end the command here, before StartServer is called.
    if (!session.ReadSettings())
        return WartungTool::kUsageOrSettings;
    return StartServer(session.ContextForRuns()) ? WartungTool::kSuccess : WartungTool::kFailures;
}

} // namespace

const WartungCommand &StartServerCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::StartServer,
        .names = isWord,
        .options = {},
        .runsOnDatabases = false,
        .catchesStopSignals = true,
        .usage = "  dienst-starten      Firebird-Dienst starten\n",
        .takeArguments = TakeNoArguments,
        .run = run,
    };
    return command;
}
