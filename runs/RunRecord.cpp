#include "runs/RunRecord.h"

#include "platform/ComputerName.h"
#include "platform/FileLocks.h"
#include "platform/ProcessId.h"
#include "platform/RunLockFile.h"
#include "platform/ServerTools.h"
#include "platform/TextRules.h"
#include "runs/DatabaseRunLock.h"
#include "runs/MaintenanceContext.h"
#include "server/DatabaseProbe.h"
#include "server/FirebirdError.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFlagsOffset = 42; // hdr_flags in the header page (ODS 11 to 13)
constexpr unsigned kShutdownMask = 0x1080;
constexpr unsigned kShutdownMulti = 0x0080;
constexpr unsigned kShutdownFull = 0x1000;
constexpr unsigned kShutdownSingle = 0x1080;
constexpr unsigned char kHeaderPageType = 1;

std::string joined(const std::vector<std::string> &words, const char *separator)
{
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

std::string commandLineOf(long processId)
{
    std::vector<std::string> arguments = platform::ProcessArguments(processId);
    for (std::string &argument : arguments)
        if (argument.find_first_of(" \t") != std::string::npos)
            argument = "\"" + argument + "\"";
    return joined(arguments, " ");
}

std::string programOf(long processId)
{
    const std::vector<std::string> arguments = platform::ProcessArguments(processId);
    return arguments.empty() ? std::string() : fs::path(arguments.front()).filename().string();
}

// A database of this machine has a key that is its real path.
bool isLocalKey(const std::string &key)
{
    return !key.empty() && key.front() == '/';
}

const char *stateText(int state)
{
    switch (state) {
    case 0:
        return "online (für alle Benutzer freigegeben)";
    case 1:
        return "im Wartungszustand (shutdown multi)";
    case 2:
        return "im Einzelbenutzerzustand (shutdown single)";
    default:
        return "vollständig abgeschaltet (shutdown full)";
    }
}

// gfix's switches that take a database from one shutdown state to another.
std::string switchesFor(int from, int to)
{
    static const char *const online[] = {"-online", "-online multi", "-online single"};
    static const char *const shut[]
        = {"", "-shut multi -force 0", "-shut single -force 0", "-shut full -force 0"};
    return to < from ? online[to] : shut[to];
}

std::string gfixProgram(const std::string &toolsFolder)
{
    const std::string path
        = (toolsFolder.empty() ? std::string("./") : toolsFolder) + platform::kGfixFileName;
    return path.find_first_of(" \t") == std::string::npos ? path : "\"" + path + "\"";
}

// Removes the files of the folder whose names the rule picks; gives their names.
void removeLeftovers(const std::string &folder,
                     const std::function<bool(const std::string &name)> &picks,
                     std::vector<std::string> &removed)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    std::vector<fs::path> found;
    for (const auto &entry : fs::directory_iterator(folder, error))
        if (picks(entry.path().filename().string()) && !entry.is_directory(error))
            found.push_back(entry.path());
    for (const fs::path &path : found)
        if (fs::remove(path, error))
            removed.push_back(path.string());
}

// After the exchange the side name holds the database that was replaced: its replacement was not
// yet read back the way users reach it, so the file stays, under a name that says what it is.
void keepReplaced(const fs::path &folder, const std::string &side, const std::string &keptName,
                  std::vector<std::string> &kept)
{
    std::error_code error;
    std::vector<fs::path> found;
    for (const auto &entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(side, 0) == 0 && !entry.is_directory(error))
            found.push_back(entry.path());
    for (const fs::path &path : found) {
        fs::path target = folder / keptName;
        for (int number = 2; fs::exists(fs::symlink_status(target, error)); ++number)
            target = folder / (keptName + "-" + std::to_string(number));
        fs::rename(path, target, error);
        kept.push_back(error ? path.string() : target.string());
    }
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

constexpr const char *kStepField = "schritt=";
constexpr const char *kFileField = "zwischendatei";
constexpr long kIscShutdown = 335544528; // the database is shut down

// The lock whose record the operation in progress writes: the database's, taken first.
DatabaseRunLock *recordingLock(const MaintenanceState &state)
{
    for (const auto &lock : state.runLocks)
        if (lock && !lock->Record().empty())
            return lock.get();
    return nullptr;
}

// The record with the value of one of its fields replaced (the field added where it is missing).
std::string withField(const std::string &record, const std::string &field, const std::string &value)
{
    const size_t start = record.rfind("\n" + field);
    if (start == std::string::npos)
        return record + field + value + "\n";
    const size_t valueStart = start + 1 + field.size();
    const size_t end = record.find('\n', valueStart);
    return record.substr(0, valueStart) + value
           + (end == std::string::npos ? "\n" : record.substr(end));
}

// The shutdown state of a database of another server, read through it: one in full shutdown
// refuses every attachment, which says as much.
std::optional<int> shutdownStateThroughServer(const MaintenanceState &state,
                                              const std::string &database)
{
    try {
        const int mode
            = ReadDatabaseHeader(database, state.adminUser, state.adminPassword).shutdownMode;
        return mode >= 0 && mode <= 3 ? std::optional<int>(mode) : std::nullopt;
    } catch (const FirebirdError &error) {
        return error.Code() == kIscShutdown ? std::optional<int>(3) : std::nullopt;
    }
}

// The files a run named in its record: the side files, unfinished and temporary backups and scratch
// databases it made (NoteRunFile).
std::vector<std::string> namedFiles(const std::map<std::string, std::string> &fields)
{
    std::vector<std::string> files;
    for (const auto &[name, value] : fields)
        if (name.rfind(kFileField, 0) == 0 && !value.empty())
            files.push_back(value);
    return files;
}

// Removes the files of this machine that the record names and that are still there (a side file
// that holds the replaced database after the exchange was put aside before); files on another
// server cannot be removed from here and are given in `elsewhere`.
void removeNamedFiles(const std::vector<std::string> &files, std::vector<std::string> &removed,
                      std::vector<std::string> &elsewhere)
{
    for (const std::string &file : files) {
        if (file.empty() || file.front() != '/') {
            elsewhere.push_back(file);
            continue;
        }
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(file, error)) && fs::remove(file, error))
            removed.push_back(file);
    }
}

} // namespace

