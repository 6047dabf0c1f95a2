#include "cli/WartungTool.h"

#include "cli/BackupMetrics.h"
#include "cli/HealthTable.h"
#include "cli/LogMetrics.h"
#include "cli/LogReadStateFile.h"
#include "cli/PrintingMessagesList.h"
#include "cli/SummaryTable.h"
#include "cli/TerminalUserInterface.h"
#include "discovery/DatabasesFromDirectories.h"
#include "discovery/DirectoryScanner.h"
#include "health/HealthCheck.h"
#include "health/HealthHistory.h"
#include "logview/LogFileSummary.h"
#include "logview/NewLogEntries.h"
#include "operations/BackupActions.h"
#include "operations/BackupRestore.h"
#include "operations/DatabaseNames.h"
#include "operations/StampedBackup.h"
#include "platform/FolderText.h"
#include "platform/LocalClock.h"
#include "platform/PublishedFile.h"
#include "platform/StopSignals.h"
#include "platform/TemporaryFolder.h"
#include "platform/TextRules.h"
#include "runs/DatabaseSelection.h"
#include "runs/LocalRoute.h"
#include "runs/MaintenanceSettings.h"
#include "runs/RunDriver.h"
#include "runs/RunRecord.h"
#include "runs/ServerCommands.h"
#include "server/InstallationDiscovery.h"
#include "settings/IniText.h"
#include "settings/SettingsMessages.h"
#include "settings/SettingsSession.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

using Command = CommandLine::Command;

// The name on one line: its CR and LF written as "\r" and "\n".
std::string withVisibleLineBreaks(const std::string &name)
{
    std::string shown;
    for (const char c : name)
        shown += c == '\r'   ? std::string("\\r")
                 : c == '\n' ? std::string("\\n")
                             : std::string(1, c);
    return shown;
}

// The settings store's message boxes become lines on standard error.
class StreamSettingsMessages : public SettingsMessages
{
public:
    explicit StreamSettingsMessages(std::ostream &err) : m_err(err) { }
    void ShowWarning(const std::string &text) override { m_err << text << '\n'; }
    void ShowError(const std::string &text) override { m_err << text << '\n'; }

private:
    std::ostream &m_err;
};

// The operation of a command that runs on databases apart from backup and restore: the table's
// row's, or clean-up. A row whose operation reports findings (a validation that found damage)
// sets `findings` through it.
Operation operationOf(const CommandLine &commandLine, bool &findings)
{
    switch (commandLine.command) {
    case Command::OnDatabases:
        if (const auto &reporting = commandLine.action->operationWithFindings)
            return
                [&reporting, &findings](MaintenanceContext &context, const std::string &database) {
                    return reporting(context, database, findings);
                };
        return commandLine.action->operation;
    case Command::CleanUp:
        return DoCleanUp;
    default:
        return {};
    }
}

// The backup and restore dialogs answered from the command line: --ordner takes the place of the
// folder (the configured backup folder when absent), --struktur that of the mirror check box.
class CommandLineBackupDialogs : public BackupDialogs
{
public:
    explicit CommandLineBackupDialogs(const CommandLine &commandLine) : m_commandLine(commandLine)
    {
    }

    bool AskBackupTarget(std::string &folder, bool &mirrorFolders) override
    {
        return answer(folder, mirrorFolders);
    }
    bool AskRestoreSource(std::string &folder, bool &mirrorFolders) override
    {
        return answer(folder, mirrorFolders);
    }

private:
    bool answer(std::string &folder, bool &mirrorFolders) const
    {
        if (m_commandLine.folder)
            folder = *m_commandLine.folder;
        mirrorFolders = m_commandLine.structure;
        return true;
    }

    const CommandLine &m_commandLine;
};

