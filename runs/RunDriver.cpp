#include "runs/RunDriver.h"

#include "platform/ServerTools.h"
#include "platform/TextRules.h"
#include "runs/DatabaseRunLock.h"
#include "runs/RunRecord.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace {

bool fileExists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// Both tools must be there before any database is touched.
bool toolsPresent(MaintenanceContext &context)
{
    const std::string missing = MissingToolLine(context.State().toolsFolder);
    if (missing.empty())
        return true;
    context.Messages().Add(missing);
    return false;
}

// Lets go of the run locks the operation took, however it ended.
class RunLocksHeld
{
public:
    explicit RunLocksHeld(MaintenanceState &state) : m_state(state) { }
    ~RunLocksHeld() { m_state.runLocks.clear(); }
    RunLocksHeld(const RunLocksHeld &) = delete;
    RunLocksHeld &operator=(const RunLocksHeld &) = delete;

private:
    MaintenanceState &m_state;
};

// An operation that throws counts as failed; the run goes on and still ends properly. An
// operation starts only under the lock on its database: another run on it is waited for or
// refuses this one.
bool runOperation(MaintenanceContext &context, const Operation &operation,
                  const std::string &database)
{
    context.BeginOperation();
    context.Ui().ShowProgressStep(database);
    const RunLocksHeld held(context.State());
    try {
        AwaitRouteAhead(context.State(), database);
        if (!TakeRunLock(context, database, "die Datenbank " + database))
            return false;
        // Neither the local server nor this process can open it: no step runs.
        if (!AdmitLocalDatabase(context, database))
            return false;
        // What a killed run left is mended first; this run's record lets the next one mend.
        DatabaseRunLock &lock = *context.State().runLocks.back();
        MendKilledRun(context, database, lock);
        RecordRun(context, database, lock);
        return operation(context, database);
    } catch (const std::exception &error) {
        context.Messages().Add(std::string(kUnexpectedFailure) + ": " + error.what());
    } catch (...) {
        context.Messages().Add(kUnexpectedFailure);
    }
    return false;
}

// A step that begins an action ("Beginne Sicherung von ... => ...") is named by the action.
std::string stepName(const std::string &step)
{
    const std::string begin = "Beginne ";
    if (step.rfind(begin, 0) != 0)
        return step;
    return step.substr(begin.size(), step.find(' ', begin.size()) - begin.size());
}

// Whether one of the operation's lines from firstLine on says the sentence already.
bool saidSince(MaintenanceContext &context, std::size_t firstLine, const std::string &sentence)
{
    const std::vector<std::string> lines = context.Messages().Lines();
    for (std::size_t index = firstLine; index < lines.size(); ++index) {
        std::string line = platform::Trimmed(lines[index]);
        if (!line.empty() && line.back() == '.')
            line.pop_back();
        if (platform::SameNameIgnoringCase(line, sentence))
            return true;
    }
    return false;
}

// The one line of a cancelled run: what was stopped, in which state the database is (unless the
// operation's own lines from firstLine on said so already), and that the rest of a list is
// skipped. An operation whose steps all ended by themselves stopped nothing.
void reportCancel(MaintenanceContext &context, const std::string &database, bool restSkipped,
                  std::size_t firstLine)
{
    std::vector<std::string> parts;
    if (const auto &cancelled = context.CancelledStep()) {
        parts.push_back("\"" + stepName(cancelled->step) + "\" für " + database
                        + (cancelled->started ? " wurde gestoppt" : " wurde nicht mehr begonnen"));
        if (!saidSince(context, firstLine, context.DatabaseState()))
            parts.push_back(context.DatabaseState());
    }
    if (restSkipped)
        parts.push_back(kRestSkipped);
    if (parts.empty())
        return;
    std::string line = std::string(kCancelled) + ": " + parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        line += "; " + parts[i];
    context.Messages().Add(line);
}

void runOnSingleDatabase(MaintenanceContext &context, DatabaseSelection &selection,
                         const Operation &operation)
{
    // Blanks around a typed name are no part of it: gbak would look for a file named with them.
    const std::string database = platform::Trimmed(selection.DatabaseText());
    if (database.empty()) {
        context.Messages().Add(kNoDatabase);
        return;
    }
    const std::vector<std::string> entries = selection.DatabaseEntries();
    if (std::find(entries.begin(), entries.end(), database) == entries.end())
        selection.AddDatabaseEntry(database);
    if (context.StopRequested()) {
        context.Messages().Add(kStopped);
        return;
    }
    UserInterface &ui = context.Ui();
    ui.ShowProgress(kProgressMessage, 1, 0);
    // The progress follows the last run of this kind, and a run that succeeded is the next one's.
    const MaintenanceContext::RunDurations &durations = context.Durations();
    if (durations.last)
        if (const std::optional<std::int64_t> last = durations.last(database))
            ui.ExpectProgressDuration(*last);
    const auto firstLine = static_cast<std::size_t>(context.Messages().Count());
    const auto started = std::chrono::steady_clock::now();
    const bool succeeded = runOperation(context, operation, database);
    if (succeeded && !context.CancelRequested() && durations.record)
        durations.record(database, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count());
    ui.StepProgress(1);
    ui.CloseProgress();
    // A program told to end says so too: its last line names the database's state.
    if (context.CancelRequested())
        reportCancel(context, database, false, firstLine);
}

