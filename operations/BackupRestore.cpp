#include "operations/BackupRestore.h"

#include "operations/DatabaseNames.h"
#include "operations/RestoredDatabaseFile.h"
#include "operations/SystemTableRights.h"
#include "operations/ToolCommands.h"
#include "server/BackupServiceRunner.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

const char *const kBackupExtension = ".Bak";

// The file-name part of the backup file name, or the whole stripped path when folders are
// mirrored, before its extension is changed.
std::string BackupFileBase(const MaintenanceState &state, const std::string &database,
                           const BackupTarget &target)
{
    if (state.isVersion7)
        return database;
    if (!target.mirrorFolders)
        return target.folder + FileNamePart(database);
    return target.folder + StripServerAndDrive(database);
}

// The bare backup file name the service writes beside the database.
std::string ServiceBackupFileName(const std::string &database)
{
    return ReplaceExtension(FileNamePart(database), kBackupExtension);
}

void SetRightsReportingFailure(MaintenanceContext &context, const std::string &database)
{
    try {
        SetSystemTableRights(context.State(), database);
    } catch (const std::exception &error) {
        context.Messages().Add(kRightsFailed);
        context.Messages().Add(error.what());
    }
}

// Creates the backup file's folder with all missing levels; false (with the message) when the
// name has no folder part. A folder that cannot be made is left to gbak to report.
bool PrepareBackupFolder(MaintenanceContext &context, const std::string &backupFile)
{
    const std::string folder = FolderPart(backupFile);
    if (folder.empty()) {
        context.Messages().Add("Das Verzeichnis für " + backupFile
                               + " konnte nicht angelegt werden");
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return true;
}

// Two databases of one run never share a backup file: the later one would overwrite the earlier
// one's backup, or be restored with its data. Adds a line and gives true when the file belongs to
// another database of the run already; the same database listed twice may use it again.
bool RefuseBackupFileOfRun(MaintenanceContext &context, const std::string &database,
                           const std::string &backupFile, bool backupDirection)
{
    auto &used = context.State().backupFilesOfRun;
    const std::string key = std::filesystem::path(backupFile).lexically_normal().string();
    const auto [place, added] = used.emplace(key, database);
    if (added || place->second == database)
        return false;
    context.Messages().Add("Die Sicherungsdatei " + backupFile + " gehört in diesem Lauf schon zu "
                           + place->second + "; " + database + " wird nicht "
                           + (backupDirection ? "gesichert." : "wiederhergestellt."));
    return true;
}

// Runs gbak with the switch and the file arguments in the given direction; a name that cannot be
// quoted on a command line runs nothing and fails.
bool RunGbak(MaintenanceContext &context, const std::string &switches, const std::string &database,
             const std::string &backupFile, bool backupDirection)
{
    if (RefuseQuotedName(context, database))
        return false;
    if (backupFile.find('"') != std::string::npos) {
        context.Messages().Add(kQuotedBackupFileName + backupFile);
        return false;
    }
    const MaintenanceState &state = context.State();
    context.RunTool(GbakProgram(state) + " " + switches + " -User " + state.adminUser
                    + " -Password " + state.adminPassword + " "
                    + BuildGbakFiles(database, backupFile, backupDirection, state.isVersion7));
    return true;
}

// The end of both operations: any output is the failure's report.
bool Finish(MaintenanceContext &context, const char *doneMessage)
{
    if (!ToolPrintedNothing(context)) {
        AppendToolOutput(context);
        return false;
    }
    context.Messages().Add(doneMessage);
    return true;
}

} // namespace

std::string BackupFileName(const MaintenanceState &state, const std::string &database,
                           const BackupTarget &target)
{
    return ReplaceExtension(BackupFileBase(state, database, target), kBackupExtension);
}

std::string RestoreFileName(const MaintenanceState &state, const std::string &database,
                            const BackupTarget &target)
{
    return ReplaceExtension(BackupFileBase(state, database, target), "") + kBackupExtension;
}

bool DoBackup(MaintenanceContext &context, const std::string &database, const OperationTexts &texts)
{
    MaintenanceState &state = context.State();
    SetRightsReportingFailure(context, database);
    const std::string backupFile = BackupFileName(state, database, ReadBackupTarget(texts));
    context.Messages().Add("Beginne Sicherung von " + database + " => " + backupFile);
    if (RefuseBackupFileOfRun(context, database, backupFile, true))
        return false;
    if (!state.isVersion7 && !PrepareBackupFolder(context, backupFile))
        return false;
    state.outputLines.clear();

    int serviceResult = cServiceUnreachable;
    if (state.isVersion7) {
        serviceResult = RunBackupService(database, ServiceBackupFileName(database), true,
                                         state.adminUser, state.adminPassword);
        if (serviceResult != cServiceDone && serviceResult != cServiceUnreachable)
            state.outputLines.push_back(ServiceMessageText(serviceResult, "DEU"));
    }
    if (serviceResult == cServiceUnreachable && !RunGbak(context, "-b", database, backupFile, true))
        return false;
    return Finish(context, kBackupDone);
}

bool BackupIntoFile(MaintenanceContext &context, const std::string &database,
                    const std::string &backupFile)
{
    MaintenanceState &state = context.State();
    SetRightsReportingFailure(context, database);
    context.Messages().Add("Beginne Sicherung von " + database + " => " + backupFile);
    if (!PrepareBackupFolder(context, backupFile))
        return false;
    state.outputLines.clear();

    int serviceResult = cServiceUnreachable;
    if (state.isVersion7) {
        serviceResult = RunBackupServiceWithPath(database, backupFile, true, state.adminUser,
                                                 state.adminPassword);
        if (serviceResult != cServiceDone && serviceResult != cServiceUnreachable)
            state.outputLines.push_back(ServiceMessageText(serviceResult, "DEU"));
    }
    // With the flag gbak hands the work to the database's service manager, which writes the file on
    // the server: the file name then carries the database's server prefix.
    const std::string gbakFile
        = state.isVersion7 ? GetServerPrefix(database) + backupFile : backupFile;
    if (serviceResult == cServiceUnreachable && !RunGbak(context, "-b", database, gbakFile, true))
        return false;
    return Finish(context, kBackupDone);
}

bool DoRestore(MaintenanceContext &context, const std::string &database,
               const OperationTexts &texts)
{
    MaintenanceState &state = context.State();
    const std::string backupFile = RestoreFileName(state, database, ReadBackupTarget(texts));
    context.Messages().Add("Beginne Wiederherstellung von " + backupFile + " => " + database);
    if (RefuseBackupFileOfRun(context, database, backupFile, false))
        return false;
    state.outputLines.clear();

    const RestoredDatabaseFile restored(database);
    int serviceResult = cServiceUnreachable;
    if (state.isVersion7) {
        serviceResult = RunBackupService(database, ServiceBackupFileName(database), false,
                                         state.adminUser, state.adminPassword);
        if (serviceResult != cServiceDone && serviceResult != cServiceUnreachable)
            state.outputLines = {ServiceMessageText(serviceResult, "DEU")};
    }
    // -rep, not -r: newer servers refuse -r over an existing database.
    if (serviceResult == cServiceUnreachable
        && !RunGbak(context, "-rep", database, backupFile, false))
        return false;
    restored.KeepOwnership(context);
    return Finish(context, kRestoreDone);
}
