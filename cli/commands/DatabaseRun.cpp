/*
 * Takes a command from its settings to its exit status. StartDatabaseRun has to come first, as it
 * prepares the context that RunOnDatabases works with; SelectDatabases then fills the selection,
 * and a wrapper around each operation feeds one tally and one list of records. Backup and restore
 * pass through ExecuteBackupAction with their dialogs answered from the options, the others go
 * straight to the run driver. The stamped backup uses the same helpers but brings its own
 * operation.
 */
#include "cli/commands/DatabaseRun.h"

#include "cli/WartungTool.h"
#include "operations/BackupActions.h"
#include "operations/BackupRestore.h"
#include "operations/DatabaseActions.h"
#include "runs/RunDriver.h"
#include "settings/IniText.h"

#include <ctime>
#include <ostream>
#include <string_view>

namespace {

using Command = CommandLine::Command;

// The backup and restore dialogs answered from the command line: --ordner takes the place of the
// folder (the configured backup folder when absent), --struktur that of the mirror check box.
class CommandLineBackupDialogs : public BackupDialogs
{
public:
    explicit CommandLineBackupDialogs(const CommandLine &commandLine) : m_commandLine(commandLine)
    {
    }

    bool AskBackupTarget(std::string &folder, bool &mirrorFolders) override
    {
        return answer(folder, mirrorFolders);
    }
    bool AskRestoreSource(std::string &folder, bool &mirrorFolders) override
    {
        return answer(folder, mirrorFolders);
    }

private:
    // Changes folder only when --ordner was given, so what the caller put there stands otherwise,
    // while mirrorFolders is overwritten in both cases. The answer is true without exception: on
    // the command line nobody can cancel the dialog.
    bool answer(std::string &folder, bool &mirrorFolders) const
    {
        if (m_commandLine.folder)
            folder = *m_commandLine.folder;
        mirrorFolders = m_commandLine.structure;
        return true;
    }

    // Held by reference, so the dialogs must not outlive the command line they answer from.
    const CommandLine &m_commandLine;
};

bool isBackupOrRestore(Command command)
{
    return command == Command::Backup || command == Command::Restore;
}

} // namespace

// The pointer returned leads to the session's context, so the caller has to keep the session alive
// for as long as it uses it. The settings are read first because the tools folder checked here is
// part of the state.
MaintenanceContext *StartDatabaseRun(WartungTool &tool, ToolSession &session,
                                     const CommandLine &commandLine)
{
    if (!session.ReadSettings())
        return nullptr;
    MaintenanceContext &context = session.ContextForRuns();
    // Another run on a database is waited for only as long as asked; nobody is asked.
    context.State().runWaitSeconds = commandLine.waitSeconds;
    // Tools that are not where the settings say are a settings error, before any database.
    if (const std::string missing = MissingToolLine(context.State().toolsFolder);
        !missing.empty()) {
        tool.Err() << "wartung: " << missing << '\n';
        return nullptr;
    }
    return &context;
}