// Whether a non-blank line follows the one at index.
bool moreDatabasesAfter(const std::vector<std::string> &lines, std::size_t index)
{
    return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(index) + 1, lines.end(),
                       [](const std::string &line) { return !platform::IsBlank(line); });
}

// The next non-blank name after the line at index; empty when none follows.
std::string nextDatabaseAfter(const std::vector<std::string> &lines, std::size_t index)
{
    for (std::size_t next = index + 1; next < lines.size(); ++next)
        if (const std::string name = platform::Trimmed(lines[next]); !name.empty())
            return name;
    return {};
}

void runOnList(MaintenanceContext &context, DatabaseSelection &selection,
               const Operation &operation)
{
    const std::string listText = selection.DatabaseListText();
    if (platform::Trimmed(listText).empty()) {
        context.Messages().Add(kNoDatabases);
        return;
    }
    const std::vector<std::string> lines = platform::SplitLines(listText);
    const int lineCount = static_cast<int>(lines.size());
    UserInterface &ui = context.Ui();
    int succeeded = 0;
    int withWarning = 0;
    int failures = 0;
    ui.ShowProgress(kProgressMessage, lineCount, 0);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string database = platform::Trimmed(lines[index]);
        if (!database.empty()) {
            const auto firstLine = static_cast<std::size_t>(context.Messages().Count());
            if (context.StopRequested()) {
                context.Messages().Add(kStopped);
                break;
            }
            // The next database's route is decided while this one runs.
            if (const std::string next = nextDatabaseAfter(lines, index);
                !next.empty() && RunKeyOf(next) != RunKeyOf(database))
                DecideRouteAhead(context.State(), next);
            if (!runOperation(context, operation, database)) {
                ++failures;
            } else {
                ++succeeded;
                if (context.WarningNoted())
                    ++withWarning;
            }
            context.Messages().Add(kSeparator);
            // A program told to end names the database's state, and says before the next
            // database that the rest is skipped (kStopped).
            if (context.CancelledFromOutside()) {
                reportCancel(context, database, false, firstLine);
            } else if (context.CancelRequested()) {
                reportCancel(context, database, moreDatabasesAfter(lines, index), firstLine);
                break;
            }
        }
        ui.StepProgress(1);
    }
    ui.CloseProgress();
    if (context.StopRequested())
        return; // the run was cancelled or the program is closing: a summary box would hold it up

    const std::string summary = ListSummary(succeeded, withWarning, failures);
    if (context.SummaryAsMessage())
        context.Messages().Add(summary);
    else
        ui.ShowMessage(failures > 0 ? UserInterface::MessageKind::Error
                                    : UserInterface::MessageKind::Information,
                       summary, UserInterface::Buttons::Ok);
}

// The trimmed names of the selection: the database, or the list's non-blank lines.
std::vector<std::string> selectedNames(DatabaseSelection &selection)
{
    std::vector<std::string> names;
    const std::vector<std::string> lines = selection.IsSingleDatabaseMode()
                                               ? std::vector<std::string> {selection.DatabaseText()}
                                               : platform::SplitLines(selection.DatabaseListText());
    for (const std::string &line : lines)
        if (const std::string name = platform::Trimmed(line); !name.empty())
            names.push_back(name);
    return names;
}

} // namespace

std::string ListSummary(int succeeded, int withWarning, int failed)
{
    return std::to_string(succeeded) + " erfolgreich, davon " + std::to_string(withWarning)
           + " mit Warnung, " + std::to_string(failed) + " fehlgeschlagen";
}

std::string MissingToolLine(const std::string &toolsFolder)
{
    if (!fileExists(toolsFolder + platform::kGfixFileName))
        return "Das Hilfsprogramm GFix konnte nicht im Verzeichnis " + toolsFolder
               + " gefunden werden";
    if (!fileExists(toolsFolder + platform::kGbakFileName))
        return "Das Hilfsprogramm GBak konnte nicht im Verzeichnis " + toolsFolder
               + " gefunden werden";
    return {};
}

void RunOnSelection(MaintenanceContext &context, DatabaseSelection &selection,
                    const Operation &operation)
{
    context.Messages().Clear();
    context.State().outputLines.clear();
    context.State().backupFilesOfRun.clear();
    ForgetLocalRoutes(context.State());
    context.Ui().ProcessPendingMessages();
    if (!toolsPresent(context))
        return;
    // A login the local server refuses stops the run before its first step.
    if (!LoginAcceptedForRun(context, selectedNames(selection)))
        return;
    if (selection.IsSingleDatabaseMode())
        runOnSingleDatabase(context, selection, operation);
    else
        runOnList(context, selection, operation);
}
