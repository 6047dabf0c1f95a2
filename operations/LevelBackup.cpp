#include "operations/LevelBackup.h"

#include "operations/ChainFileCheck.h"
#include "operations/ChainManifest.h"
#include "operations/ChainRules.h"
#include "operations/DatabaseFileCheck.h"
#include "operations/LevelRestore.h"
#include "operations/PhysicalBackupCommands.h"
#include "operations/PhysicalBackupHeader.h"
#include "operations/ToolCommands.h"
#include "platform/DurableRename.h"
#include "platform/FileReplace.h"
#include "platform/FileSwap.h"
#include "platform/TextRules.h"
#include "runs/RunFileTag.h"
#include "runs/RunRecord.h"
#include "runs/ToolRunner.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdError.h"
#include "server/FirebirdLibrary.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// What a backup reads from the database through the local server before and after nbackup.
struct DatabaseLook
{
    PhysicalBackupState state = PhysicalBackupState::eNormal;
    std::vector<BackupHistoryRow> history;
    std::string version;
};

bool lookAtDatabase(const MaintenanceState &state, const std::string &served, DatabaseLook &look,
                    std::string &error)
{
    try {
        FirebirdConnection connection(SharedFirebirdLibrary(), state.adminUser,
                                      state.adminPassword);
        connection.Open(served);
        look.state = ReadBackupState(connection);
        look.history = ReadBackupHistory(connection);
        look.version = ReadEngineVersion(connection);
        return true;
    } catch (const FirebirdError &failure) {
        error = failure.what();
    }
    return false;
}

std::optional<PhysicalBackupState> readBackupState(const MaintenanceState &state,
                                                   const std::string &served, std::string &error)
{
    try {
        FirebirdConnection connection(SharedFirebirdLibrary(), state.adminUser,
                                      state.adminPassword);
        connection.Open(served);
        return ReadBackupState(connection);
    } catch (const FirebirdError &failure) {
        error = failure.what();
    }
    return std::nullopt;
}

std::string lockedStateText(const std::string &database, PhysicalBackupState state)
{
    return "die Datenbank ist im Sicherungszustand " + PhysicalBackupStateText(state) + "; mit "
           + kUnlockCommand + " " + database + " wird die Sperre beendet";
}

// The file a level takes in its chain folder: "kunde_20261218-143000.Stufe1", numbered on where
// two levels of one second meet.
std::string levelFileName(const std::string &chainFolder, const std::string &path, int level,
                          std::int64_t time)
{
    std::string name = ChainFolderName(path, time);
    name.erase(name.size() - std::string(".Stufen").size());
    name += ".Stufe" + std::to_string(level);
    std::string candidate = name;
    std::error_code failure;
    for (int n = 2; std::filesystem::exists(chainFolder + "/" + candidate, failure); ++n)
        candidate = name + "-" + std::to_string(n);
    return candidate;
}

void removeQuietly(const std::string &path)
{
    std::error_code failure;
    std::filesystem::remove(path, failure);
}

// After nbackup ended other than with 0 or was stopped: nothing of its file stays, a backup lock
// that this run left is ended, and the last line (and the state a stopped run names) says the
// backup state the database is in.
void endAbnormally(MaintenanceContext &context, const std::string &database,
                   const std::string &served, const std::string &partFile,
                   const std::string &newChainFolder)
{
    MessagesList &messages = context.Messages();
    AppendToolOutput(context);
    removeQuietly(partFile);
    if (!newChainFolder.empty())
        removeQuietly(newChainFolder); // only while it is empty
    const bool started = !(context.State().outputLines.size() == 1
                           && context.State().outputLines[0] == ToolRunner::kNotStartedAfterCancel);
    std::string error;
    std::optional<PhysicalBackupState> state = readBackupState(context.State(), served, error);
    if (started && state && *state != PhysicalBackupState::eNormal) {
        messages.Add("Die Sicherungssperre von " + database + " wird beendet (nbackup -UN)");
        {
            const MaintenanceContext::RestoringState restoring(context);
            const MaintenanceContext::OwnEndState ownEnd(context);
            context.RunTool(NbackupUnlockCommandLine(context.State(), served));
        }
        AppendToolOutput(context);
        state = readBackupState(context.State(), served, error);
    }
    if (!state) {
        context.SetDatabaseState("der Sicherungszustand der Datenbank ist unbekannt; mit "
                                 + std::string(kUnlockCommand) + " " + database
                                 + " wird eine Sperre beendet");
        messages.Add("Der Sicherungszustand von " + database + " ließ sich nicht lesen (" + error
                     + "); es wurde keine Stufe gesichert. Mit " + kUnlockCommand + " " + database
                     + " wird eine Sperre beendet.");
        return;
    }
    if (*state == PhysicalBackupState::eNormal) {
        context.SetDatabaseState(kDatabaseUnchanged);
        messages.Add("Es wurde keine Stufe gesichert; die Datenbank " + database
                     + " ist im Sicherungszustand normal.");
        return;
    }
    context.SetDatabaseState(lockedStateText(database, *state));
    messages.Add("Es wurde keine Stufe gesichert; die Datenbank " + database
                 + " ist im Sicherungszustand " + PhysicalBackupStateText(*state) + ". Mit "
                 + kUnlockCommand + " " + database + " wird die Sperre beendet.");
}