// What one command needs around it: the settings' messages on standard error, the messages list on
// standard output, the terminal as user interface, and the main window's state read from the
// settings.
class ToolSession
{
public:
    ToolSession(std::ostream &out, std::ostream &err, bool progressIsTerminal, bool confirmed)
        : m_err(err),
          m_settingsMessages(err),
          m_messages(out),
          m_ui(out, err, progressIsTerminal, confirmed),
          m_context(m_messages, m_ui)
    {
        SetSettingsMessages(&m_settingsMessages);
        m_messages.SetBeforeLine([this] { m_ui.ClearProgressLine(); });
        // A signal to end cancels the run (see main), and so does a reader of the output that
        // went away: the run ends the same orderly way. Output that merely cannot be written (a
        // full disk) lets the work go on; the exit status tells it (WartungTool::Run).
        m_context.SetCancelSource(platform::StopSignalArrived);
        m_messages.SetOnWriteFailure([](int error) {
            if (platform::ReaderGone(STDOUT_FILENO, error))
                platform::RequestStopAsBySignal();
        });
    }
    ~ToolSession()
    {
        SetSettingsMessages(nullptr);
        // As the desktop program does at its end; a file that cannot be deleted stays.
        if (m_ranTools && !m_context.State().outputFile.empty())
            std::remove(m_context.State().outputFile.c_str());
    }
    ToolSession(const ToolSession &) = delete;
    ToolSession &operator=(const ToolSession &) = delete;

    MaintenanceContext &Context() { return m_context; }
    // The session runs tools: their output file is deleted when it ends.
    MaintenanceContext &ContextForRuns()
    {
        m_ranTools = true;
        return m_context;
    }

    // Reads section interbase as the main window does; false (after saying why) when the settings
    // cannot be opened. programIniFile, where given, receives the program INI file's path.
    bool ReadSettings(std::string *programIniFile = nullptr)
    {
        try {
            SettingsSession settings;
            if (!settings.IsOpen())
                return false;
            ReadInterbaseSettings(m_context.State(), [] { return FindGbakExe(); });
            if (programIniFile)
                *programIniFile = OpenProgramIniFile();
            settings.Close();
            return true;
        } catch (const std::exception &failure) {
            m_err << failure.what() << '\n';
            return false;
        }
    }

private:
    std::ostream &m_err;
    StreamSettingsMessages m_settingsMessages;
    PrintingMessagesList m_messages;
    TerminalUserInterface m_ui;
    MaintenanceContext m_context;
    bool m_ranTools = false;
};

// Files the monitoring reads: they hold no secret.
constexpr unsigned kPublicFileMode = 0644;

// Now in UTC as ISO 8601, "2026-12-16T20:05:00Z".
std::string UtcTimeStamp()
{
    return UtcTimeStampOf(std::time(nullptr));
}

BackupRecord startRecord(const std::string &database)
{
    BackupRecord record;
    record.database = database;
    record.startSeconds = static_cast<std::int64_t>(std::time(nullptr));
    return record;
}

BackupRecord endRecord(BackupRecord record, std::chrono::steady_clock::time_point started,
                       bool success, std::optional<std::uint64_t> size)
{
    record.success = success;
    record.durationSeconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    record.sizeBytes = size;
    return record;
}

bool isBackupOrRestore(Command command)
{
    return command == Command::Backup || command == Command::Restore;
}

std::string joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// A list file as administrators write them: a UTF-8 byte-order mark in front is skipped, and a
// line whose first character other than a blank is "#" is a comment, neither run nor counted.
std::string listWithoutComments(std::string bytes)
{
    TakeByteOrderMark(bytes);
    auto lines = platform::SplitFileLines(bytes);
    std::erase_if(lines, [](const platform::FileLine &line) {
        const std::string_view text = platform::TrimmedView(line.text);
        return !text.empty() && text.front() == '#';
    });
    return platform::JoinFileLines(lines);
}

// Counts a run's operations and failures; a run that reached no database failed too.
struct RunTally
{
    int calls = 0;
    int failures = 0;

    bool Count(bool succeeded)
    {
        ++calls;
        if (!succeeded)
            ++failures;
        return succeeded;
    }
    bool Failed() const { return calls == 0 || failures > 0; }
};

} // namespace

WartungTool::WartungTool(std::istream &in, std::ostream &out, std::ostream &err,
                         bool progressIsTerminal)
    : m_in(in), m_out(out), m_err(err), m_progressIsTerminal(progressIsTerminal)
{
}

