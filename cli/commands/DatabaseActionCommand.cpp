/*
 * Serves a whole table of actions with one command entry: the command word picks a row, the row is
 * kept in the command line, and the run takes its operation from there.
 */
#include "cli/commands/DatabaseActionCommand.h"

#include "cli/commands/DatabaseRun.h"
#include "operations/DatabaseActions.h"

namespace {

// Also stores the row it finds, which run later reads without a null check; a word that matches no
// row leaves action null and is refused.
bool namesAction(const std::string &word, CommandLine &line)
{
    line.action = FindDatabaseAction(word);
    return line.action != nullptr;
}

// Built from the table, so a new row shows up in the help without a change here.
std::string usageLines()
{
    std::string lines;
    for (const DatabaseAction &action : DatabaseActions())
        lines += UsageLine(action);
    return lines;
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    return RunDatabaseCommand(tool, commandLine, commandLine.action->operation);
}

} // namespace

const WartungCommand &DatabaseActionCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::OnDatabases,
        .names = namesAction,
        .options = {"--liste", "--warten"},
        .runsOnDatabases = true,
        .catchesStopSignals = true,
        .usage = usageLines(),
        .takeArguments = TakeDatabaseArguments,
        .run = run,
    };
    return command;
}
