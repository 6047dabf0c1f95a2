#include "operations/BackupRestore.h"

#include "operations/BackupProof.h"
#include "operations/BackupSideFile.h"
#include "operations/DatabaseFileCheck.h"
#include "operations/DatabaseInUse.h"
#include "operations/DatabaseNames.h"
#include "operations/FailureGuidance.h"
#include "operations/LocalServer.h"
#include "operations/RestoreShutdown.h"
#include "operations/SideRestore.h"
#include "operations/SystemTableRights.h"
#include "operations/ToolCommands.h"
#include "platform/FileReplace.h"
#include "server/BackupServiceRunner.h"
#include "server/DatabaseProbe.h"
#include "server/FirebirdError.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

const char *const kBackupExtension = ".Bak";
// How many of the service's last lines a failed service backup shows.
constexpr std::size_t kServiceLinesShown = 10;

// The file-name part of the backup file name, or the whole stripped path when folders are
// mirrored, before its extension is changed.
std::string backupFileBase(const MaintenanceState &state, const std::string &database,
                           const BackupTarget &target)
{
    if (state.isVersion7)
        return database;
    if (!target.mirrorFolders)
        return target.folder + FileNamePart(database);
    return target.folder + StripServerAndDrive(database);
}

// The bare backup file name the service restores from, beside the database.
std::string serviceBackupFileName(const std::string &database)
{
    return ReplaceExtension(FileNamePart(database), kBackupExtension);
}

void setRightsReportingFailure(MaintenanceContext &context, const std::string &database)
{
    try {
        SetSystemTableRights(context.State(), database);
    } catch (const std::exception &error) {
        context.Messages().Add(kRightsFailed);
        context.Messages().Add(error.what());
    }
}

// Creates the backup file's folder with all missing levels; false (with the message) when the
// name has no folder part, or when the folder cannot be made: then no tool runs, rather than gbak
// failing on it after the access rights were set.
bool prepareBackupFolder(MaintenanceContext &context, const std::string &backupFile)
{
    const std::string folder = FolderPart(backupFile);
    if (folder.empty()) {
        context.Messages().Add("Das Verzeichnis für " + backupFile
                               + " konnte nicht angelegt werden");
        return false;
    }
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (std::filesystem::is_directory(folder))
        return true;
    context.Messages().Add("Das Verzeichnis für " + backupFile + " konnte nicht angelegt werden: "
                           + (failure ? platform::DescribeSystemError(failure.value())
                                      : std::string("Der Pfad ist kein Ordner")));
    return false;
}

// Two databases of one run never share a backup file: the later one would overwrite the earlier
// one's backup, or be restored with its data. Adds a line and gives true when the file belongs to
// another database of the run already; the same database listed twice may use it again.
bool refuseBackupFileOfRun(MaintenanceContext &context, const std::string &database,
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
bool runGbak(MaintenanceContext &context, const std::string &switches, const std::string &database,
             const std::string &backupFile, bool backupDirection)
{
    if (RefuseQuotedName(context, database))
        return false;
    if (backupFile.find('"') != std::string::npos) {
        context.Messages().Add(kQuotedBackupFileName + backupFile);
        return false;
    }
    const MaintenanceState &state = context.State();
    RunToolOnDatabase(context, database, [&](const std::string &name) {
        return GbakProgram(state) + " " + switches + " -User " + state.adminUser + " -Password "
               + state.adminPassword + " "
               + GbakFilesOnRoute(name, backupFile, backupDirection, state.isVersion7);
    });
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
    // The service or gbak of a database on the local server's route has the server write the
    // backup as its own user, into a file made for it beforehand.
    if (!StartWriting(context, side, LocalServerWritesBackup(state, database, backupFile)))
        return false;
    int serviceResult = cServiceUnreachable;
    if (state.isVersion7) {
        const std::string &name = side.WriteName();
        serviceResult = RunServiceOnDatabase(context, database,
                                             name.substr(GetServerPrefix(name).size()), true);
        if (serviceResult != cServiceDone && serviceResult != cServiceUnreachable) {
            state.outputLines.push_back(ServiceMessageText(serviceResult, "DEU"));
            appendServiceLines(state.outputLines);
        }
    }
    if (serviceResult == cServiceUnreachable
        && !runGbak(context, "-b", database, side.WriteName(), true))
        return false;
    if (!ToolPrintedNothing(context)) {
        AppendToolOutput(context);
        return false;
    }
    if (!PutBackupInPlace(context, side,
                          serviceResult == cServiceDone ? ServiceBackupBytes(LastServiceLines())
                                                        : 0))
        return false;
    context.Messages().Add(kBackupDone);
    return true;
}

// How the restore reads its backup, decided before anything changes: through the service with the
// isVersion7 flag on when the backup is proven complete, by the gbak tool otherwise. Refused: the
// output lines hold the reason.
RestoreRoute routeOfRestore(MaintenanceState &state, const std::string &backupFile)
{
    if (state.isVersion7)
        return ProveBackupForService(state, backupFile);
    return ProveBackupForGbak(state, backupFile) ? RestoreRoute::eGbakTool : RestoreRoute::eRefused;
}

// Restores the backup of the database into the target name (the database's own or the side name
// beside it): through the server's backup service on the service route, gbak otherwise or where
// the service cannot be reached. True only when the work is proven: gbak printed nothing and ended
// with code 0, or the service's output ends its work as it should and holds no error.
bool restoreInto(MaintenanceContext &context, const std::string &database,
                 const std::string &target, const std::string &backupFile, RestoreRoute route)
{
    MaintenanceState &state = context.State();
    state.outputLines.clear();
    if (route == RestoreRoute::eService) {
        std::string backupPath = ServiceBackupPath(SplitServiceDatabaseName(database).databaseName,
                                                   serviceBackupFileName(database));
        // A target on the local server's route: the server reads the backup at its absolute path.
        if (GetServerPrefix(database).empty() && !GetServerPrefix(target).empty())
            backupPath = std::filesystem::absolute(backupPath).lexically_normal().string();
        const int serviceResult = RunBackupServiceWithPath(target, backupPath, false,
                                                           state.adminUser, state.adminPassword);
        if (serviceResult == cServiceDone && ServiceRestoreProven(LastServiceLines()))
            return true;
        if (serviceResult != cServiceUnreachable) {
            state.outputLines.push_back(serviceResult == cServiceDone
                                            ? kServiceRestoreUnproven
                                            : ServiceMessageText(serviceResult, "DEU"));
            appendServiceLines(state.outputLines);
            return false;
        }
    }
    // -rep, not -r: newer servers refuse -r over an existing database. A backup that the service
    // route gave to gbak is read by gbak itself, from its path here.
    const std::string source = state.isVersion7 && route == RestoreRoute::eGbakTool
                                   ? *BackupPathHere(backupFile)
                                   : backupFile;
    if (!runGbak(context, "-rep", target, source, false))
        return false;
    return ToolPrintedNothing(context) && ToolEndedWithoutError(context);
}

} // namespace