int WartungTool::Run(const CommandLine &commandLine)
{
    const int status = runCommand(commandLine);
    // What the run printed must have reached its reader: a run whose output could not be written
    // failed, whatever its work did.
    m_out.flush();
    if (m_out.good() || status == kFailures || status == kUsageOrSettings)
        return status;
    m_err << "wartung: Die Ausgabe konnte nicht vollständig geschrieben werden\n";
    return kFailures;
}

// Every command is named here, without a default: a command the switch does not know is a usage
// error, never another command's run.
int WartungTool::runCommand(const CommandLine &commandLine)
{
    switch (commandLine.command) {
    case Command::Help:
        m_out << UsageText();
        return kSuccess;
    case Command::Directory:
        return listDirectory(commandLine);
    case Command::OnDatabases:
    case Command::Backup:
    case Command::Restore:
    case Command::CleanUp:
        return runOnDatabases(commandLine);
    case Command::StopServer:
    case Command::StartServer:
        return controlServer(commandLine);
    case Command::Health:
        return checkHealth(commandLine);
    case Command::LogSummary:
        return summarizeLog(commandLine);
    }
    m_err << "wartung: Unbekannter Befehl\n\n" << UsageText();
    return kUsageOrSettings;
}

int WartungTool::summarizeLog(const CommandLine &commandLine)
{
    std::string logFile = commandLine.logFile.value_or("");
    std::string stateFile = commandLine.stateFile.value_or("");
    if (!commandLine.logFile || (commandLine.onlyNew && !commandLine.stateFile)) {
        ToolSession session(m_out, m_err, m_progressIsTerminal, commandLine.confirmed);
        std::string programIniFile;
        if (!session.ReadSettings(&programIniFile))
            return kUsageOrSettings;
        if (!commandLine.logFile)
            logFile = session.Context().State().logFile;
        if (!commandLine.stateFile)
            stateFile = DefaultLogStateFile(programIniFile);
    }
    const SummaryOptions options {commandLine.group, commandLine.ignoreDatabase,
                                  commandLine.ignoreDate};
    if (commandLine.onlyNew)
        return summarizeNewEntries(logFile, stateFile, commandLine.metricsFile, options,
                                   commandLine.tabSeparated);
    const LogFileSummary summary = SummarizeLogFile(logFile, options);
    if (summary.status != LogFileSummary::Status::eDone) {
        m_err << "wartung: Das Logfile konnte nicht geladen werden: " << logFile << '\n';
        return kFailures;
    }
    m_out << FormatSummaryTable(summary.rows, options, commandLine.tabSeparated);
    return kSuccess;
}

int WartungTool::summarizeNewEntries(const std::string &logFile, const std::string &stateFile,
                                     const std::optional<std::string> &metricsFile,
                                     const SummaryOptions &options, bool tabSeparated)
{
    const LoadedLogState loaded = LoadLogState(stateFile);
    if (!loaded.readable) {
        m_err << "wartung: " << loaded.error << '\n';
        return kUsageOrSettings;
    }
    if (!loaded.warning.empty())
        m_err << "wartung: " << loaded.warning << '\n';
    const NewLogEntries entries = SummarizeNewLogEntries(logFile, loaded.state, options);
    if (entries.summary.status != LogFileSummary::Status::eDone) {
        m_err << "wartung: Das Logfile konnte nicht geladen werden: " << logFile << '\n';
        return kFailures;
    }
    const LogSummary &rows = entries.summary.rows;
    m_out << FormatSummaryTable(rows, options, tabSeparated);
    m_out.flush();
    // Kept only once the summary is out: a call that fails before (standard output on a full disk
    // or a closed pipe) reads the same entries again.
    if (!m_out.good()) {
        m_err << "wartung: Die Zusammenfassung konnte nicht ausgegeben werden; der Stand bleibt "
                 "unverändert\n";
        return kFailures;
    }
    std::string error;
    if (!SaveLogState(stateFile, entries.state, error)) {
        m_err << "wartung: " << error << '\n';
        return kFailures;
    }
    int status = kSuccess;
    for (std::size_t index = 0; index < rows.Size(); ++index)
        if (rows[index].Type() == EntryType::eDatabase)
            status = kDatabaseEntries;
    std::error_code failure;
    const auto size = std::filesystem::file_size(logFile, failure);
    return writeMetrics(
        metricsFile,
        LogMetrics(rows, failure ? 0 : size, static_cast<std::int64_t>(std::time(nullptr))),
        status);
}

