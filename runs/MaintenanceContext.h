#pragma once

#include "runs/LocalRoute.h"
#include "runs/MessagesList.h"
#include "runs/UserInterface.h"

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DatabaseRunLock;

// The state that maintenance runs share, owned by the main window (or by the command-line tool) and
// handed to every operation.
struct MaintenanceState
{
    std::string toolsFolder; // holds gfix and gbak; ends in a separator unless shorter than 3
    std::string outputFile; // receives a tool's standard output and error
    std::string logFile; // the server's log file
    std::string tempFolder; // temporary backup files
    std::string backupFolder; // first offered as backup target and restore source
    bool isVersion7 = true;
    std::string adminUser;
    std::string adminPassword; // never shown, never logged
    std::vector<std::string> outputLines; // the last tool's output
    // The backup files that the run in progress has used so far, each with its database; the run
    // driver empties it when a run starts.
    std::map<std::string, std::string> backupFilesOfRun;
    // The record of backups on other servers that the service was seen to finish, with the bytes
    // it reported (0 when it did not say): the file (next to the program INI file) that later runs
    // read too, and the entries that only this process knows because the file could not take them.
    std::string serviceBackupRecordFile;
    std::map<std::string, std::uint64_t> serviceBackups;
    // The last tool's exit code; none when it did not start, was killed, its end is unknown or its
    // output could not be read (the output lines then end in the tool runner's own line).
    std::optional<int> toolExitCode;
    // How long a run waits for another run on the same database before it gives up (wartung
    // --warten; 0: not at all); none: the user is asked whether to wait.
    std::optional<int> runWaitSeconds;
    // The machine-wide folder of the runs' locks; empty: the system's (suites name their own).
    std::string runFolder;
    // The locks the operation in progress holds (runs/DatabaseRunLock.h); the run driver lets go
    // of them when the operation has ended.
    std::vector<std::shared_ptr<DatabaseRunLock>> runLocks;
    // How each database of the run in progress is reached (runs/LocalRoute.h), decided at its
    // first use, and whether the line that steps go through the local server was given yet; the
    // run driver forgets both when a run starts. A look that only reads decides too.
    mutable std::map<std::string, RouteDecision> localRoutes;
    // Decisions made ahead for the next database of a list while the one before runs.
    mutable std::map<std::string, std::shared_future<RouteDecision>> routesAhead;
    bool serverRouteSaid = false;
    // How the local server answered the login of the run in progress; none before it was asked.
    std::optional<LocalServerLogin> serverLogin;
    // The local server refused the configured login: the run stopped before its first step (a
    // settings error).
    bool loginRefused = false;
};

inline constexpr const char *kDatabaseUnchanged = "die Datenbank ist unverändert";
// A disconnect step that was stopped: it may have reached its aim.
inline constexpr const char *kDatabaseMaybeDisconnected
    = "die Datenbank ist womöglich getrennt; mit \"Freigeben\" wird sie wieder für alle "
      "Benutzer freigegeben";
// A restore that was stopped before the exchange, and brought the database back online.
inline constexpr const char *kDatabaseUnchangedOnline
    = "die Datenbank ist unverändert und wieder für alle Benutzer freigegeben";
// A restore that was stopped after the exchange: the restored database is in place.
inline constexpr const char *kDatabaseRestoredOnline
    = "die Datenbank ist die wiederhergestellte und für alle Benutzer freigegeben";
inline constexpr const char *kDatabaseDisconnected
    = "die Datenbank bleibt getrennt; mit \"Freigeben\" wird sie wieder für alle Benutzer "
      "freigegeben";

class MaintenanceContext
{
public:
    MaintenanceContext(MessagesList &messages, UserInterface &ui) : m_messages(messages), m_ui(ui)
    {
    }
    virtual ~MaintenanceContext() = default;

    MaintenanceState &State() { return m_state; }
    const MaintenanceState &State() const { return m_state; }
    MessagesList &Messages() { return m_messages; }
    UserInterface &Ui() { return m_ui; }

    // Asks the run that is active to end early (the program is closing): the operation that is
    // running ends as usual, the rest of a list run is skipped. The request stays until it is
    // forgotten. A cancelled run counts as stopped too.
    void RequestStop() { m_stopRequested = true; }
    bool StopRequested() const { return m_stopRequested || CancelRequested(); }
    void ForgetStopRequest() { m_stopRequested = m_cancelRequested = false; }

    // Asks the run that is active to end now: the tool that is running is stopped (terminated,
    // killed when it has not ended after a grace period), its operation fails with the tool
    // runner's line, and the rest of the run is skipped as after RequestStop. Forgotten with the
    // stop request.
    void RequestCancel() { m_cancelRequested = true; }
    // True after RequestCancel, or while the cancel source answers true.
    bool CancelRequested() const
    {
        return m_cancelRequested || (m_cancelSource && m_cancelSource());
    }
    // An outside cause that cancels the run, asked again and again while a tool runs and before
    // each operation (the command-line tool asks whether a signal to end has arrived).
    void SetCancelSource(std::function<bool()> source) { m_cancelSource = std::move(source); }
    // True when only the cancel source cancels the run (the program is told to end), not a
    // request of the user.
    bool CancelledFromOutside() const
    {
        return !m_cancelRequested && m_cancelSource && m_cancelSource();
    }

    // Runs one command line and leaves the tool's output in State().outputLines and its exit code
    // in State().toolExitCode. The last line of the messages list names the step: the progress
    // window shows it, and a cancelled run reports it (CancelledStep). After a cancel request no
    // tool starts (except those of a RestoringState): the output lines hold
    // ToolRunner::kNotStartedAfterCancel.
    virtual void RunTool(const std::string &commandLine);