std::optional<int> ShutdownStateOfFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[kFlagsOffset + 2] = {};
    if (!file.read(reinterpret_cast<char *>(header), sizeof header) || header[0] != kHeaderPageType)
        return std::nullopt;
    const unsigned flags = header[kFlagsOffset] | (header[kFlagsOffset + 1] << 8);
    switch (flags & kShutdownMask) {
    case kShutdownSingle:
        return 2;
    case kShutdownFull:
        return 3;
    case kShutdownMulti:
        return 1;
    default:
        return 0;
    }
}

void RecordRun(MaintenanceContext &context, const std::string &database, DatabaseRunLock &lock)
{
    const std::string file = RunKeyOf(database);
    const bool local = isLocalKey(file);
    const long self = platform::CurrentProcessId();
    // A file of this machine gives its state from its header page at once; a database of another
    // server is read only by the runs that take it down (NoteShutdownFound).
    const std::optional<int> state = local ? ShutdownStateOfFile(file) : std::nullopt;
    lock.WriteRecord(
        "prozess=" + std::to_string(self) + "\n"
        + "rechner=" + RunFileValue(platform::LocalComputerName()) + "\n" + "programm="
        + RunFileValue(programOf(self)) + "\n" + "befehl=" + RunFileValue(commandLineOf(self))
        + "\n" + "datenbank=" + RunFileValue(database) + "\n" + "datei=" + RunFileValue(file) + "\n"
        + "kennung=" + (local ? platform::FileIdentityOf(file) : std::string()) + "\n"
        + "abschaltung=" + (state ? std::to_string(*state) : std::string()) + "\n"
        + "temp=" + RunFileValue(context.State().tempFolder) + "\n" + kStepField + "\n");
    const MaintenanceState &runState = context.State();
    context.SetStepListener([&runState](const std::string &step) { NoteRunStep(runState, step); });
}

void NoteRunStep(const MaintenanceState &state, const std::string &step)
{
    if (DatabaseRunLock *lock = recordingLock(state))
        lock->WriteRecord(withField(lock->Record(), kStepField, RunFileValue(step)));
}

void NoteRunFile(const MaintenanceState &state, const std::string &path)
{
    DatabaseRunLock *lock = recordingLock(state);
    if (!lock)
        return;
    const auto fields = RunFileFields(lock->Record());
    const std::vector<std::string> files = namedFiles(fields);
    if (std::find(files.begin(), files.end(), path) != files.end())
        return;
    lock->WriteRecord(lock->Record() + kFileField + std::to_string(files.size() + 1) + "="
                      + RunFileValue(path) + "\n");
}

void NoteShutdownFound(const MaintenanceState &state, int mode)
{
    DatabaseRunLock *lock = recordingLock(state);
    if (lock && RunFileFields(lock->Record())["abschaltung"].empty())
        lock->WriteRecord(withField(lock->Record(), "abschaltung=", std::to_string(mode)));
}

