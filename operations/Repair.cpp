#include "operations/Repair.h"

#include "operations/BackupProof.h"
#include "operations/BackupSideFile.h"
#include "operations/DatabaseFileCheck.h"
#include "operations/DatabaseInUse.h"
#include "operations/DatabaseNames.h"
#include "operations/FailedRestore.h"
#include "operations/FailureGuidance.h"
#include "operations/LocalServer.h"
#include "operations/ReplacementStart.h"
#include "operations/RestoreShutdown.h"
#include "operations/SideRestore.h"
#include "operations/ToolCommands.h"
#include "platform/LocalClock.h"
#include "platform/TextRules.h"
#include "runs/RunFileTag.h"
#include "runs/ToolRunner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr size_t kLinesShownAfterFailedBackups = 10;

std::string upperHex(long long number)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llX", number);
    return digits;
}

std::string twoDigits(int number)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", number % 100);
    return digits;
}

// A text of digits read as a decimal number; anything else counts as 0.
long long decimalOf(const std::string &digits)
{
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) {
            return std::isdigit(c);
        }))
        return 0;
    return std::stoll(digits);
}

std::string credentials(const MaintenanceState &state)
{
    return " -User " + state.adminUser + " -Password " + state.adminPassword;
}

// The mend step's answer is accepted when it is empty or starts with its summary.
bool mendOutputOk(const MaintenanceContext &context)
{
    const auto &lines = context.State().outputLines;
    return lines.empty() || platform::AsciiLowerText(lines.front().substr(0, 7)) == "summary";
}

void keepLastLines(std::vector<std::string> &lines, size_t count)
{
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
}

} // namespace

std::string RepairStamp(const platform::DateTime &now)
{
    const std::string date
        = twoDigits(now.year) + std::to_string(now.month) + std::to_string(now.day);
    char time[16];
    std::snprintf(time, sizeof time, "%d%02d%02d%03d", now.hour, now.minute, now.second,
                  now.millisecond);
    return "_" + upperHex(decimalOf(date)) + upperHex(decimalOf(time));
}

std::string RepairBackupFile(const MaintenanceState &state, const std::string &database,
                             const std::string &stamp, const std::string &runTag)
{
    if (state.isVersion7)
        return ReplaceExtension(database, stamp + ".Bak");
    return state.tempFolder
           + ReplaceExtension(FileNamePart(database), stamp + "." + runTag + ".Bak");
}

bool BackupOutputOk(MaintenanceContext &context)
{
    auto &lines = context.State().outputLines;
    while (!lines.empty() && platform::Trimmed(lines.back()).empty())
        lines.pop_back();
    if (lines.empty())
        return false;
    // A backup that was killed, never started or ended with a non-zero code wrote no usable file,
    // whatever its last line says.
    const std::string &last = lines.back();
    return platform::AsciiLowerText(last).find("errors") == std::string::npos
           && !ToolRunner::IsRunnerLine(last) && ToolEndedWithoutError(context);
}

bool DoRepair(MaintenanceContext &context, const std::string &database)
{
    return DoRepairAt(context, database, platform::LocalNow());
}