std::string BackupFileName(const MaintenanceState &state, const std::string &database,
                           const BackupTarget &target)
{
    return ReplaceExtension(backupFileBase(state, database, target), kBackupExtension);
}

std::string RestoreFileName(const MaintenanceState &state, const std::string &database,
                            const BackupTarget &target)
{
    return ReplaceExtension(backupFileBase(state, database, target), "") + kBackupExtension;
}

bool DoBackup(MaintenanceContext &context, const std::string &database, const BackupTarget &target)
{
    MaintenanceState &state = context.State();
    if (RefuseUnusableDatabaseFile(context, database))
        return false;
    setRightsReportingFailure(context, database);
    const std::string backupFile = BackupFileName(state, database, target);
    context.Messages().Add("Beginne Sicherung von " + database + " => " + backupFile);
    if (refuseBackupFileOfRun(context, database, backupFile, true))
        return false;
    if (!state.isVersion7 && !prepareBackupFolder(context, backupFile))
        return false;
    return backUpBesideOldFile(context, database, backupFile);
}

bool BackupIntoFile(MaintenanceContext &context, const std::string &database,
                    const std::string &backupFile)
{
    if (RefuseUnusableDatabaseFile(context, database))
        return false;
    setRightsReportingFailure(context, database);
    context.Messages().Add("Beginne Sicherung von " + database + " => " + backupFile);
    if (!prepareBackupFolder(context, backupFile))
        return false;
    // With the flag the database's service manager writes the file on the server: its name then
    // carries the database's server prefix.
    const bool served = context.State().isVersion7;
    return backUpBesideOldFile(context, database,
                               served ? GetServerPrefix(database) + backupFile : backupFile);
}

bool DoRestore(MaintenanceContext &context, const std::string &database, const BackupTarget &target)
{
    MaintenanceState &state = context.State();
    // A restore may create the database; over an existing file, only over a Firebird database.
    if (RefuseUnusableDatabaseFile(context, database, AbsentDatabase::eAllowed))
        return false;
    const std::string backupFile = RestoreFileName(state, database, target);
    context.Messages().Add("Beginne Wiederherstellung von " + backupFile + " => " + database);
    if (refuseBackupFileOfRun(context, database, backupFile, false)
        || RefuseQuotedName(context, database))
        return false;
    if (backupFile.find('"') != std::string::npos) {
        context.Messages().Add(kQuotedBackupFileName + backupFile);
        return false;
    }
    if (RefuseRestoreOverHeldDatabase(context, database, kRestoreStep))
        return false;
    SideRestore restore(context, database);
    if (!restore.CheckRoom())
        return false;
    const RestoreRoute route = routeOfRestore(state, backupFile);
    if (route == RestoreRoute::eRefused) {
        AppendToolOutput(context);
        context.Messages().Add("Die Datenbank " + database + " ist unverändert.");
        return false;
    }
    if (state.isVersion7 && route == RestoreRoute::eGbakTool)
        context.Messages().Add("Die Sicherung " + backupFile
                               + " lässt sich hier nicht als vollständig belegen; sie wird mit "
                                 "gbak statt über den Dienst wiederhergestellt.");
    bool tookDown = false;
    std::string modeBefore;
    if (restore.IsLocal() && std::filesystem::exists(database)) {
        modeBefore = ShutdownModeBefore(state, database);
        if (!TakeDownWithoutForcing(context, database, tookDown))
            return false;
    }
    if (tookDown) // and so it stays should the run be cancelled before it is brought back
        context.SetDatabaseState(kDatabaseDisconnected);

    const SideRestore::Result result = restore.Run([&](const std::string &target) {
        return restoreInto(context, database, target, backupFile, route);
    });
    if (result == SideRestore::Result::Replaced) {
        context.SetDatabaseState(kDatabaseRestoredOnline);
        context.Messages().Add(kRestoreDone);
        return true;
    }
    if (tookDown && result == SideRestore::Result::OriginalUnchanged)
        BringBackToModeBefore(context, database, modeBefore);
    context.Messages().Add("Die Daten liegen weiterhin in der Sicherung " + backupFile + ".");
    return false;
}
