/*
 * Makes one stamped backup of a database, optionally proves it, and then thins out the older ones.
 * DoStampedBackup drives the order: it builds the name from base and stamp, runs gbak, restores
 * and validates a scratch copy when asked, and rotates only once those steps have succeeded. The
 * name is the only record of a backup's age, so the functions that write stamps and the one that
 * recognises them must agree to the character. Tool results pass through the context's state,
 * where an empty output list means success, so each result must be read before the next tool runs.
 */
#include "operations/StampedBackup.h"
#include "platform/ProcessId.h"
#include "platform/TextRules.h"

#include "operations/BackupOrigin.h"
#include "operations/BackupRestore.h"
#include "operations/DatabaseNames.h"
#include "operations/ToolCommands.h"
#include "runs/RunRecord.h"
#include "server/BackupServiceRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Used both to write names and to recognise them: with another value here, backups already on disk
// would no longer match and would never be rotated.
const char *const kBackupExtension = ".Bak";
const char *const kFailedMark = "_FEHLERHAFT";
// How many of a failed tool's last lines the report shows.
constexpr std::size_t kLastLines = 10;

// The caller must make sure that from + count lies within the text; IsStampedBackupOf does so by
// comparing the length first.
bool isDigits(const std::string &text, std::size_t from, std::size_t count)
{
    return std::all_of(text.begin() + static_cast<long>(from),
                       text.begin() + static_cast<long>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Reports which step failed and the tool's last lines.
void reportFailedStep(MaintenanceContext &context, const std::string &step)
{
    const std::vector<std::string> &lines = context.State().outputLines;
    context.Messages().Add("Fehlgeschlagener Schritt: " + step);
    const std::size_t first = lines.size() > kLastLines ? lines.size() - kLastLines : 0;
    // The heading appears only when earlier lines were left out.
    if (first > 0)
        context.Messages().Add("Letzte Zeilen der Ausgabe:");
    for (std::size_t i = first; i < lines.size(); ++i)
        context.Messages().Add(lines[i]);
}

// Three outcomes, because the caller treats them differently: Failed gets the backup renamed,
// while Stopped leaves it under its name; both prevent the rotation.
enum class Proof {
    Proven,
    Failed,
    Stopped, // a cancel or a signal to end stopped it: it proves nothing either way
};

// True when a cancel stopped the last tool, or kept it from starting.
bool stoppedByCancel(const MaintenanceContext &context)
{
    // A cancel that arrives after the tool has finished silently with exit code 0 does not count
    // as a stop, since the tool's result is complete.
    return context.CancelRequested()
           && !(ToolPrintedNothing(context) && ToolEndedWithoutError(context));
}

// Restores the backup into a scratch database in the private folder and validates it with gfix,
// on this machine's engine; the scratch database is deleted afterwards in any case. Its name holds
// the process number, so that two runs proving backups of one file name never share it.
Proof proveBackup(MaintenanceContext &context, const std::string &backupFile,
                  const std::string &scratchFolder)
{
    MaintenanceState &state = context.State();
    // The folder must end with its separator, as the name is appended directly. In process 4711,
    // kunde_20240131-235959.Bak gives probe-4711-kunde_20240131-235959.fdb.
    const std::string scratch = scratchFolder + "probe-"
                                + std::to_string(platform::CurrentProcessId()) + "-"
                                + ReplaceExtension(FileNamePart(backupFile), ".fdb");
    if (RefuseQuotedName(context, scratch))
        return Proof::Failed;
    context.Messages().Add("Probe-Wiederherstellung von " + backupFile + " => " + scratch);
    NoteRunFile(state, scratch);
    std::error_code ignored;
    // A leftover file of the same name would satisfy the existence check after the restore even if
    // gbak created nothing. That there is usually nothing to remove is no error.
    fs::remove(scratch, ignored);
    // The restore is judged by whether this list stays empty, so it must not start with lines from
    // the backup step.
    state.outputLines.clear();
    // Without -se: the scratch database lies in this user's private folder, which the server may
    // not enter.
    context.RunTool(GbakProgram(state) + " -rep -User " + state.adminUser + " -Password "
                    + state.adminPassword + " "
                    + BuildGbakFiles(scratch, backupFile, false, false));
    bool stopped = stoppedByCancel(context);
    // Silence alone is not enough: the scratch file must exist too, or a gbak that wrote nothing
    // and said nothing would pass as proof.
    bool proven = !stopped && ToolPrintedNothing(context) && fs::exists(scratch, ignored);
    if (stopped) {
        AppendToolOutput(context);
    } else if (!proven) {
        // Gives the report a reason to show when gbak was silent but left no database.
        if (state.outputLines.empty())
            state.outputLines.push_back("gbak hat keine Datenbank angelegt");
        reportFailedStep(context, "Probe-Wiederherstellung der Sicherung");
    } else {
        context.Messages().Add("Prüfe die wiederhergestellte Datenbank");
        // Reached only after a silent restore, so the output list is still empty and what appears
        // in it comes from gfix. With -No_Update gfix reports damage without repairing it, so the
        // result describes the database as restored.
        context.RunTool(GfixCommandLine(state, "-Validate -full -No_Update", scratch));
        stopped = stoppedByCancel(context);
        proven = !stopped && ToolPrintedNothing(context);
        if (stopped)
            AppendToolOutput(context);
        else if (!proven)
            reportFailedStep(context, "Prüfung der wiederhergestellten Datenbank mit gfix");
    }
    // Comes before the messages, since the one for a stopped run checks whether the file is really
    // gone.
    fs::remove(scratch, ignored);
    if (stopped) {
        context.Messages().Add(
            "Die Probe-Wiederherstellung wurde abgebrochen; die Sicherung " + backupFile
            + " bleibt unverändert, ist aber nicht geprüft, und ältere Sicherungen bleiben "
              "erhalten. Die Probedatenbank "
            + scratch
            + (fs::exists(scratch, ignored) ? " konnte nicht gelöscht werden." : " ist gelöscht."));
        return Proof::Stopped;
    }
    if (proven)
        context.Messages().Add("Die Sicherung wurde probeweise wiederhergestellt und geprüft");
    return proven ? Proof::Proven : Proof::Failed;
}

// Keeps a failed backup under its marked name, outside the pattern of the ones that count.
void markFailed(MaintenanceContext &context, std::string &backupFile)
{
    // The backup's name is passed by reference and changes only after a successful rename, so that
    // the caller's closing report names the file that exists. When gbak left no file there is
    // nothing to keep, and the report then says so.
    std::error_code error;
    if (!fs::exists(backupFile, error))
        return;
    const std::string failed = FailedBackupFileName(backupFile);
    fs::rename(backupFile, failed, error);
    if (error) {
        context.Messages().Add("Die fehlerhafte Sicherung " + backupFile
                               + " konnte nicht umbenannt werden: " + error.message());
        return;
    }
    context.Messages().Add("Die fehlerhafte Sicherung bleibt als " + failed
                           + " erhalten und zählt nicht mit; ältere Sicherungen bleiben erhalten");
    backupFile = failed;
}

// The start is taken when DoStampedBackup begins, so the duration covers the proof and the
// rotation as well as the backup. The steady clock keeps it right when the system time is changed
// meanwhile.
void reportFile(MaintenanceContext &context, const std::string &backupFile,
                std::chrono::steady_clock::time_point start)
{
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code error;
    const auto size = fs::file_size(backupFile, error);
    context.Messages().Add("Sicherungsdatei " + backupFile + ": "
                           + (error ? std::string("nicht vorhanden") : SizeText(size)) + ", Dauer "
                           + DurationText(seconds));
}

} // namespace

// Zero padding gives a fixed 15 characters for four-digit years, so that sorting the text sorts by
// time: 5 January 2024, 7:03:09 becomes 20240105-070309.
std::string BackupStamp(const platform::DateTime &moment)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", moment.year, moment.month,
                  moment.day, moment.hour, moment.minute, moment.second);
    return stamp;
}