int RunOnDatabases(WartungTool &tool, const CommandLine &commandLine, MaintenanceContext &context,
                   const Operation &operation)
{
    // Tested before the selection, so the contradiction is reported with no database touched. Only
    // the options count: a backup folder that merely stands in the settings does not stop the run.
    if (isBackupOrRestore(commandLine.command) && context.State().isVersion7
        && (commandLine.folder || commandLine.structure)) {
        tool.Err() << "wartung: Mit isVersion7 sichert der Server selbst in den Ordner der "
                      "Datenbank; --ordner und --struktur sind dann nicht möglich\n";
        return WartungTool::kUsageOrSettings;
    }

    MemoryDatabaseSelection selection;
    if (!SelectDatabases(tool, commandLine, selection))
        return WartungTool::kUsageOrSettings;

    RunTally tally;
    // Kept apart from the tally, because findings are not a failure. A failure outranks them: when
    // one database fails and another has findings, the status is 1 and not 3.
    bool findings = false;
    std::vector<BackupRecord> records;
    // The wrapper both branches below go through: it times the operation, counts it and keeps a
    // record, then passes the result on unchanged to the driver. Running an operation past it
    // would leave the tally at zero calls, which counts as a failed run.
    const auto counted
        = [&](MaintenanceContext &runContext, const std::string &database, const Operation &run) {
              BackupRecord record = StartRecord(database);
              const auto started = std::chrono::steady_clock::now();
              const bool succeeded = tally.Count(run(runContext, database));
              // No size is looked up on this path, so the record carries none.
              records.push_back(EndRecord(std::move(record), started, succeeded, std::nullopt));
              return succeeded;
          };
    if (isBackupOrRestore(commandLine.command)) {
        CommandLineBackupDialogs dialogs(commandLine);
        const auto direction = commandLine.command == Command::Backup ? BackupDirection::Backup
                                                                      : BackupDirection::Restore;
        const BackupOperation backup
            = direction == BackupDirection::Backup ? BackupOperation(DoBackup) : DoRestore;
        // The action asks the dialogs and passes the resulting target to the inner function, which
        // binds it so that counted sees an operation taking just a context and a database.
        ExecuteBackupAction(context, selection, dialogs, direction,
                            [&](MaintenanceContext &runContext, const std::string &database,
                                const BackupTarget &target) {
                                return counted(runContext, database,
                                               [&](MaintenanceContext &c, const std::string &d) {
                                                   return backup(c, d, target);
                                               });
                            });
    } else {
        // A validation that reported gfix's findings still succeeded, but a night job must see it.
        Operation run = operation;
        // The row's reporting variant takes the place of the operation handed in. It needs a third
        // argument, so the lambda supplies the run's one findings flag and keeps the shape the
        // driver expects.
        if (commandLine.action && commandLine.action->operationWithFindings)
            run = [&reporting = commandLine.action->operationWithFindings,
                   &findings](MaintenanceContext &c, const std::string &d) {
                return reporting(c, d, findings);
            };
        RunOnSelection(context, selection,
                       [&](MaintenanceContext &runContext, const std::string &database) {
                           return counted(runContext, database, run);
                       });
    }
    // The local server refused the configured login: a settings error, before any step.
    if (context.State().loginRefused)
        return WartungTool::kUsageOrSettings;

    // A run ended by a signal failed, whatever its operations reported before.
    int status = tally.Failed() || context.StopRequested() ? WartungTool::kFailures
                 : findings                                ? WartungTool::kValidationFindings
                                                           : WartungTool::kSuccess;
    // Records are gathered for every command here, but only those of a backup are written; a
    // restore's are dropped.
    if (commandLine.command == Command::Backup)
        status = WriteBackupMetrics(tool, commandLine, records, status);
    return status;
}

int RunDatabaseCommand(WartungTool &tool, const CommandLine &commandLine,
                       const Operation &operation)
{
    // The session is a local of this function so that it lives through the whole of
    // RunOnDatabases, which uses its context.
    ToolSession session(tool.Out(), tool.Err(), tool.ProgressIsTerminal(), commandLine.confirmed);
    MaintenanceContext *context = StartDatabaseRun(tool, session, commandLine);
    if (!context)
        return WartungTool::kUsageOrSettings;
    return RunOnDatabases(tool, commandLine, *context, operation);
}

// A list file takes precedence over database arguments. The argument A alone gives a single
// database, A and B give the list text "A\nB\n", and a list file holding one name still runs as a
// list. No argument at all gives an empty list and true; the tally then reports the run as failed
// because nothing was called.
bool SelectDatabases(WartungTool &tool, const CommandLine &commandLine,
                     MemoryDatabaseSelection &selection)
{
    if (!commandLine.listFile && commandLine.databases.size() == 1) {
        selection.databaseText = commandLine.databases.front();
        return true;
    }
    selection.singleDatabaseMode = false;
    return tool.ReadDatabaseList(commandLine, selection.databaseListText);
}

// The start is wall-clock time in whole seconds, for the reader of the metrics. The duration is
// measured separately on the steady clock, so setting the system clock during a backup cannot
// distort it.
BackupRecord StartRecord(const std::string &database)
{
    BackupRecord record;
    record.database = database;
    record.startSeconds = static_cast<std::int64_t>(std::time(nullptr));
    return record;
}

// The end is the moment of this call, so it belongs directly after the operation; work put in
// between would count towards the duration.
BackupRecord EndRecord(BackupRecord record, std::chrono::steady_clock::time_point started,
                       bool success, std::optional<std::uint64_t> size)
{
    record.success = success;
    record.durationSeconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    record.sizeBytes = size;
    return record;
}

int WriteBackupMetrics(WartungTool &tool, const CommandLine &commandLine,
                       const std::vector<BackupRecord> &records, int status)
{
    if (!commandLine.metricsFile)
        return status;
    std::string earlier;
    std::string error;
    // Has to happen before WriteMetrics writes to the same path, or the earlier contents would be
    // gone. The result is ignored on purpose, and error is not shown.
    ReadWholeFile(*commandLine.metricsFile, earlier, error); // none yet: nothing to carry over
    // A failed write turns status 0 into 1 and leaves any other status alone.
    return tool.WriteMetrics(commandLine.metricsFile,
                             BackupMetrics(records, commandLine.test, earlier), status);
}