// Deletes the older chains that PlanRotation lets go. A refusal deletes nothing and is a warning.
void rotate(MaintenanceContext &context, const std::string &folder, const std::string &path,
            int keep, const std::vector<BackupHistoryRow> &history)
{
    MessagesList &messages = context.Messages();
    const RotationPlan plan = PlanRotation(ListChains(folder, path), keep, history,
                                           [](const ChainOnDisk &chain, const ChainFile &file) {
                                               return LookAtChainFile(chain, file, false);
                                           });
    if (!plan.ok) {
        messages.Add("Es wird keine ältere Kette gelöscht: " + plan.refusal);
        context.NoteWarning();
        return;
    }
    for (const std::string &chainFolder : plan.deleteFolders) {
        std::error_code failure;
        std::filesystem::remove_all(chainFolder, failure);
        if (failure) {
            messages.Add("Die ältere Kette " + chainFolder + " ließ sich nicht löschen: "
                         + platform::DescribeSystemError(failure.value()));
            context.NoteWarning();
        } else {
            messages.Add("Ältere Kette gelöscht: " + chainFolder);
        }
    }
}

} // namespace

bool DoLevelBackup(MaintenanceContext &context, const std::string &database,
                   const LevelBackupOptions &options)
{
    MaintenanceState &state = context.State();
    MessagesList &messages = context.Messages();
    const std::string folder = options.folder.empty() ? state.backupFolder : options.folder;
    messages.Add("Beginne Stufensicherung (Stufe " + std::to_string(options.level) + ") von "
                 + database + " => " + folder);
    if (!NbackupReachesName(database)) {
        messages.Add(kPhysicalBackupOnServerOnly + database);
        return false;
    }
    if (options.level < 0 || options.level > kHighestChainLevel) {
        messages.Add("Die Stufe " + std::to_string(options.level)
                     + " gibt es nicht; erlaubt sind 0 bis " + std::to_string(kHighestChainLevel)
                     + ". Die Datenbank ist unverändert.");
        return false;
    }
    if (folder.empty()) {
        messages.Add("Es ist kein Ordner für die Stufensicherung angegeben; die Datenbank ist "
                     "unverändert.");
        return false;
    }
    const std::string path = PhysicalBackupPath(database);
    const std::string served = "localhost:" + path;
    if (RefuseQuotedName(context, path) || RefuseUnusableDatabaseFile(context, path))
        return false;
    if (folder.find('"') != std::string::npos) {
        messages.Add("Der Ordner der Stufensicherung darf kein Anführungszeichen enthalten: "
                     + folder);
        return false;
    }
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (!std::filesystem::is_directory(folder)) {
        messages.Add("Der Ordner " + folder + " für die Stufensicherung ließ sich nicht anlegen"
                     + (failure ? ": " + platform::DescribeSystemError(failure.value()) : "")
                     + "; die Datenbank ist unverändert.");
        return false;
    }

    // Refusals before anything changes.
    std::string error;
    DatabaseLook before;
    if (!lookAtDatabase(state, served, before, error)) {
        messages.Add("Die Datenbank " + database + " lässt sich nicht öffnen: " + error);
        return false;
    }
    if (before.state != PhysicalBackupState::eNormal) {
        messages.Add("Die Datenbank " + database + " ist im Sicherungszustand "
                     + PhysicalBackupStateText(before.state)
                     + ", nicht normal; es wird keine Stufe gesichert. Mit " + kUnlockCommand + " "
                     + database + " wird die Sperre beendet.");
        return false;
    }
    const std::optional<PhysicalBackupHeader> live = ReadPhysicalBackupHeader(path, error);
    if (!live) {
        messages.Add(error);
        return false;
    }
    if (live->multiFile) {
        messages.Add("Die Datenbank " + database
                     + " besteht aus mehreren Dateien; nbackup sichert nur Datenbanken aus einer "
                       "Datei. Die Datenbank ist unverändert.");
        return false;
    }
    std::vector<ChainOnDisk> chains = ListChains(folder, path);
    ChainOnDisk chain;
    const ChainFile *parent = nullptr;
    const std::int64_t now = std::time(nullptr);
    std::string newChainFolder;
    if (options.level == 0) {
        const std::int64_t needed = platform::FileSizeOf(path);
        const std::int64_t free = platform::FreeBytesInFolder(folder);
        if (needed >= 0 && free >= 0 && free < needed) {
            messages.Add("Im Ordner " + folder
                         + " ist nicht genug Platz für eine Stufe 0: benötigt "
                         + std::to_string(needed) + " Bytes, frei " + std::to_string(free)
                         + " Bytes. Die Datenbank ist unverändert.");
            return false;
        }
        chain.readable = true;
        chain.manifest.database = path;
        chain.manifest.started = now;
        while (std::filesystem::exists(folder + "/" + ChainFolderName(path, chain.manifest.started),
                                       failure))
            ++chain.manifest.started;
        chain.folder = folder + "/" + ChainFolderName(path, chain.manifest.started);
    } else {
        const LevelDecision decision
            = DecideLevel(options.level, path, chains, before.history,
                          [](const ChainOnDisk &each, const ChainFile &file) {
                              return LookAtChainFile(each, file, true);
                          });
        if (!decision.allowed) {
            messages.Add(decision.refusal);
            return false;
        }
        chain = chains[*decision.chain];
        parent = &chain.manifest.files[*decision.parent];
    }
    const std::int64_t time = options.level == 0 ? chain.manifest.started : now;

    // nbackup writes under a temporary name; a killed run's next run removes it.
    if (options.level == 0) {
        if (!std::filesystem::create_directory(chain.folder, failure)) {
            messages.Add("Der Ordner " + chain.folder + " ließ sich nicht anlegen"
                         + (failure ? ": " + platform::DescribeSystemError(failure.value()) : "")
                         + "; die Datenbank ist unverändert.");
            return false;
        }
        newChainFolder = chain.folder;
    }
    const std::string name = levelFileName(chain.folder, path, options.level, time);
    const std::string finalFile = chain.folder + "/" + name;
    const std::string partFile = finalFile + ".unfertig-" + NewRunFileTag();
    NoteRunFile(state, partFile);
    messages.Add("nbackup sichert Stufe " + std::to_string(options.level) + " von " + database
                 + " nach " + finalFile);
    {
        const MaintenanceContext::OwnEndState ownEnd(context);
        context.RunTool(NbackupBackupCommandLine(state, options.level, served, partFile));
    }
    if (context.CancelRequested() || state.toolExitCode != 0) {
        endAbnormally(context, database, served, partFile, newChainFolder);
        return false;
    }

    // The file must be the level the database's history now records.
    const auto discard = [&](const std::string &reason) {
        messages.Add(reason);
        removeQuietly(partFile);
        if (!newChainFolder.empty())
            removeQuietly(newChainFolder);
        messages.Add("Es wurde keine Stufe gesichert.");
        return false;
    };
    const std::optional<PhysicalBackupHeader> header = ReadPhysicalBackupHeader(partFile, error);
    if (!header)
        return discard(error);
    DatabaseLook after;
    if (!lookAtDatabase(state, served, after, error))
        return discard("Die Sicherungsgeschichte von " + database
                       + " ließ sich nach der Sicherung nicht lesen: " + error);
    const BackupHistoryRow *newest = after.history.empty() ? nullptr : &after.history.back();
    const bool matches = newest != nullptr && newest->level == options.level
                         && newest->guid == header->guid && header->level == options.level
                         && header->increment == (options.level > 0)
                         && header->parentGuid == (parent ? parent->guid : std::string());
    if (!matches)
        return discard("Die von nbackup geschriebene Datei " + partFile
                       + " passt nicht zur Sicherungsgeschichte der Datenbank (Stufe, GUID oder "
                         "Vorgänger weichen ab); sie wird verworfen.");
    ChainFile file;
    file.name = name;
    file.level = options.level;
    file.guid = header->guid;
    file.parentGuid = header->parentGuid;
    file.scn = newest->scn;
    file.pageSize = header->pageSize;
    file.time = time;
    file.firebirdVersion = after.version;
    file.size = std::filesystem::file_size(partFile, failure);
    const std::optional<std::uint64_t> checksum = FileChecksum(partFile, error);
    if (failure || !checksum)
        return discard(failure ? "Die Größe von " + partFile + " ließ sich nicht lesen: "
                                     + platform::DescribeSystemError(failure.value())
                               : error);
    file.checksum = *checksum;
    if (!platform::SyncAndRename(partFile, finalFile, error))
        return discard("Die Datei " + partFile + " ließ sich nicht nach " + finalFile
                       + " umbenennen: " + error);
    chain.manifest.files.push_back(file);
    if (!WriteChainManifest(chain.folder, chain.manifest, error)) {
        removeQuietly(finalFile);
        return discard(error);
    }
    messages.Add("Stufe " + std::to_string(options.level) + " von " + database
                 + " gesichert: " + finalFile + " (" + std::to_string(file.size) + " Bytes)");

    bool ok = true;
    if (options.test) {
        std::vector<ChainOnDisk> written = ListChains(folder, path);
        ok = TestLatestRestorePoint(context, written);
    }
    if (options.keep > 0)
        rotate(context, folder, path, options.keep, after.history);
    if (ok)
        messages.Add("Stufensicherung abgeschlossen");
    return ok;
}