// The target folder must end with its separator. Without mirrored folders, two databases called
// kunde.fdb in different folders get the same base; StampedBackupNames catches this within a run.
std::string StampedBackupBase(const std::string &database, const BackupTarget &target)
{
    const std::string name
        = target.mirrorFolders ? StripServerAndDrive(database) : FileNamePart(database);
    return ReplaceExtension(target.folder + name, "");
}

std::string StampedBackupFileName(const std::string &base, const std::string &stamp)
{
    return base + "_" + stamp + kBackupExtension;
}

// The exact length is checked first, which keeps the later indexes in range. For "kunde" it is 5 +
// 1 + 15 + 4 = 25, with the stamp at 6, its dash at 14 and the extension at 21. Digits are not
// checked to be a real date, and case matters throughout.
bool IsStampedBackupOf(const std::string &fileName, const std::string &baseName)
{
    const std::string extension = kBackupExtension;
    const std::size_t stampSize = 15; // JJJJMMTT-hhmmss
    if (fileName.size() != baseName.size() + 1 + stampSize + extension.size())
        return false;
    const std::size_t stamp = baseName.size() + 1;
    return fileName.compare(0, baseName.size(), baseName) == 0 && fileName[stamp - 1] == '_'
           && isDigits(fileName, stamp, 8) && fileName[stamp + 8] == '-'
           && isDigits(fileName, stamp + 9, 6)
           && fileName.compare(stamp + stampSize, extension.size(), extension) == 0;
}

// kunde_20240131-235959.Bak becomes kunde_20240131-235959_FEHLERHAFT.Bak, which is 11 characters
// too long for IsStampedBackupOf and so is neither counted nor deleted by the rotation.
std::string FailedBackupFileName(const std::string &backupFile)
{
    return ReplaceExtension(backupFile, "") + kFailedMark + kBackupExtension;
}

