/*
 * Connects the word wiederherstellen to the shared database run: TakeDatabaseArguments handles the
 * arguments, and run passes the tool and the parsed line on to RunDatabaseCommand and returns its
 * status.
 */
#include "cli/commands/RestoreCommand.h"

#include "cli/commands/DatabaseRun.h"
#include "operations/BackupRestore.h"

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "wiederherstellen";
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    return RunDatabaseCommand(tool, commandLine, {});
}

} // namespace

const WartungCommand &RestoreCommand()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const WartungCommand command {
        .command = CommandLine::Command::Restore,
        .names = isWord,
        .options = {"--ordner", "--struktur", "--liste", "--warten"},
        .runsOnDatabases = true,
        .catchesStopSignals = true,
        .usage = "  wiederherstellen [--ordner ORDNER] [--struktur]\n"
                 "                      Datenbank(en) aus einer Sicherung wiederherstellen\n",
        .takeArguments = TakeDatabaseArguments,
        .run = run,
    };
    return command;
}
