#include "operations/LevelRestore.h"

#include "operations/ChainFileCheck.h"
#include "operations/DatabaseFileCheck.h"
#include "operations/DatabaseInUse.h"
#include "operations/FailureGuidance.h"
#include "operations/LevelBackup.h"
#include "operations/LocalServer.h"
#include "operations/PhysicalBackupCommands.h"
#include "operations/PhysicalBackupHeader.h"
#include "operations/RestoreShutdown.h"
#include "operations/RestoredDatabaseFile.h"
#include "operations/SideRestore.h"
#include "operations/ToolCommands.h"
#include "platform/DateTime.h"
#include "platform/LocalClock.h"
#include "runs/RunFileTag.h"
#include "runs/RunRecord.h"

#include <filesystem>
#include <system_error>

namespace {

ChainFileLook withChecksums()
{
    return [](const ChainOnDisk &chain, const ChainFile &file) {
        return LookAtChainFile(chain, file, true);
    };
}

void removeQuietly(const std::string &path)
{
    std::error_code failure;
    std::filesystem::remove(path, failure);
}

std::string pointText(const std::vector<ChainOnDisk> &chains, const RestorePoint &point)
{
    return "Stufe " + std::to_string(point.level) + " vom "
           + platform::FormatDateTime("dd.MM.yyyy hh:nn:ss", platform::LocalDateTimeOf(point.time))
           + " aus " + chains[point.chain].folder + " (" + std::to_string(point.files.size())
           + (point.files.size() == 1 ? " Datei, " : " Dateien, ") + std::to_string(point.bytes)
           + " Bytes)";
}

// gfix -v -full of `name`; true when it ended with 0 and printed nothing.
bool validate(MaintenanceContext &context, const std::string &name)
{
    context.Messages().Add("Die wiederhergestellte Datenbank wird geprüft (gfix -v -full)");
    context.RunTool(GfixCommandLine(context.State(), "-v -full", name));
    if (ToolPrintedNothing(context) && ToolEndedWithoutError(context))
        return true;
    context.Messages().Add("Die Prüfung der wiederhergestellten Datenbank " + name
                           + " ist nicht ohne Befund geblieben:");
    return false;
}

} // namespace

bool RestorePointInto(MaintenanceContext &context, const std::vector<ChainOnDisk> &chains,
                      const RestorePoint &point, const std::string &target)
{
    MaintenanceState &state = context.State();
    const ChainOnDisk &chain = chains[point.chain];
    std::vector<std::string> files;
    for (const std::size_t index : point.files)
        files.push_back(chain.folder + "/" + chain.manifest.files[index].name);
    const ChainFile &level0 = chain.manifest.files[point.files.front()];
    const ChainFile &newest = chain.manifest.files[point.files.back()];
    NoteRunFile(state, target);
    context.Messages().Add("nbackup stellt " + pointText(chains, point) + " in " + target
                           + " wieder her");
    context.RunTool(NbackupRestoreCommandLine(state, target, files));
    if (!ToolEndedWithoutError(context)) {
        AppendToolOutput(context);
        state.outputLines.clear();
        context.Messages().Add("nbackup konnte die Stufen nicht wiederherstellen.");
        removeQuietly(target);
        return false;
    }
    AppendToolOutput(context);
    state.outputLines.clear();
    std::string fault;
    std::string error;
    const std::optional<PhysicalBackupHeader> header = ReadPhysicalBackupHeader(target, error);
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(target, failure);
    if (!header)
        fault = error;
    else if (header->increment || header->multiFile)
        fault = "sie ist keine Datenbank aus einer Datei";
    else if (header->state != PhysicalBackupState::eNormal)
        fault = "sie ist im Sicherungszustand " + PhysicalBackupStateText(header->state);
    else if (header->guid != newest.guid)
        fault = "sie trägt die GUID " + header->guid + " statt " + newest.guid;
    else if (header->pageSize != level0.pageSize)
        fault = "ihre Seitengröße ist " + std::to_string(header->pageSize) + " statt "
                + std::to_string(level0.pageSize);
    else if (failure)
        fault = "ihre Größe ließ sich nicht lesen";
    else if (size < level0.size || size % level0.pageSize != 0)
        fault = "sie ist " + std::to_string(size) + " Bytes groß, die Stufe 0 "
                + std::to_string(level0.size) + " Bytes";
    if (fault.empty())
        return true;
    context.Messages().Add("Die Wiederherstellung " + target + " ist unbrauchbar: " + fault + ".");
    removeQuietly(target);
    return false;
}