int WartungTool::controlServer(const CommandLine &commandLine)
{
    if (commandLine.command == Command::StopServer && !commandLine.confirmed) {
        m_err << "wartung: Der Dienst wird nur mit --ja beendet\n";
        return kUsageOrSettings;
    }
    ToolSession session(m_out, m_err, m_progressIsTerminal, commandLine.confirmed);
    if (!session.ReadSettings())
        return kUsageOrSettings;
    MaintenanceContext &context = session.ContextForRuns();
    const bool done
        = commandLine.command == Command::StopServer ? StopServer(context) : StartServer(context);
    return done ? kSuccess : kFailures;
}

bool WartungTool::readDatabaseList(const CommandLine &commandLine, std::string &listText)
{
    if (!commandLine.listFile) {
        listText = joinLines(commandLine.databases);
        return true;
    }
    std::string bytes;
    std::string error;
    if (*commandLine.listFile == "-") {
        bytes.assign(std::istreambuf_iterator<char>(m_in), std::istreambuf_iterator<char>());
    } else if (!ReadWholeFile(*commandLine.listFile, bytes, error)) {
        m_err << "wartung: Die Datenbankliste " << *commandLine.listFile
              << " kann nicht gelesen werden: " << error << '\n';
        return false;
    }
    listText = listWithoutComments(bytes);
    return true;
}

int WartungTool::runOnDatabases(const CommandLine &commandLine)
{
    ToolSession session(m_out, m_err, m_progressIsTerminal, commandLine.confirmed);
    if (!session.ReadSettings())
        return kUsageOrSettings;
    MaintenanceContext &context = session.ContextForRuns();
    // Another run on a database is waited for only as long as asked; nobody is asked.
    context.State().runWaitSeconds = commandLine.waitSeconds;
    // Tools that are not where the settings say are a settings error, before any database.
    if (const std::string missing = MissingToolLine(context.State().toolsFolder);
        !missing.empty()) {
        m_err << "wartung: " << missing << '\n';
        return kUsageOrSettings;
    }

    if (commandLine.command == Command::Backup && commandLine.keep)
        return backUpStamped(commandLine, context);
    if (isBackupOrRestore(commandLine.command) && context.State().isVersion7
        && (commandLine.folder || commandLine.structure)) {
        m_err << "wartung: Mit isVersion7 sichert der Server selbst in den Ordner der Datenbank; "
                 "--ordner und --struktur sind dann nicht möglich\n";
        return kUsageOrSettings;
    }

    MemoryDatabaseSelection selection;
    if (!selectDatabases(commandLine, selection))
        return kUsageOrSettings;

    RunTally tally;
    bool findings = false;
    std::vector<BackupRecord> records;
    const auto counted = [&](MaintenanceContext &runContext, const std::string &database,
                             const Operation &operation) {
        BackupRecord record = startRecord(database);
        const auto started = std::chrono::steady_clock::now();
        const bool succeeded = tally.Count(operation(runContext, database));
        records.push_back(endRecord(std::move(record), started, succeeded, std::nullopt));
        return succeeded;
    };
    if (isBackupOrRestore(commandLine.command)) {
        CommandLineBackupDialogs dialogs(commandLine);
        const auto direction = commandLine.command == Command::Backup ? BackupDirection::Backup
                                                                      : BackupDirection::Restore;
        const BackupOperation operation
            = direction == BackupDirection::Backup ? BackupOperation(DoBackup) : DoRestore;
        ExecuteBackupAction(context, selection, dialogs, direction,
                            [&](MaintenanceContext &runContext, const std::string &database,
                                const BackupTarget &target) {
                                return counted(runContext, database,
                                               [&](MaintenanceContext &c, const std::string &d) {
                                                   return operation(c, d, target);
                                               });
                            });
    } else {
        // A validation that reported gfix's findings still succeeded, but a night job must see it.
        const Operation operation = operationOf(commandLine, findings);
        RunOnSelection(context, selection,
                       [&](MaintenanceContext &runContext, const std::string &database) {
                           return counted(runContext, database, operation);
                       });
    }
    // The local server refused the configured login: a settings error, before any step.
    if (context.State().loginRefused)
        return kUsageOrSettings;

    // A run ended by a signal failed, whatever its operations reported before.
    int status = tally.Failed() || context.StopRequested() ? kFailures
                 : findings                                ? kValidationFindings
                                                           : kSuccess;
    if (commandLine.command == Command::Backup)
        status = writeBackupMetrics(commandLine, records, status);
    return status;
}

