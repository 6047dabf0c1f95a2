/*
 * Summarizes the server's log as a table, either whole or reduced to the entries added since the
 * previous run. LogSummaryCommand bundles the word test, the option check and the run function
 * into one command description. run settles which log and state file to use, then prints the whole
 * summary itself or hands over to summarizeNewEntries. That path loads the saved state, prints,
 * saves the new state and writes the metrics, in this order, so that entries count as seen only
 * after they were shown.
 */
#include "cli/commands/LogSummaryCommand.h"

#include "cli/LogMetrics.h"
#include "cli/LogReadStateFile.h"
#include "cli/SummaryTable.h"
#include "cli/ToolSession.h"
#include "cli/WartungTool.h"
#include "logview/LogFileSummary.h"
#include "logview/NewLogEntries.h"
#include "logview/SummaryOptions.h"

#include <ctime>
#include <filesystem>
#include <ostream>

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "log-zusammenfassung";
}

// The returned text is the error for the user; an empty string accepts the line. Both file options
// are tied to --neu because run hands a state file and a metrics file only to summarizeNewEntries.
std::string takeArguments(CommandLine &line, const std::vector<std::string> &arguments)
{
    if (std::string unexpected = TakeNoArguments(line, arguments); !unexpected.empty())
        return unexpected;
    if (line.stateFile && !line.onlyNew)
        return "Die Option --stand gilt nur zusammen mit --neu";
    if (line.metricsFile && !line.onlyNew)
        return "Die Option --metriken gilt nur zusammen mit --neu";
    return {};
}

int summarizeNewEntries(WartungTool &tool, const std::string &logFile, const std::string &stateFile,
                        const std::optional<std::string> &metricsFile,
                        const SummaryOptions &options, bool tabSeparated)
{
    std::ostream &out = tool.Out();
    std::ostream &err = tool.Err();
    // An unreadable state ends the call before the log is summarized or anything is printed; a
    // warning only goes to the error stream and the run continues.
    const LoadedLogState loaded = LoadLogState(stateFile);
    if (!loaded.readable) {
        err << "wartung: " << loaded.error << '\n';
        return WartungTool::kUsageOrSettings;
    }
    if (!loaded.warning.empty())
        err << "wartung: " << loaded.warning << '\n';
    const NewLogEntries entries = SummarizeNewLogEntries(logFile, loaded.state, options);
    if (entries.summary.status != LogFileSummary::Status::eDone) {
        err << "wartung: Das Logfile konnte nicht geladen werden: " << logFile << '\n';
        return WartungTool::kFailures;
    }
    const LogSummary &rows = entries.summary.rows;
    out << FormatSummaryTable(rows, options, tabSeparated);
    // Pushes buffered rows out now, so that a write error shows in the stream's state before the
    // test below.
    out.flush();
    // Kept only once the summary is out: a call that fails before (standard output on a full disk
    // or a closed pipe) reads the same entries again.
    if (!out.good()) {
        err << "wartung: Die Zusammenfassung konnte nicht ausgegeben werden; der Stand bleibt "
               "unverändert\n";
        return WartungTool::kFailures;
    }
    std::string error;
    if (!SaveLogState(stateFile, entries.state, error)) {
        err << "wartung: " << error << '\n';
        return WartungTool::kFailures;
    }
    int status = WartungTool::kSuccess;
    // One database entry anywhere in the rows is enough to change the status. The state is saved
    // by then, so a failed save returns kFailures even when such entries were printed.
    for (std::size_t index = 0; index < rows.Size(); ++index)
        if (rows[index].Type() == EntryType::eDatabase)
            status = WartungTool::kDatabaseEntries;
    std::error_code failure;
    // The error_code overload reports a missing file without throwing; the metrics then get size
    // 0.
    const auto size = std::filesystem::file_size(logFile, failure);
    return tool.WriteMetrics(
        metricsFile,
        LogMetrics(rows, failure ? 0 : size, static_cast<std::int64_t>(std::time(nullptr))),
        status);
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    std::string logFile = commandLine.logFile.value_or("");
    std::string stateFile = commandLine.stateFile.value_or("");
    // The settings are needed only for a path the command line leaves open: --datei without --neu,
    // or --neu with both --datei and --stand, works without reading them.
    if (!commandLine.logFile || (commandLine.onlyNew && !commandLine.stateFile)) {
        ToolSession session(tool.Out(), tool.Err(), tool.ProgressIsTerminal(),
                            commandLine.confirmed);
        std::string programIniFile;
        if (!session.ReadSettings(&programIniFile))
            return WartungTool::kUsageOrSettings;
        if (!commandLine.logFile)
            logFile = session.Context().State().logFile;
        // Also filled in when just the log name was missing; without --neu the value goes unused.
        if (!commandLine.stateFile)
            stateFile = DefaultLogStateFile(programIniFile);
    }
    const SummaryOptions options {commandLine.group, commandLine.ignoreDatabase,
                                  commandLine.ignoreDate};
    if (commandLine.onlyNew)
        return summarizeNewEntries(tool, logFile, stateFile, commandLine.metricsFile, options,
                                   commandLine.tabSeparated);
    const LogFileSummary summary = SummarizeLogFile(logFile, options);
    if (summary.status != LogFileSummary::Status::eDone) {
        tool.Err() << "wartung: Das Logfile konnte nicht geladen werden: " << logFile << '\n';
        return WartungTool::kFailures;
    }
    tool.Out() << FormatSummaryTable(summary.rows, options, commandLine.tabSeparated);
    return WartungTool::kSuccess;
}

} // namespace

const WartungCommand &LogSummaryCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::LogSummary,
        .names = isWord,
        .options = {"--datei", "--ohne-gruppierung", "--mit-datenbanken", "--mit-datum", "--tsv",
                    "--neu", "--stand", "--metriken"},
        .runsOnDatabases = false,
        .catchesStopSignals = false,
        .usage
        = "  log-zusammenfassung [--datei DATEI] [--ohne-gruppierung] [--mit-datenbanken]\n"
          "                      [--mit-datum] [--tsv] [--neu [--stand DATEI]]\n"
          "                      Logdatei des Servers zusammenfassen; mit --neu nur die\n"
          "                      Einträge seit dem letzten Aufruf mit --neu (Rückgabewert 3,\n"
          "                      wenn darunter Einträge vom Typ \"Database\" sind)\n",
        .takeArguments = takeArguments,
        .run = run,
    };
    return command;
}
