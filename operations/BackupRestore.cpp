#include "operations/BackupRestore.h"

#include "operations/BackupSideFile.h"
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
// How many of the service's last lines a failed service backup shows.
constexpr std::size_t kServiceLinesShown = 10;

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

// The bare backup file name the service restores from, beside the database.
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

// The service's own lines after its failure message, as many as a failed tool shows.
void appendServiceLines(std::vector<std::string> &outputLines)
{
    const std::vector<std::string> &lines = LastServiceLines();
    const std::size_t first
        = lines.size() > kServiceLinesShown ? lines.size() - kServiceLinesShown : 0;
    outputLines.insert(outputLines.end(), lines.begin() + static_cast<std::ptrdiff_t>(first),
                       lines.end());
}

// Backs the database up into a side file beside the backup file (the service first with the
// isVersion7 flag, gbak where the service manager cannot be reached) and puts it in place once
// the tool printed nothing or the service proved its backup. On failure the old backup file stays
// as it was and the side file is removed.
bool backUpBesideOldFile(MaintenanceContext &context, const std::string &database,
                         const std::string &backupFile)
{
    MaintenanceState &state = context.State();
    if (backupFile.find('"') != std::string::npos) {
        context.Messages().Add(kQuotedBackupFileName + backupFile);
        return false;
    }
    state.outputLines.clear();
    BackupSideFile side(backupFile);
    int serviceResult = cServiceUnreachable;
    if (state.isVersion7) {
        const std::string &name = side.WriteName();
        serviceResult
            = RunBackupServiceWithPath(database, name.substr(GetServerPrefix(name).size()), true,
                                       state.adminUser, state.adminPassword);
        if (serviceResult != cServiceDone && serviceResult != cServiceUnreachable) {
            state.outputLines.push_back(ServiceMessageText(serviceResult, "DEU"));
            appendServiceLines(state.outputLines);
        }
    }
    if (serviceResult == cServiceUnreachable
        && !RunGbak(context, "-b", database, side.WriteName(), true))
        return false;
    if (!ToolPrintedNothing(context)) {
        AppendToolOutput(context);
        return false;
    }
    if (!PutBackupInPlace(context, side))
        return false;
    context.Messages().Add(kBackupDone);
    return true;
}

// The end of the restore: any output is the failure's report.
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
    return backUpBesideOldFile(context, database, backupFile);
}

bool BackupIntoFile(MaintenanceContext &context, const std::string &database,
                    const std::string &backupFile)
{
    SetRightsReportingFailure(context, database);
    context.Messages().Add("Beginne Sicherung von " + database + " => " + backupFile);
    if (!PrepareBackupFolder(context, backupFile))
        return false;
    // With the flag the database's service manager writes the file on the server: its name then
    // carries the database's server prefix.
    const bool served = context.State().isVersion7;
    return backUpBesideOldFile(context, database,
                               served ? GetServerPrefix(database) + backupFile : backupFile);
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
