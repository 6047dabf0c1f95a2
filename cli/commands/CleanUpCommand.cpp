/*
 * Makes the clean-up step, DoCleanUp, a command of its own that runs on the chosen databases.
 * Settings, selection, counting and exit status all come from RunDatabaseCommand, as for the other
 * commands on databases.
 */
#include "cli/commands/CleanUpCommand.h"

#include "cli/commands/DatabaseRun.h"
#include "runs/RunRecord.h"

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "aufraeumen";
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    // DoCleanUp is handed over as a plain operation; since the command is neither Backup nor
    // Restore, it goes through the run driver without a backup dialog, and a selection that
    // reaches no database ends with status 1.
    return RunDatabaseCommand(tool, commandLine, DoCleanUp);
}

} // namespace

const WartungCommand &CleanUpCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::CleanUp,
        .names = isWord,
        .options = {"--liste", "--warten"},
        .runsOnDatabases = true,
        .catchesStopSignals = true,
        .usage = "  aufraeumen          nur aufräumen, was ein getöteter Lauf an der/den\n"
                 "                      Datenbank(en) hinterlassen hat (das tut jeder Lauf\n"
                 "                      vor seinem ersten Schritt): Seitendateien und\n"
                 "                      unfertige Sicherungen entfernen, die Datenbank in den\n"
                 "                      vorgefundenen Zustand zurückbringen\n",
        .takeArguments = TakeDatabaseArguments,
        .run = run,
    };
    return command;
}