std::vector<std::string> RemoveOlderBackups(const std::string &base, const std::string &newFile,
                                            int keep, const std::string &database,
                                            std::vector<std::string> &failures)
{
    const std::string folder = FolderPart(base);
    const std::string baseName = FileNamePart(base);
    std::vector<std::string> others; // file names, sorted by stamp below
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code typeError;
        // The name tests come first so that only matching files have their header examined.
        // symlink_status does not follow links, so a link to a backup is not taken for a regular
        // file.
        if (IsStampedBackupOf(name, baseName) && name != FileNamePart(newFile)
            && entry->symlink_status(typeError).type() == fs::file_type::regular
            && BackupIsOf(folder + name, database))
            others.push_back(name);
    }
    // Deletion goes on with the names read so far. That removes nothing too early, since a file is
    // deleted only when enough newer ones were seen.
    if (error)
        failures.push_back("Der Ordner " + folder
                           + " konnte nicht gelesen werden: " + error.message());
    // Equal bases: the names sort as their stamps do.
    std::sort(others.begin(), others.end(), std::greater<>());
    std::vector<std::string> removed;
    // The new file takes one of the places. With keep 3 and five others, the two newest stay and
    // indexes 2 to 4 are deleted. The lower bound of 0 stops a negative number from turning into a
    // huge unsigned one.
    const std::size_t kept = static_cast<std::size_t>(std::max(keep - 1, 0));
    for (std::size_t i = kept; i < others.size(); ++i) {
        const std::string path = folder + others[i];
        std::error_code removeError;
        if (fs::remove(path, removeError))
            removed.push_back(path);
        else
            failures.push_back("Die alte Sicherung " + path
                               + " konnte nicht gelöscht werden: " + removeError.message());
    }
    return removed;
}

std::string SizeText(std::uint64_t bytes)
{
    const char *units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " Bytes";
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Stops at the last unit, so larger sizes simply show a bigger number of TiB.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    std::string result = text;
    std::replace(result.begin(), result.end(), '.', ',');
    return result;
}

std::string DurationText(double seconds)
{
    if (seconds < 60) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        std::string result = text;
        std::replace(result.begin(), result.end(), '.', ',');
        return result;
    }
    // Rounds before splitting, so the seconds never read 60: 179.6 becomes 180 and shows as "3 min
    // 0 s".
    const long whole = static_cast<long>(seconds + 0.5);
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

bool DoStampedBackup(MaintenanceContext &context, const std::string &database,
                     const StampedBackupOptions &options, const platform::DateTime &moment)
{
    const auto start = std::chrono::steady_clock::now();
    if (context.State().isVersion7 && !ServerIsThisMachine(database)) {
        context.Messages().Add("Mit isVersion7 schreibt der Server von " + database
                               + " die Sicherung selbst, in seine eigenen Ordner; der Ordner "
                               + options.target.folder
                               + " ist von hier aus nicht der des Servers. Sicherungen mit "
                                 "--behalten gehen hier nur für Datenbanken dieses Rechners "
                                 "oder ohne isVersion7.");
        return false;
    }
    const std::string stamp = BackupStamp(moment);
    const std::string base = StampedBackupBase(database, options.target);
    std::string backupFile = StampedBackupFileName(base, stamp);
    std::error_code error;
    // Two backups of one base within the same second would get the same name; the check comes
    // before gbak runs, so the existing file stays untouched.
    if (fs::exists(backupFile, error)) {
        context.Messages().Add("Die Sicherungsdatei " + backupFile
                               + " besteht bereits; sie wird nicht überschrieben");
        return false;
    }

    bool succeeded = BackupIntoFile(context, database, backupFile);
    if (!succeeded) {
        context.Messages().Add("Fehlgeschlagener Schritt: Sicherung mit gbak");
        if (context.State().isVersion7 && !GetServerPrefix(database).empty())
            context.Messages().Add(
                "Der Server schreibt die Sicherung selbst: er muss in den Ordner "
                + FolderPart(backupFile) + " schreiben dürfen");
    } else if (!fs::exists(backupFile, error)) {
        succeeded = false;
        context.Messages().Add("Fehlgeschlagener Schritt: Sicherung; die Datei " + backupFile
                               + " ist nicht entstanden (schreibt der Server in einen anderen "
                                 "Ordner als diesen?)");
    } else if (options.test) {
        const Proof proof = proveBackup(context, backupFile, options.scratchFolder);
        if (proof == Proof::Stopped) {
            // Neither proven nor faulty: the backup stays under its name, nothing rotates.
            reportFile(context, backupFile, start);
            return false;
        }
        succeeded = proof == Proof::Proven;
    }

    if (!succeeded) {
        // Must precede the report, as it may change the name in backupFile.
        markFailed(context, backupFile);
        reportFile(context, backupFile, start);
        return false;
    }
    std::vector<std::string> failures;
    for (const std::string &removed :
         RemoveOlderBackups(base, backupFile, options.keep, database, failures))
        context.Messages().Add("Ältere Sicherung gelöscht: " + removed);
    for (const std::string &failure : failures)
        context.Messages().Add(failure);
    reportFile(context, backupFile, start);
    // The new backup is good at this point, but an older one that could not be deleted, or a
    // folder that could not be read, still makes the result false.
    return failures.empty();
}