bool TestLatestRestorePoint(MaintenanceContext &context, const std::vector<ChainOnDisk> &chains)
{
    MessagesList &messages = context.Messages();
    std::string error;
    const std::optional<RestorePoint> point = ChooseRestorePoint(chains, std::nullopt, error);
    if (!point || !CheckRestorePoint(chains, *point, withChecksums(), error)) {
        messages.Add("Probewiederherstellung nicht möglich: " + error);
        return false;
    }
    const MaintenanceState &state = context.State();
    const std::string folder
        = state.tempFolder.empty()
              ? std::filesystem::path(chains[point->chain].folder).parent_path().string()
              : state.tempFolder;
    const std::string scratch
        = (std::filesystem::path(folder) / ("stufenprobe-" + NewRunFileTag() + ".fdb")).string();
    messages.Add("Probewiederherstellung der neuen Stufe");
    bool ok = RestorePointInto(context, chains, *point, scratch);
    if (ok) {
        ok = validate(context, scratch);
        if (!ok)
            AppendToolOutput(context);
        removeQuietly(scratch);
    }
    messages.Add(ok ? "Die Probewiederherstellung ist gelungen und wurde gelöscht."
                    : "Die Probewiederherstellung ist fehlgeschlagen.");
    return ok;
}

bool DoLevelRestore(MaintenanceContext &context, const std::string &database,
                    const LevelRestoreOptions &options)
{
    MaintenanceState &state = context.State();
    MessagesList &messages = context.Messages();
    const std::string folder = options.folder.empty() ? state.backupFolder : options.folder;
    messages.Add("Beginne Wiederherstellung aus der Stufensicherung " + folder + " => " + database);
    if (!NbackupReachesName(database)) {
        messages.Add(kPhysicalBackupOnServerOnly + database);
        return false;
    }
    const std::string path = PhysicalBackupPath(database);
    if (RefuseQuotedName(context, path)
        || RefuseUnusableDatabaseFile(context, path, AbsentDatabase::eAllowed))
        return false;
    if (folder.empty()) {
        messages.Add("Es ist kein Ordner der Stufensicherung angegeben; die Datenbank ist "
                     "unverändert.");
        return false;
    }
    const std::vector<ChainOnDisk> chains = ListChains(folder, path);
    std::string error;
    const std::optional<RestorePoint> point = ChooseRestorePoint(chains, options.until, error);
    if (!point) {
        messages.Add(error + " Die Datenbank ist unverändert.");
        return false;
    }
    messages.Add("Wiederherstellungspunkt: " + pointText(chains, *point));
    if (!CheckRestorePoint(chains, *point, withChecksums(), error)) {
        messages.Add(error + " Die Datenbank ist unverändert.");
        return false;
    }
    if (RefuseRestoreOverHeldDatabase(context, path, kRestoreStep))
        return false;
    SideRestore restore(context, path);
    if (!restore.CheckRoom())
        return false;
    bool tookDown = false;
    std::string modeBefore;
    if (std::filesystem::exists(path)) {
        modeBefore = ShutdownModeBefore(state, path);
        if (!TakeDownWithoutForcing(context, path, tookDown))
            return false;
    }
    if (tookDown)
        context.SetDatabaseState(kDatabaseDisconnected);

    const RestoredDatabaseFile original(path);
    const SideRestore::Result result = restore.Run([&](const std::string &target) {
        const std::string side = PhysicalBackupPath(target);
        if (!RestorePointInto(context, chains, *point, side))
            return false;
        // The server reaches the side file on the database's route once it is the original's.
        original.KeepOwnership(context, side);
        return validate(context, target);
    });
    if (result == SideRestore::Result::Replaced) {
        context.SetDatabaseState(kDatabaseRestoredOnline);
        messages.Add("Wiederherstellung abgeschlossen");
        return true;
    }
    if (tookDown && result == SideRestore::Result::OriginalUnchanged)
        BringBackToModeBefore(context, path, modeBefore);
    messages.Add("Die Daten liegen weiterhin in der Stufensicherung " + folder + ".");
    return false;
}
