/*
 * Backs databases up in one of two ways: without --behalten the shared run in DatabaseRun.cpp does
 * the work, with --behalten a stamped operation built here is run on the selection. Both ways
 * begin with the same session and settings check in run, and both hand their records to
 * WriteBackupMetrics unless the run ended with status 2. The stamped operation captures the tally,
 * the records and the claimed names by reference, so these locals have to live until
 * RunOnSelection returns.
 */
#include "cli/commands/BackupCommand.h"

#include "cli/WartungTool.h"
#include "cli/commands/DatabaseRun.h"
#include "operations/BackupRestore.h"
#include "operations/DatabaseNames.h"
#include "operations/StampedBackup.h"
#include "operations/StampedBackupNames.h"
#include "platform/FolderText.h"
#include "platform/LocalClock.h"
#include "platform/TemporaryFolder.h"
#include "runs/RunDriver.h"

#include <filesystem>
#include <ostream>

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "sichern";
}

// Needs --behalten to be set, since keep is read without a check; run makes sure of that before it
// calls.
int backUpStamped(WartungTool &tool, const CommandLine &commandLine, MaintenanceContext &context)
{
    StampedBackupOptions options;
    // The configured folder steps in only when --ordner is absent. An --ordner given as empty text
    // counts as given and does not fall back to it.
    options.target.folder = commandLine.folder.value_or(context.State().backupFolder);
    AddTrailingBackslash(options.target.folder);
    if (FolderPart(options.target.folder).empty()) {
        tool.Err() << "wartung: Für Sicherungen mit --behalten muss ein Ordner angegeben werden\n";
        return WartungTool::kUsageOrSettings;
    }
    options.target.mirrorFolders = commandLine.structure;
    options.keep = *commandLine.keep;
    options.test = commandLine.test;
    // The scratch folder is made once for the whole run and before a database is chosen, so a
    // failure here ends the command with status 2 and no backup begun.
    if (options.test) {
        std::string error;
        if (!platform::MakePrivateTemporaryFolder(options.scratchFolder, error)) {
            tool.Err() << "wartung: " << error << '\n';
            return WartungTool::kUsageOrSettings;
        }
    }
    MemoryDatabaseSelection selection;
    if (!SelectDatabases(tool, commandLine, selection))
        return WartungTool::kUsageOrSettings;

    RunTally tally;
    std::vector<BackupRecord> records;
    // One object for the whole run, outside the operation, so that the claims of all databases go
    // through the same place.
    StampedBackupNames names(options.target);
    const Operation stamped = [&](MaintenanceContext &runContext, const std::string &database) {
        const std::optional<std::string> claimed = names.Claim(runContext, database);
        // Without a claimed name no backup is tried, yet the database still gets a failed record,
        // with a duration near zero and no size, and counts as a failure. Left out, it would be
        // absent from the metrics and the run could end with status 0.
        if (!claimed) {
            records.push_back(EndRecord(StartRecord(database), std::chrono::steady_clock::now(),
                                        false, std::nullopt));
            return tally.Count(false);
        }
        const std::string &base = *claimed;
        // Read once and used both for the backup and for the file name looked up below. A second
        // reading of the clock could give another stamp, and the size would then be sought under a
        // name that was not written.
        const platform::DateTime moment = platform::LocalNow();
        BackupRecord record = StartRecord(database);
        const auto started = std::chrono::steady_clock::now();
        const bool succeeded = DoStampedBackup(runContext, database, options, moment);
        // With an error code file_size does not throw; on failure it returns the largest value of
        // its type. That is why the size is recorded only after failure has been checked, and a
        // size that cannot be read leaves the backup a success without a size.
        std::error_code failure;
        const auto size
            = std::filesystem::file_size(StampedBackupFileName(base, BackupStamp(moment)), failure);
        records.push_back(
            EndRecord(std::move(record), started, succeeded,
                      succeeded && !failure ? std::optional<std::uint64_t>(size) : std::nullopt));
        return tally.Count(succeeded);
    };
    RunOnSelection(context, selection, stamped);
    // Comes before the metrics, so a refused login leaves an existing metrics file as it was.
    if (context.State().loginRefused)
        return WartungTool::kUsageOrSettings;
    // A stop request gives status 1 even when the tally is clean: with two of three databases
    // backed up before the signal, calls is 2 and failures 0, but the run did not finish.
    return WriteBackupMetrics(tool, commandLine, records,
                              tally.Failed() || context.StopRequested() ? WartungTool::kFailures
                                                                        : WartungTool::kSuccess);
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    // Declared before the context is fetched, because the context comes from the session and is
    // used until this function returns.
    ToolSession session(tool.Out(), tool.Err(), tool.ProgressIsTerminal(), commandLine.confirmed);
    MaintenanceContext *context = StartDatabaseRun(tool, session, commandLine);
    if (!context)
        return WartungTool::kUsageOrSettings;
    if (commandLine.keep)
        return backUpStamped(tool, commandLine, *context);
    // The empty operation is not called: for this command RunOnDatabases chooses DoBackup itself.
    return RunOnDatabases(tool, commandLine, *context, {});
}

} // namespace

const WartungCommand &BackupCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::Backup,
        .names = isWord,
        .options
        = {"--ordner", "--struktur", "--liste", "--behalten", "--testen", "--metriken", "--warten"},
        .runsOnDatabases = true,
        .catchesStopSignals = true,
        .usage = "  sichern [--ordner ORDNER] [--struktur] [--behalten N [--testen]]\n"
                 "                      Sicherung durchführen; mit --behalten erhält jede\n"
                 "                      Sicherung einen Zeitstempel im Namen, und nur die N\n"
                 "                      neuesten jeder Datenbank bleiben; --testen stellt jede\n"
                 "                      Sicherung probeweise wieder her und prüft sie\n",
        .takeArguments = TakeDatabaseArguments,
        .run = run,
    };
    return command;
}