    // The local server's answer to the configured AdminUser and AdminPassword, asked before a
    // run's first step (runs/LocalRoute.h); `refusal` holds the lines of a refused login.
    virtual LocalServerLogin AskLocalServerLogin(std::vector<std::string> &refusal);

    // Told the step (as RunTool names it) before each tool of the operation starts; the run's
    // record (runs/RunRecord.h) keeps it for the run after a killed one.
    void SetStepListener(std::function<void(const std::string &step)> listener)
    {
        m_stepListener = std::move(listener);
    }

    // Tools that bring the database back to the state it had before the operation (online again
    // after a restore that did not take its place) run even after a cancel: a cancel stops an
    // operation's work, never its repair of what the work changed. While an object of this class
    // exists, RunTool starts its tools whatever the cancel says and stops one only when it has run
    // for kRestoringToolSeconds; they do not count as cancelled steps. Such a step is short (a
    // gfix switch), so a program told to end still ends within seconds.
    class RestoringState
    {
    public:
        explicit RestoringState(MaintenanceContext &context) : m_context(context)
        {
            ++m_context.m_restoring;
        }
        ~RestoringState() { --m_context.m_restoring; }
        RestoringState(const RestoringState &) = delete;
        RestoringState &operator=(const RestoringState &) = delete;

    private:
        MaintenanceContext &m_context;
    };
    static constexpr int kRestoringToolSeconds = 30;

    // Tools that must finish their own work when they are stopped (nbackup removes its partial
    // file and unlocks the database on SIGTERM; SIGKILL would leave the database in backup lock).
    // While an object of this class exists, a cancel stops the tool RunTool runs with SIGTERM only
    // and waits for its own end, however long it takes; a tool of a RestoringState is not stopped
    // at all then.
    class OwnEndState
    {
    public:
        explicit OwnEndState(MaintenanceContext &context) : m_context(context)
        {
            ++m_context.m_ownEnd;
        }
        ~OwnEndState() { --m_context.m_ownEnd; }
        OwnEndState(const OwnEndState &) = delete;
        OwnEndState &operator=(const OwnEndState &) = delete;

    private:
        MaintenanceContext &m_context;
    };

    // The step a cancel ended, once there is one: the step whose tool was running and did not end
    // cleanly by itself, or else the step whose tool was no longer started.
    struct CancelledStepInfo
    {
        std::string step;
        bool started = false;
    };
    const std::optional<CancelledStepInfo> &CancelledStep() const { return m_cancelledStep; }

    // The state the database of the running operation is in, as the end of a sentence, for the
    // line of a cancelled run. The run driver sets kDatabaseUnchanged before each operation;
    // operations say what they reached (SetDatabaseState), and what the next tool leaves if it is
    // stopped half-way (NextToolLeaves: it counts only once that tool has started).
    void SetDatabaseState(const std::string &state)
    {
        m_databaseState = state;
        m_nextToolLeaves.reset();
    }
    void NextToolLeaves(const std::string &state) { m_nextToolLeaves = state; }
    const std::string &DatabaseState() const { return m_databaseState; }
    // Called by the run driver before each operation.
    void BeginOperation()
    {
        SetDatabaseState(kDatabaseUnchanged);
        m_cancelledStep.reset();
        m_warningNoted = false;
    }

    // An operation that succeeded but found something the administrator should look at (a health
    // verdict Warnung or Kritisch) says so; the summary of a list run counts it.
    void NoteWarning() { m_warningNoted = true; }
    bool WarningNoted() const { return m_warningNoted; }

    // Where the durations of single runs are kept (the desktop program keeps the last one of each
    // action and database in its own settings file): the run driver asks for the last one before a
    // single run, so that its progress can follow it, and hands over the new one after a run that
    // succeeded. Empty functions keep nothing.
    struct RunDurations
    {
        std::function<std::optional<std::int64_t>(const std::string &database)> last;
        std::function<void(const std::string &database, std::int64_t milliseconds)> record;
    };
    void SetRunDurations(RunDurations durations) { m_durations = std::move(durations); }
    const RunDurations &Durations() const { return m_durations; }

    // Where a list run's summary goes: a box to click away (the default), or a line at the end of
    // the messages list, for an action whose window shows its results at once.
    void SetSummaryAsMessage(bool asMessage) { m_summaryAsMessage = asMessage; }
    bool SummaryAsMessage() const { return m_summaryAsMessage; }

private:
    void runRestoringTool(const std::string &commandLine);

    MaintenanceState m_state;
    MessagesList &m_messages;
    UserInterface &m_ui;
    bool m_stopRequested = false;
    bool m_cancelRequested = false;
    std::function<bool()> m_cancelSource;
    std::function<void(const std::string &step)> m_stepListener;
    std::optional<CancelledStepInfo> m_cancelledStep;
    std::string m_databaseState;
    std::optional<std::string> m_nextToolLeaves;
    int m_restoring = 0;
    int m_ownEnd = 0;
    bool m_warningNoted = false;
    bool m_summaryAsMessage = false;
    RunDurations m_durations;
};

// A per-database operation: it runs on the one database named and says whether it succeeded. What
// else an action chooses before the run (the backup folder, ...) the caller captures in the
// callable; what else an operation finds it tells the caller through what the caller captured.
using Operation = std::function<bool(MaintenanceContext &context, const std::string &database)>;
