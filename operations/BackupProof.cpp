#include "operations/BackupProof.h"

#include "operations/BackupStructure.h"
#include "operations/DatabaseNames.h"
#include "operations/ToolCommands.h"
#include "platform/FileReplace.h"
#include "platform/TextRules.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace {

const char *const kNotThroughService = "über den Dienst wird aus ihr nicht wiederhergestellt";
const char *const kNotRestored = "aus ihr wird nicht wiederhergestellt";

void refuse(MaintenanceState &state, const std::string &line)
{
    state.outputLines.assign(1, line);
}

// The line for a backup that is not to be restored from at all, or nothing when it may be.
std::optional<std::string> refusalOf(const std::string &backupName, const std::string &path,
                                     const BackupStructureCheck &check, const char *tail)
{
    switch (check.result) {
    case BackupCompleteness::eComplete:
    case BackupCompleteness::eUnknownStructure:
        return std::nullopt;
    case BackupCompleteness::eCut:
        return "Die Sicherung " + backupName + " ist unvollständig (endet nach "
               + std::to_string(check.bytes) + " Bytes ohne Abschlusssatz); " + tail;
    case BackupCompleteness::eNotABackup:
        return "Die Datei " + backupName + " ist keine Sicherung von gbak; " + tail;
    case BackupCompleteness::eUnreadable:
        break;
    }
    std::error_code failure;
    if (std::filesystem::symlink_status(path, failure).type()
        == std::filesystem::file_type::not_found)
        return "Die Sicherung " + backupName + " gibt es nicht; es wird nichts wiederhergestellt";
    return "Die Sicherung " + backupName + " kann nicht gelesen werden (" + check.detail + "); "
           + tail;
}

// Names of the record: the server part as written, in lower case, then the path as it is.
std::string recordKey(const std::string &backupName)
{
    const std::string prefix = GetServerPrefix(backupName);
    return platform::AsciiLowerText(prefix) + backupName.substr(prefix.size());
}

std::map<std::string, std::uint64_t> readRecordFile(const std::string &path)
{
    std::map<std::string, std::uint64_t> record;
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    for (const std::string &line : platform::SplitLines(bytes)) {
        const std::vector<std::string> fields = platform::SplitFields(line, '\t');
        std::uint64_t size = 0;
        if (fields.size() != 2 || fields[0].empty())
            continue;
        const auto [end, failure]
            = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), size);
        if (failure == std::errc() && end == fields[1].data() + fields[1].size())
            record[fields[0]] = size;
    }
    return record;
}

// Writes the record file with the name's entry set to `bytes`, or removed where there are none; the
// file is read anew, so that entries of other processes meanwhile are kept. False with the reason
// when it cannot be written.
bool storeRecord(const std::string &file, const std::string &key,
                 std::optional<std::uint64_t> bytes, std::string &error)
{
    std::map<std::string, std::uint64_t> record = readRecordFile(file);
    if (bytes)
        record[key] = *bytes;
    else
        record.erase(key);
    std::ostringstream text;
    for (const auto &[name, size] : record)
        text << name << '\t' << size << '\n';
    return platform::ReplaceFileContents(file, text.str(), error);
}

} // namespace

std::optional<std::string> BackupPathHere(const std::string &backupName)
{
    const std::string prefix = GetServerPrefix(backupName);
    if (!ServerIsThisMachine(backupName))
        return std::nullopt;
    return backupName.substr(prefix.size());
}

RestoreRoute ProveBackupForService(MaintenanceState &state, const std::string &backupName)
{
    const std::optional<std::string> path = BackupPathHere(backupName);
    if (!path) {
        if (RecordedServiceBackup(state, backupName))
            return RestoreRoute::eService;
        refuse(state, "Die Sicherung " + backupName
                          + " liegt auf einem anderen Server und ist nicht als vollständig "
                            "verzeichnet; "
                          + kNotThroughService
                          + " (wie sie sich auf dem Server prüfen lässt, steht im README)");
        return RestoreRoute::eRefused;
    }
    const BackupStructureCheck check = CheckBackupStructure(*path);
    if (const auto refusal = refusalOf(backupName, *path, check, kNotThroughService)) {
        refuse(state, *refusal);
        return RestoreRoute::eRefused;
    }
    return check.result == BackupCompleteness::eComplete ? RestoreRoute::eService
                                                         : RestoreRoute::eGbakTool;
}

bool ProveBackupForGbak(MaintenanceState &state, const std::string &backupFile)
{
    const BackupStructureCheck check = CheckBackupStructure(backupFile);
    if (const auto refusal = refusalOf(backupFile, backupFile, check, kNotRestored)) {
        refuse(state, *refusal);
        return false;
    }
    return true;
}

bool RunGbakRestore(MaintenanceContext &context, const std::string &target,
                    const std::string &backupFile,
                    const std::function<std::string(const std::string &backup)> &commandLine)
{
    MaintenanceState &state = context.State();
    std::string backup = backupFile;
    if (GbakUsesService(target, backupFile, state.isVersion7)) {
        switch (ProveBackupForService(state, backupFile)) {
        case RestoreRoute::eRefused:
            return false;
        case RestoreRoute::eGbakTool:
            backup = *BackupPathHere(backupFile);
            break;
        case RestoreRoute::eService:
            break;
        }
    }
    context.RunTool(commandLine(backup));
    return ToolPrintedNothing(context) && ToolEndedWithoutError(context);
}

void RecordServiceBackup(MaintenanceState &state, const std::string &backupName,
                         std::uint64_t bytes)
{
    const std::string key = recordKey(backupName);
    state.serviceBackups[key] = bytes;
    std::string ignored;
    // What the file holds is not kept twice; what it could not take counts in this process only.
    if (!state.serviceBackupRecordFile.empty()
        && storeRecord(state.serviceBackupRecordFile, key, bytes, ignored))
        state.serviceBackups.erase(key);
}

bool ForgetServiceBackup(MaintenanceState &state, const std::string &backupName, std::string &error)
{
    const std::string key = recordKey(backupName);
    state.serviceBackups.erase(key);
    if (state.serviceBackupRecordFile.empty()
        || readRecordFile(state.serviceBackupRecordFile).count(key) == 0)
        return true;
    return storeRecord(state.serviceBackupRecordFile, key, std::nullopt, error);
}

std::optional<std::uint64_t> RecordedServiceBackup(const MaintenanceState &state,
                                                   const std::string &backupName)
{
    // The file is read anew: another process may have started a backup over the name meanwhile.
    const std::string key = recordKey(backupName);
    if (!state.serviceBackupRecordFile.empty()) {
        const auto record = readRecordFile(state.serviceBackupRecordFile);
        if (const auto stored = record.find(key); stored != record.end())
            return stored->second;
    }
    if (const auto here = state.serviceBackups.find(key); here != state.serviceBackups.end())
        return here->second;
    return std::nullopt;
}

std::uint64_t ServiceBackupBytes(const std::vector<std::string> &lines)
{
    const std::string closing = "closing file, committing, and finishing.";
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::size_t at = platform::AsciiLowerText(*line).find(closing);
        if (at == std::string::npos)
            continue;
        const std::string rest = platform::Trimmed(line->substr(at + closing.size()));
        std::uint64_t bytes = 0;
        std::from_chars(rest.data(), rest.data() + rest.size(), bytes);
        return bytes;
    }
    return 0;
}
