#include "runs/RunRecord.h"

#include "platform/ComputerName.h"
#include "platform/FileLocks.h"
#include "platform/ProcessId.h"
#include "platform/RunLockFile.h"
#include "platform/ServerTools.h"
#include "platform/TextRules.h"
#include "runs/DatabaseRunLock.h"
#include "runs/MaintenanceContext.h"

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
    if (!isLocalKey(file))
        return;
    const long self = platform::CurrentProcessId();
    const std::optional<int> state = ShutdownStateOfFile(file);
    lock.WriteRecord("prozess=" + std::to_string(self) + "\n"
                     + "rechner=" + RunFileValue(platform::LocalComputerName()) + "\n"
                     + "programm=" + RunFileValue(programOf(self)) + "\n"
                     + "befehl=" + RunFileValue(commandLineOf(self)) + "\n"
                     + "datenbank=" + RunFileValue(database) + "\n" + "datei=" + RunFileValue(file)
                     + "\n" + "kennung=" + platform::FileIdentityOf(file) + "\n"
                     + "abschaltung=" + (state ? std::to_string(*state) : std::string()) + "\n"
                     + "temp=" + RunFileValue(context.State().tempFolder) + "\n");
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
        || !isLocalKey(file) || file != RunKeyOf(database)) {
        if (file == RunKeyOf(database))
            platform::RemoveRunFile(lock.RecordPath());
        return false;
    }
    const std::string current = platform::FileIdentityOf(file);
    const bool exchanged = !current.empty() && current != fields["kennung"];

    // The leftovers of that process that belong to this database.
    const fs::path path(file);
    const std::string name = path.filename().string();
    const std::string stem = path.stem().string();
    const std::string side = name + ".wiederherstellung-" + process + "-";
    const std::string unfinished = ".unfertig-" + process + "-";
    std::vector<std::string> removed;
    std::vector<std::string> kept;
    if (exchanged)
        keepReplaced(path.parent_path(), side, name + ".ersetzt-" + process, kept);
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

    // Back to the state the run found, or online once the restored database is in place.
    std::optional<int> target;
    if (exchanged)
        target = 0;
    else if (!fields["abschaltung"].empty())
        target = fields["abschaltung"].front() - '0';
    std::optional<int> now = ShutdownStateOfFile(file);
    std::string failure;
    if (target && now && *target != *now && *target >= 0 && *target <= 3) {
        const MaintenanceState &state = context.State();
        const std::string reached
            = platform::FileLockedByOtherProcess(file) ? "localhost:" + file : file;
        context.RunTool(gfixProgram(state.toolsFolder) + " " + switchesFor(*now, *target)
                        + " -user " + state.adminUser + " -password " + state.adminPassword + " \""
                        + reached + "\"");
        now = ShutdownStateOfFile(file);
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
    line += ") an der Datenbank " + database;
    if (exchanged)
        line += "; die wiederhergestellte Datenbank war schon an ihrer Stelle";
    if (!kept.empty())
        line += "; die ersetzte Datenbank bleibt als " + joined(kept, ", ")
                + " erhalten und darf gelöscht werden, wenn die wiederhergestellte stimmt";
    line += removed.empty() ? "; keine Dateien zu entfernen"
                            : "; entfernt: " + joined(removed, ", ");
    if (now)
        line += std::string("; die Datenbank ist ") + stateText(*now);
    if (!failure.empty())
        line += std::string(", nicht ") + stateText(*target) + " wie vorgefunden (gfix: " + failure
                + "); der nächste Lauf versucht es wieder";
    else if (target && now)
        line += exchanged ? "" : " wie vorgefunden";
    context.Messages().Add(line);
    if (mended)
        platform::RemoveRunFile(lock.RecordPath());
    return true;
}

bool DoCleanUp(MaintenanceContext &context, const std::string &database, const OperationTexts &)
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