std::string PhysicalBackupPath(const std::string &database)
{
    constexpr std::string_view kLocalhost = "localhost:";
    if (database.size() > kLocalhost.size()
        && platform::EqualsIgnoringCase(std::string_view(database).substr(0, kLocalhost.size()),
                                        kLocalhost))
        return database.substr(kLocalhost.size());
    return database;
}

bool DoUnlockPhysicalBackup(MaintenanceContext &context, const std::string &database)
{
    MaintenanceState &state = context.State();
    MessagesList &messages = context.Messages();
    messages.Add("Die Sicherungssperre von " + database + " wird beendet (nbackup -UN)");
    if (!NbackupReachesName(database)) {
        messages.Add(kPhysicalBackupOnServerOnly + database);
        return false;
    }
    const std::string path = PhysicalBackupPath(database);
    const std::string served = "localhost:" + path;
    if (RefuseQuotedName(context, path) || RefuseUnusableDatabaseFile(context, path))
        return false;
    {
        const MaintenanceContext::OwnEndState ownEnd(context);
        context.RunTool(NbackupUnlockCommandLine(state, served));
    }
    std::string error;
    const std::optional<PhysicalBackupState> after = readBackupState(state, served, error);
    if (after == PhysicalBackupState::eNormal) {
        messages.Add("Die Datenbank " + database + " ist im Sicherungszustand normal.");
        return true;
    }
    AppendToolOutput(context);
    if (!after) {
        messages.Add("Der Sicherungszustand von " + database + " ließ sich nicht lesen: " + error);
        return false;
    }
    context.SetDatabaseState(lockedStateText(database, *after));
    std::string line = "Die Datenbank " + database + " bleibt im Sicherungszustand "
                       + PhysicalBackupStateText(*after) + ".";
    std::string headerError;
    const std::optional<PhysicalBackupHeader> header = ReadPhysicalBackupHeader(path, headerError);
    const std::string delta
        = header && !header->deltaFile.empty() ? header->deltaFile : path + ".delta";
    const std::int64_t deltaBytes = platform::FileSizeOf(delta);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::int64_t free = platform::FreeBytesInFolder(folder);
    if (deltaBytes > 0 && free >= 0 && free < deltaBytes)
        line += " Das Dateisystem von " + folder + " braucht zuerst Platz: die Änderungen in "
                + delta + " umfassen " + std::to_string(deltaBytes) + " Bytes, frei sind "
                + std::to_string(free) + " Bytes.";
    messages.Add(line);
    return false;
}
