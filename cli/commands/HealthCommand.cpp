/*
 * Reads the health of the named databases, prints it as a table and turns the worst level found
 * into the exit status. Settings, list and login are checked first, and a problem there ends with
 * status 2 before anything is printed. The history and metrics files come after the table, and
 * each can only worsen a status of 0. Unlike the maintenance commands it does not use the run
 * driver, so it keeps no tally.
 */
#include "cli/commands/HealthCommand.h"

#include "cli/HealthTable.h"
#include "cli/ToolSession.h"
#include "cli/WartungTool.h"
#include "health/HealthCheck.h"
#include "health/HealthHistory.h"
#include "health/HealthVerdict.h"
#include "platform/PublishedFile.h"
#include "platform/TextRules.h"
#include "settings/SettingsSession.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <ostream>

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "zustand";
}

std::string takeArguments(CommandLine &line, const std::vector<std::string> &arguments)
{
    // An absent option does not equal 0u, so only a zero that was really typed is refused here and
    // the thresholds from the settings stay in use otherwise.
    if (line.gapThreshold == 0u)
        return "Der Wert von --abstand muss eine ganze Zahl über 0 sein";
    if (line.ageThreshold == 0u)
        return "Der Wert von --alter muss eine ganze Zahl über 0 sein (Minuten)";
    return TakeDatabaseArguments(line, arguments);
}

// Files the monitoring reads: they hold no secret.
constexpr unsigned kPublicFileMode = 0644;

int run(WartungTool &tool, const CommandLine &commandLine)
{
    std::ostream &out = tool.Out();
    std::ostream &err = tool.Err();
    ToolSession session(out, err, tool.ProgressIsTerminal(), commandLine.confirmed);
    if (!session.ReadSettings())
        return WartungTool::kUsageOrSettings;
    HealthThresholds thresholds;
    // The thresholds are read while a settings session of their own is open, after the tool
    // session has read its settings. An exception on the way becomes a message and status 2
    // instead of leaving the command.
    try {
        SettingsSession settings;
        if (!settings.IsOpen())
            return WartungTool::kUsageOrSettings;
        thresholds = ReadHealthThresholds();
        settings.Close();
    } catch (const std::exception &failure) {
        err << failure.what() << '\n';
        return WartungTool::kUsageOrSettings;
    }
    // The command line wins over the settings, each threshold for itself: with only --abstand
    // given, the age limit still comes from the settings.
    thresholds.gap = commandLine.gapThreshold.value_or(thresholds.gap);
    if (commandLine.ageThreshold)
        thresholds.ageMinutes = static_cast<std::int64_t>(*commandLine.ageThreshold);

    // A single database argument is treated as a list of one line here, so there is one path for
    // all cases.
    std::string listText;
    if (!tool.ReadDatabaseList(commandLine, listText))
        return WartungTool::kUsageOrSettings;
    const MaintenanceState &state = session.Context().State();
    std::vector<std::string> names;
    // Blank lines are dropped and the blanks around a name removed: the lines "  A ", "" and "B"
    // give the two names A and B. A name listed twice stays twice.
    for (const std::string &line : platform::SplitLines(listText))
        if (const std::string name = platform::Trimmed(line); !name.empty())
            names.push_back(name);
    // As before a run: a login the local server refuses is a settings error, said once.
    if (const auto refusal = HealthLoginRefusal(state.adminUser, state.adminPassword, names);
        !refusal.empty()) {
        for (const std::string &line : refusal)
            err << "wartung: " << line << '\n';
        return WartungTool::kUsageOrSettings;
    }
    const std::vector<DatabaseHealth> databases
        = ReadDatabasesHealth(state.adminUser, state.adminPassword, names, thresholds);
    // Without this test an empty result would leave worst at eOk below, and a call that looked at
    // nothing would end with status 0.
    if (databases.empty()) {
        err << "wartung: Es muss mindestens eine Datenbank angegeben werden\n";
        return WartungTool::kUsageOrSettings;
    }
    out << FormatHealthTable(databases, commandLine.tabSeparated);
    // Flushed now so that the table is out before any warning about the files follows on the other
    // stream.
    out.flush();
    HealthLevel worst = HealthLevel::eOk;
    // Relies on the order of the HealthLevel values: the maximum is the worst only while eOk is
    // the lowest and eError the highest.
    for (const DatabaseHealth &health : databases)
        worst = std::max(worst, health.level);
    // A database with a warning beside a healthy one gives 3; add one that could not be read and
    // the result is 1, since eError outranks the warning.
    int status = worst == HealthLevel::eError ? WartungTool::kFailures
                 : worst == HealthLevel::eOk  ? WartungTool::kSuccess
                                              : WartungTool::kHealthWarnings;
    // Neither file fails the look itself: a file that cannot be written is a warning, and only a
    // call that otherwise succeeded ends with status 1 for it.
    std::string error;
    // Nothing is opened unless --verlauf was given. The time is taken once for the call, so all
    // lines appended together carry the same stamp.
    if (commandLine.historyFile
        && !platform::AppendToFile(
            *commandLine.historyFile,
            HealthHistoryLines(databases, UtcTimeStampOf(std::time(nullptr))), kPublicFileMode,
            error)) {
        err << "wartung: Warnung: Der Verlauf " << *commandLine.historyFile
            << " konnte nicht geschrieben werden: " << error << '\n';
        // A status of 3 stays 3, so a failed history file does not hide a health warning from the
        // caller.
        status = status == WartungTool::kSuccess ? WartungTool::kFailures : status;
    }
    // Tried even when the history could not be written, and given the status as it stands by then,
    // so two failed files still end in 1.
    status = tool.WriteMetrics(commandLine.metricsFile, HealthMetrics(databases), status);
    return status;
}

} // namespace

const WartungCommand &HealthCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::Health,
        .names = isWord,
        .options = {"--tsv", "--abstand", "--alter", "--liste", "--verlauf", "--metriken"},
        .runsOnDatabases = false,
        .catchesStopSignals = false,
        .usage
        = "  zustand [--tsv] [--abstand N] [--alter MINUTEN] [--metriken DATEI]\n"
          "          [--verlauf DATEI] DATENBANK... | --liste DATEI\n"
          "                      Zustand der Datenbank(en): Transaktionszähler, Abstand,\n"
          "                      Sweep, Forced Writes, Abschaltung, älteste Transaktion;\n"
          "                      Rückgabewert 3 bei Warnung oder Kritisch, 1 wenn eine\n"
          "                      Datenbank nicht gelesen werden konnte; --metriken schreibt\n"
          "                      die Zahlen für Prometheus, --verlauf hängt je Datenbank\n"
          "                      eine Zeile mit Zeitstempel an\n",
        .takeArguments = takeArguments,
        .run = run,
    };
    return command;
}