bool MendKilledRun(MaintenanceContext &context, const std::string &database,
                   const DatabaseRunLock &lock)
{
    std::string bytes;
    long owner = -1;
    if (!platform::ReadRunFile(lock.RecordPath(), bytes, &owner))
        return false;
    auto fields = RunFileFields(bytes);
    const std::string process = fields["prozess"];
    const std::string file = fields["datei"];
    // Only a record of this user's or root's says what to remove and which state to restore:
    // another user could have written one for anyone to follow.
    if (!platform::TrustedRunFileOwner(owner)) {
        context.Messages().Add(std::string(kKilledRunNotMended) + "(sein Eintrag "
                               + lock.RecordPath() + " gehört dem Benutzer " + std::to_string(owner)
                               + ") an der Datenbank " + database
                               + "; ein fremder Eintrag wird nicht befolgt");
        return true;
    }
    // A record about another file (two keys of one hash) is not this database's.
    if (process.empty() || process == std::to_string(platform::CurrentProcessId())
        || file != RunKeyOf(database)) {
        if (file == RunKeyOf(database))
            platform::RemoveRunFile(lock.RecordPath());
        return false;
    }
    const bool local = isLocalKey(file);
    const std::string current = local ? platform::FileIdentityOf(file) : std::string();
    const bool exchanged = local && !current.empty() && current != fields["kennung"];

    // The leftovers of that process that belong to this database: those its record names, and
    // those its names mark (a record written before the files were named).
    const fs::path path(file);
    const std::string name = path.filename().string();
    const std::string stem = path.stem().string();
    const std::string side = name + ".wiederherstellung-" + process + "-";
    const std::string unfinished = ".unfertig-" + process + "-";
    std::vector<std::string> removed;
    std::vector<std::string> kept;
    std::vector<std::string> elsewhere;
    if (exchanged)
        keepReplaced(path.parent_path(), side, name + ".ersetzt-" + process, kept);
    removeNamedFiles(namedFiles(fields), removed, elsewhere);
    if (local)
        removeLeftovers(
            path.parent_path().string(),
            [&](const std::string &entry) {
                return (!exchanged && entry.rfind(side, 0) == 0)
                       || (entry.rfind(stem, 0) == 0 && contains(entry, unfinished));
            },
            removed);
    removeLeftovers(
        fields["temp"],
        [&](const std::string &entry) {
            return entry.rfind(stem, 0) == 0 && contains(entry, unfinished);
        },
        removed);
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());

    // Back to the state the run found, or online once the restored database is in place. A
    // database of another server is read through it; one that is online there (restored, or never
    // taken down) stays as it is.
    std::optional<int> target;
    if (exchanged)
        target = 0;
    else if (!fields["abschaltung"].empty())
        target = fields["abschaltung"].front() - '0';
    const MaintenanceState &state = context.State();
    const auto stateNow = [&] {
        return local ? ShutdownStateOfFile(file) : shutdownStateThroughServer(state, database);
    };
    std::optional<int> now = stateNow();
    std::string failure;
    if (target && now && *target != *now && *target >= 0 && *target <= 3
        && (local || *now > *target)) {
        const std::string reached = !local                                     ? database
                                    : platform::FileLockedByOtherProcess(file) ? "localhost:" + file
                                                                               : file;
        context.RunTool(gfixProgram(state.toolsFolder) + " " + switchesFor(*now, *target)
                        + " -user " + state.adminUser + " -password " + state.adminPassword + " \""
                        + reached + "\"");
        now = stateNow();
        if (now != target)
            failure = joined(context.State().outputLines, " ");
    }
    const bool mended = failure.empty() && !(target && !now);

    std::string line
        = std::string(mended ? kKilledRunMended : kKilledRunNotMended) + "(Prozess " + process;
    if (!fields["rechner"].empty())
        line += " auf " + fields["rechner"];
    if (!fields["befehl"].empty())
        line += ": " + fields["befehl"];
    if (!fields["schritt"].empty())
        line += "; Schritt: " + fields["schritt"];
    line += ") an der Datenbank " + database;
    if (exchanged)
        line += "; die wiederhergestellte Datenbank war schon an ihrer Stelle";
    if (!kept.empty())
        line += "; die ersetzte Datenbank bleibt als " + joined(kept, ", ")
                + " erhalten und darf gelöscht werden, wenn die wiederhergestellte stimmt";
    line += removed.empty() ? "; keine Dateien zu entfernen"
                            : "; entfernt: " + joined(removed, ", ");
    if (!elsewhere.empty())
        line += "; auf dem Server bleibt " + joined(elsewhere, ", ")
                + " (von hier aus nicht zu entfernen; darf gelöscht werden, wenn die Datenbank "
                  "stimmt)";
    if (now)
        line += std::string("; die Datenbank ist ") + stateText(*now);
    if (!failure.empty())
        line += std::string(", nicht ") + stateText(*target) + " wie vorgefunden (gfix: " + failure
                + "); der nächste Lauf versucht es wieder";
    else if (target && now && *now == *target)
        line += exchanged ? "" : " wie vorgefunden";
    context.Messages().Add(line);
    if (mended)
        platform::RemoveRunFile(lock.RecordPath());
    return true;
}

bool DoCleanUp(MaintenanceContext &context, const std::string &database)
{
    const std::string about = ") an der Datenbank " + database;
    for (const std::string &line : context.Messages().Lines()) {
        if (line.rfind(kKilledRunNotMended, 0) == 0 && contains(line, about))
            return false;
        if (line.rfind(kKilledRunMended, 0) == 0 && contains(line, about))
            return true;
    }
    context.Messages().Add("An der Datenbank " + database + " war nichts aufzuräumen");
    return true;
}