bool WartungTool::selectDatabases(const CommandLine &commandLine,
                                  MemoryDatabaseSelection &selection)
{
    if (!commandLine.listFile && commandLine.databases.size() == 1) {
        selection.databaseText = commandLine.databases.front();
        return true;
    }
    selection.singleDatabaseMode = false;
    return readDatabaseList(commandLine, selection.databaseListText);
}

int WartungTool::backUpStamped(const CommandLine &commandLine, MaintenanceContext &context)
{
    StampedBackupOptions options;
    options.target.folder = commandLine.folder.value_or(context.State().backupFolder);
    AddTrailingBackslash(options.target.folder);
    if (FolderPart(options.target.folder).empty()) {
        m_err << "wartung: Für Sicherungen mit --behalten muss ein Ordner angegeben werden\n";
        return kUsageOrSettings;
    }
    options.target.mirrorFolders = commandLine.structure;
    options.keep = *commandLine.keep;
    options.test = commandLine.test;
    if (options.test) {
        std::string error;
        if (!platform::MakePrivateTemporaryFolder(options.scratchFolder, error)) {
            m_err << "wartung: " << error << '\n';
            return kUsageOrSettings;
        }
    }
    MemoryDatabaseSelection selection;
    if (!selectDatabases(commandLine, selection))
        return kUsageOrSettings;

    RunTally tally;
    std::vector<BackupRecord> records;
    std::set<std::string> bases; // two databases of one run never share their backups' pattern
    const Operation stamped = [&](MaintenanceContext &runContext, const std::string &database) {
        const std::string base = StampedBackupBase(database, options.target);
        if (!bases.insert(base).second) {
            runContext.Messages().Add("Die Sicherungen von " + database
                                      + " hätten denselben Namen wie die einer früheren "
                                        "Datenbank dieses Laufs ("
                                      + base + "_...); sie wird nicht gesichert");
            records.push_back(endRecord(startRecord(database), std::chrono::steady_clock::now(),
                                        false, std::nullopt));
            return tally.Count(false);
        }
        const platform::DateTime moment = platform::LocalNow();
        BackupRecord record = startRecord(database);
        const auto started = std::chrono::steady_clock::now();
        const bool succeeded = DoStampedBackup(runContext, database, options, moment);
        std::error_code failure;
        const auto size
            = std::filesystem::file_size(StampedBackupFileName(base, BackupStamp(moment)), failure);
        records.push_back(
            endRecord(std::move(record), started, succeeded,
                      succeeded && !failure ? std::optional<std::uint64_t>(size) : std::nullopt));
        return tally.Count(succeeded);
    };
    RunOnSelection(context, selection, stamped);
    if (context.State().loginRefused)
        return kUsageOrSettings;
    return writeBackupMetrics(commandLine, records,
                              tally.Failed() || context.StopRequested() ? kFailures : kSuccess);
}

int WartungTool::listDirectory(const CommandLine &commandLine)
{
    const std::string filter = commandLine.filter.value_or(kInitialDatabaseFilter);
    const std::string server = commandLine.server.value_or(GetLocalComputerName());
    for (const std::string &name : DatabaseNamesFromDirectories(
             commandLine.baseFolder, filter, commandLine.extension.value_or(""), server)) {
        // One name a line: a name holding a line break would read back as two wrong names.
        if (name.find_first_of("\r\n") == std::string::npos)
            m_out << name << '\n';
        else
            m_err << "wartung: Warnung: übersprungen, weil der Name einen Zeilenumbruch enthält: "
                  << withVisibleLineBreaks(name) << '\n';
    }
    return kSuccess;
}