bool DoRepairAt(MaintenanceContext &context, const std::string &database,
                const platform::DateTime &now)
{
    const MaintenanceState &state = context.State();
    const std::string stamp = RepairStamp(now);
    std::optional<SideRestore> restore;
    const auto start = StartReplacement(
        context, database, "Reparatur",
        [&] { return RepairBackupFile(state, database, stamp, NewRunFileTag()); }, restore);
    if (!start)
        return false;
    const std::string &backupFile = start->backupFile;
    // A stopped run leaves the database in the mode it found it in.
    const std::string &modeBefore = start->modeBefore;
    MessagesList &messages = context.Messages();
    // Whatever the disconnect says, the repair goes on.
    const bool disconnected = DisconnectDone(context);
    context.SetDatabaseState(disconnected ? kDatabaseDisconnected : kDatabaseUnchanged);
    bool backupWritten = false;
    // The rescue backup is the way back to the data: once written it is named at the end.
    const auto nameBackup = [&] {
        if (backupWritten)
            messages.Add(kRescueBackupKept + backupFile);
    };
    // Shows the failed step's output; a database that was disconnected stays so, and says it; a
    // stopped run brings it back to the mode it found.
    const auto stop = [&] {
        ExplainToolFailure(context, database, kRepairStep);
        if (!BringBackAfterStop(context, database, modeBefore, disconnected) && disconnected)
            messages.Add(kStaysDisconnected);
        nameBackup();
        return false;
    };

    // A specialist may still get something out of the damaged file.
    restore->KeepReplacedWithSuffix(".beschaedigt" + stamp);
    messages.Add("Die Datenbank wird für die Sicherung vorbereited");
    RunToolOnDatabase(context, database, [&state](const std::string &name) {
        return GfixProgram(state) + " -m -i -user " + state.adminUser + " -password "
               + state.adminPassword + " \"" + name + "\"";
    });
    if (!mendOutputOk(context))
        return stop();

    messages.Add("Es wird versucht, eine Sicherung zu erstellt");
    BackupSideFile side(backupFile);
    const bool serverWrites = LocalServerWritesBackup(state, database, backupFile);
    if (!StartWriting(context, side, serverWrites)) {
        if (disconnected)
            messages.Add(kStaysDisconnected);
        return false;
    }
    const auto backupLine = [&](const char *switches) {
        return [&state, &side, switches](const std::string &name) {
            return GbakProgram(state) + switches + credentials(state) + " "
                   + GbakFilesOnRoute(name, side.WriteName(), true, state.isVersion7);
        };
    };
    RunToolOnDatabase(context, database, backupLine(" -b -g -z -v"));
    if (!BackupOutputOk(context)) {
        // The second try writes a new file, and ignores checksums (-ig; -i would mean -INACTIVE,
        // a restore switch).
        side.Discard();
        side.PrepareForWriter(serverWrites);
        RunToolOnDatabase(context, database, backupLine(" -b -g -ig -v"));
        if (!BackupOutputOk(context)) {
            keepLastLines(context.State().outputLines, kLinesShownAfterFailedBackups);
            return stop();
        }
    }
    if (!PutBackupInPlace(context, side)) {
        if (disconnected)
            messages.Add(kStaysDisconnected);
        return false;
    }
    backupWritten = true;
    messages.Add(kRescueBackupWritten + backupFile);

    if (!disconnected) {
        // Never put a file in place under a database that others may still hold open.
        messages.Add("Die Datenbank " + database
                     + " konnte nicht getrennt werden und wird daher nicht ersetzt; die Sicherung "
                       "liegt in "
                     + backupFile + ".");
        return false;
    }
    // Nobody may commit into the damaged database from here on: it is about to be replaced.
    if (!ShutDownFullForRestore(context, database)) {
        if (!BringBackAfterStop(context, database, modeBefore, true))
            messages.Add(ShutDownFailedLastLine(context));
        nameBackup();
        return false;
    }
    messages.Add("Die Datenbank wird neu erstellt");
    const SideRestore::Result result = restore->Run([&](const std::string &target) {
        return RunGbakRestore(context, target, backupFile, [&](const std::string &backup) {
            return GbakProgram(state) + " -rep" + credentials(state) + " "
                   + GbakFilesOnRoute(target, backup, false, state.isVersion7);
        });
    });
    // A failed restore's report says where the rescue backup lies then.
    if (result != SideRestore::Result::Replaced) {
        const bool unchanged = result == SideRestore::Result::OriginalUnchanged;
        const bool broughtBack
            = unchanged && BringBackAfterStop(context, database, modeBefore, true).value_or(false);
        return ReportFailedRestore(context, database, backupFile, unchanged, broughtBack);
    }
    messages.Add("Die Reparatur wurde erfolgreich abgeschlossen");
    nameBackup();
    return true;
}
