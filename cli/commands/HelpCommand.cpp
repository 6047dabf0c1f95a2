#include "cli/commands/HelpCommand.h"

#include "cli/WartungTool.h"

#include <ostream>

namespace {

int run(WartungTool &tool, const CommandLine &)
{
    tool.Out() << UsageText();
    return WartungTool::kSuccess;
}

} // namespace

// No word names it, and it takes nothing: the parser gives it for --hilfe before anything else.
const WartungCommand &HelpCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::Help,
        .names = nullptr,
        .options = {},
        .runsOnDatabases = false,
        .catchesStopSignals = false,
        .usage = {},
        .takeArguments = TakeNoArguments,
        .run = run,
    };
    return command;
}