int WartungTool::checkHealth(const CommandLine &commandLine)
{
    ToolSession session(m_out, m_err, m_progressIsTerminal, commandLine.confirmed);
    if (!session.ReadSettings())
        return kUsageOrSettings;
    HealthThresholds thresholds;
    try {
        SettingsSession settings;
        if (!settings.IsOpen())
            return kUsageOrSettings;
        thresholds = ReadHealthThresholds();
        settings.Close();
    } catch (const std::exception &failure) {
        m_err << failure.what() << '\n';
        return kUsageOrSettings;
    }
    thresholds.gap = commandLine.gapThreshold.value_or(thresholds.gap);
    if (commandLine.ageThreshold)
        thresholds.ageMinutes = static_cast<std::int64_t>(*commandLine.ageThreshold);

    std::string listText;
    if (!readDatabaseList(commandLine, listText))
        return kUsageOrSettings;
    const MaintenanceState &state = session.Context().State();
    std::vector<std::string> names;
    for (const std::string &line : platform::SplitLines(listText))
        if (const std::string name = platform::Trimmed(line); !name.empty())
            names.push_back(name);
    // As before a run: a login the local server refuses is a settings error, said once.
    if (const auto refusal = HealthLoginRefusal(state.adminUser, state.adminPassword, names);
        !refusal.empty()) {
        for (const std::string &line : refusal)
            m_err << "wartung: " << line << '\n';
        return kUsageOrSettings;
    }
    const std::vector<DatabaseHealth> databases
        = ReadDatabasesHealth(state.adminUser, state.adminPassword, names, thresholds);
    if (databases.empty()) {
        m_err << "wartung: Es muss mindestens eine Datenbank angegeben werden\n";
        return kUsageOrSettings;
    }
    m_out << FormatHealthTable(databases, commandLine.tabSeparated);
    m_out.flush();
    HealthLevel worst = HealthLevel::eOk;
    for (const DatabaseHealth &health : databases)
        worst = std::max(worst, health.level);
    int status = worst == HealthLevel::eError ? kFailures
                 : worst == HealthLevel::eOk  ? kSuccess
                                              : kHealthWarnings;
    // Neither file fails the look itself: a file that cannot be written is a warning, and only a
    // call that otherwise succeeded ends with status 1 for it.
    std::string error;
    if (commandLine.historyFile
        && !platform::AppendToFile(*commandLine.historyFile,
                                   HealthHistoryLines(databases, UtcTimeStamp()), kPublicFileMode,
                                   error)) {
        m_err << "wartung: Warnung: Der Verlauf " << *commandLine.historyFile
              << " konnte nicht geschrieben werden: " << error << '\n';
        status = status == kSuccess ? kFailures : status;
    }
    status = writeMetrics(commandLine.metricsFile, HealthMetrics(databases), status);
    return status;
}

int WartungTool::writeMetrics(const std::optional<std::string> &file, const PrometheusText &metrics,
                              int status)
{
    std::string error;
    if (!file || WriteMetricsFile(*file, metrics, error))
        return status;
    // The metrics never fail the command's own work: a warning, and status 1 only for a call that
    // otherwise succeeded.
    m_err << "wartung: Warnung: Die Metrikdatei " << *file
          << " konnte nicht geschrieben werden: " << error << '\n';
    return status == kSuccess ? kFailures : status;
}

int WartungTool::writeBackupMetrics(const CommandLine &commandLine,
                                    const std::vector<BackupRecord> &records, int status)
{
    if (!commandLine.metricsFile)
        return status;
    std::string earlier;
    std::string error;
    ReadWholeFile(*commandLine.metricsFile, earlier, error); // none yet: nothing to carry over
    return writeMetrics(commandLine.metricsFile, BackupMetrics(records, commandLine.test, earlier),
                        status);
}
