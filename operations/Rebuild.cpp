#include "operations/Rebuild.h"

#include "operations/BackupProof.h"
#include "operations/BackupSideFile.h"
#include "operations/DatabaseFileCheck.h"
#include "operations/DatabaseNames.h"
#include "operations/FailedRestore.h"
#include "operations/FailureGuidance.h"
#include "operations/LocalServer.h"
#include "operations/ReplacementStart.h"
#include "operations/RestoreShutdown.h"
#include "operations/SideRestore.h"
#include "operations/ToolCommands.h"
#include "platform/FileReplace.h"
#include "runs/RunFileTag.h"

#include <filesystem>
#include <system_error>

namespace {

std::string credentials(const MaintenanceState &state)
{
    return " -User " + state.adminUser + " -Password " + state.adminPassword;
}

// Runs one step on the database (through the running server where it holds a local database
// open); when the tool printed anything, shows it and tells the caller to stop.
bool runStep(MaintenanceContext &context, const std::string &database,
             const std::function<std::string(const std::string &name)> &commandLine)
{
    RunToolOnDatabase(context, database, commandLine);
    if (ToolPrintedNothing(context))
        return true;
    ExplainToolFailure(context, database);
    return false;
}

// After a successful rebuild the backup in the temp folder, written under the run's own mark, takes
// the database's plain backup name there ("kunde.Bak"), replacing the previous rebuild's: the temp
// folder keeps the last backup of each name, not one per run. Beside the database the backup has
// that name already.
void keepAsLastRebuildBackup(MaintenanceContext &context, const std::string &database,
                             const std::string &backupFile)
{
    const MaintenanceState &state = context.State();
    if (state.isVersion7)
        return;
    const std::string plain = state.tempFolder + ReplaceExtension(FileNamePart(database), ".Bak");
    // One step: a run of another database of that name that renames at the same moment leaves
    // one whole backup or the other under the name, never a mixture.
    std::error_code error;
    std::filesystem::rename(backupFile, plain, error);
    if (error)
        context.Messages().Add("Die Sicherung des Neuaufbaus bleibt als " + backupFile
                               + " erhalten; sie ließ sich nicht in " + plain + " umbenennen ("
                               + platform::DescribeSystemError(error.value()) + ").");
}

// Ends a rebuild that stopped after its disconnect step.
bool stopDisconnected(MaintenanceContext &context)
{
    context.Messages().Add(kStaysDisconnected);
    return false;
}

} // namespace

std::string RebuildBackupFile(const MaintenanceState &state, const std::string &database,
                              const std::string &runTag)
{
    if (state.isVersion7)
        return ReplaceExtension(database, ".Bak");
    return state.tempFolder + ReplaceExtension(FileNamePart(database), "." + runTag + ".Bak");
}

std::string RebuildBackupCommandLine(const MaintenanceState &state, const std::string &database,
                                     const std::string &backupFile)
{
    return GbakProgram(state) + " -b "
           + GbakFilesOnRoute(database, backupFile, true, state.isVersion7) + credentials(state);
}

// Restores with -rep: Firebird 2.5 and later refuse -r over an existing database.
std::string RebuildRestoreCommandLine(const MaintenanceState &state, const std::string &database,
                                      const std::string &backupFile)
{
    return GbakProgram(state) + " -rep "
           + GbakFilesOnRoute(database, backupFile, false, state.isVersion7) + credentials(state);
}

bool DoRestruct(MaintenanceContext &context, const std::string &database)
{
    const MaintenanceState &state = context.State();
    std::optional<SideRestore> restore;
    const auto start = StartReplacement(
        context, database, "Neuaufbau",
        [&] { return RebuildBackupFile(state, database, NewRunFileTag()); }, restore);
    if (!start)
        return false;
    const std::string &backupFile = start->backupFile;
    // A stopped run leaves the database in the mode it found it in.
    const std::string &modeBefore = start->modeBefore;
    MessagesList &messages = context.Messages();
    // A database that is disconnected already goes on: the step's aim is reached.
    if (!DisconnectDone(context)) {
        ExplainToolFailure(context, database);
        BringBackAfterStop(context, database, modeBefore, false);
        return false;
    }
    context.SetDatabaseState(kDatabaseDisconnected);

    messages.Add("Die Sicherung wird erstellt");
    BackupSideFile side(backupFile);
    if (!StartWriting(context, side, LocalServerWritesBackup(state, database, backupFile)))
        return stopDisconnected(context);
    if (!runStep(context, database,
                 [&](const std::string &name) {
                     return RebuildBackupCommandLine(state, name, side.WriteName());
                 })
        || !PutBackupInPlace(context, side)) {
        if (BringBackAfterStop(context, database, modeBefore, true))
            return false;
        return stopDisconnected(context);
    }
    // Nobody may commit into the database from here on: it is about to be replaced.
    if (!ShutDownFullForRestore(context, database)) {
        if (!BringBackAfterStop(context, database, modeBefore, true))
            messages.Add(ShutDownFailedLastLine(context));
        return false;
    }

    messages.Add("Die Datenbank wird neu erstellt");
    const SideRestore::Result result = restore->Run([&](const std::string &target) {
        return RunGbakRestore(context, target, backupFile, [&](const std::string &backup) {
            return RebuildRestoreCommandLine(state, target, backup);
        });
    });
    if (result != SideRestore::Result::Replaced) {
        const bool unchanged = result == SideRestore::Result::OriginalUnchanged;
        const bool broughtBack
            = unchanged && BringBackAfterStop(context, database, modeBefore, true).value_or(false);
        return ReportFailedRestore(context, database, backupFile, unchanged, broughtBack);
    }

    keepAsLastRebuildBackup(context, database, backupFile);
    messages.Add("Der Neuaufbau wurde erfolgreich abgeschlossen");
    return true;
}
