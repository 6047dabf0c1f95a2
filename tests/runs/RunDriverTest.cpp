/*
 * Checks how RunOnSelection drives a run: which databases it calls the operation for, what it
 * writes to the messages list, when it shows progress or a summary box, and how a cancel ends it.
 * The fixture's tests use empty tool files and an operation that only records its calls, so no
 * process starts. The cancel and duration tests build their own context and start real commands
 * such as sleep, because a cancel has to meet a tool that is still running. There the recorder's
 * repaint hook does the cancelling while RunTool waits.
 */
#include "runs/RunDriver.h"

#include "ContextWithoutLocalServer.h"
#include "runs/ToolRunner.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

using Lines = std::vector<std::string>;
using Kind = UserInterface::MessageKind;

// A run on a tools folder that holds both tools, with an operation that records its calls (and what
// the action chose before the run, captured in the callable), fails for the names listed in
// failing and notes a warning for names that begin with "warn".
class RunDriverTest : public ::testing::Test
{
protected:
    // Two empty files are enough for the search for the tools that comes before a run, as the
    // recording operation starts neither of them.
    RunDriverTest() : context(messages, ui)
    {
        tools.Write("gfix", "");
        tools.Write("gbak", "");
        context.State().toolsFolder = tools.Folder();
    }

    // Takes the place of an action: chosen is captured by value in the callable, and the run
    // itself only ever sees a context and a database name.
    void Run(const std::string &chosen = {})
    {
        RunOnSelection(context, selection,
                       [this, chosen](MaintenanceContext &c, const std::string &database) {
                           return operation(c, database, chosen);
                       });
    }

    struct Call
    {
        std::string database;
        std::string chosen;
        // How many lines the messages list held when the operation was entered; 0 shows that the
        // run had cleared it before.
        int messagesBefore;
    };

    // The context is built from messages and ui, so both are declared before it and outlive it.
    TempFolder tools;
    MemoryMessagesList messages;
    RecordingUserInterface ui;
    ContextWithoutLocalServer context;
    MemoryDatabaseSelection selection;
    std::vector<Call> calls;
    // Names are compared whole, against the trimmed text the run passes on.
    std::vector<std::string> failing;
    std::function<bool(MaintenanceContext &, const std::string &, const std::string &)> operation
        = [this](MaintenanceContext &c, const std::string &database, const std::string &chosen) {
              // Recorded before anything else, so a call that throws or fails afterwards is
              // counted too, and the line added next is not part of messagesBefore.
              calls.push_back({database, chosen, c.Messages().Count()});
              c.Messages().Add("Bearbeite " + database);
              if (database == "wirft")
                  throw std::runtime_error("kaputt");
              // The warning is noted before the result is known, so a name such as "warn2" can
              // both warn and fail.
              if (database.starts_with("warn"))
                  c.NoteWarning();
              return std::find(failing.begin(), failing.end(), database) == failing.end();
          };
};

TEST_F(RunDriverTest, MissingToolsEndTheRunWithOneLine)
{
    struct Case
    {
        Lines present;
        std::string expectedLine;
    };
    // The search asks for GFix first: with neither tool present the line names GFix, and GBak is
    // named only when GFix is there. The braces are filled in with the folder of the case.
    const Case cases[] = {
        {{}, "Das Hilfsprogramm GFix konnte nicht im Verzeichnis {} gefunden werden"},
        {{"gbak"}, "Das Hilfsprogramm GFix konnte nicht im Verzeichnis {} gefunden werden"},
        {{"gfix"}, "Das Hilfsprogramm GBak konnte nicht im Verzeichnis {} gefunden werden"},
    };
    for (const auto &c : cases) {
        TempFolder folder;
        for (const auto &name : c.present)
            folder.Write(name, "");
        context.State().toolsFolder = folder.Folder();
        // Both modes must stop at the same point, before they look at their databases.
        for (const bool single : {true, false}) {
            selection.singleDatabaseMode = single;
            selection.databaseText = "a.fdb";
            selection.databaseListText = "a.fdb\nb.fdb";
            // The exact comparison below then also shows that a run which ends this early has
            // still cleared the list.
            messages.Add("alte Zeile");
            Run();
            std::string expected = c.expectedLine;
            // Replaces the two characters "{}"; every expected line holds them once, so find has a
            // hit.
            expected.replace(expected.find("{}"), 2, folder.Folder());
            EXPECT_EQ(messages.Lines(), Lines {expected});
        }
    }
    // Checked after all six runs, three cases in two modes: none of them called the operation or
    // showed a window.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ui.progressShown.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RunDriverTest, AnEmptyToolsFolderLooksInTheCurrentFolder)
{
    // An empty folder means that the tools are looked for by name in the current folder.
    context.State().toolsFolder.clear();
    selection.databaseText = "a.fdb";
    // The current folder belongs to the whole process. It is put back right after each run and
    // before any ASSERT, which would leave the test and strand the later ones in a deleted folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tools.Path());
    Run();
    std::filesystem::current_path(previous);
    ASSERT_EQ(calls.size(), 1u);

    // The same setting now fails, as the temporary directory itself is taken to hold no gfix. The
    // folder's name is empty, hence the two blanks in a row in the expected line.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    Run();
    std::filesystem::current_path(previous);
    EXPECT_EQ(messages.Lines(),
              Lines {"Das Hilfsprogramm GFix konnte nicht im Verzeichnis  gefunden werden"});
}

TEST_F(RunDriverTest, SingleModeRunsOnTheComboTextAndRemembersIt)
{
    selection.entries = {"b.fdb"};
    messages.Add("alte Zeile");
    // Left over from an earlier tool; the run has to drop it although this operation starts no
    // tool that would replace it.
    context.State().outputLines = {"alte Ausgabe"};
    // The operation fails on purpose, to show that remembering the name does not depend on
    // success.
    failing = {"neu.fdb"};
    selection.databaseText = "  neu.fdb \t";
    Run("ordner");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].database, "neu.fdb") << "blanks around the name are no part of it";
    EXPECT_EQ(calls[0].chosen, "ordner");
    EXPECT_EQ(calls[0].messagesBefore, 0) << "the messages list is cleared first";
    EXPECT_TRUE(context.State().outputLines.empty());
    EXPECT_EQ(selection.entries, (Lines {"b.fdb", "neu.fdb"}))
        << "added, trimmed, although the operation failed";
    EXPECT_EQ(messages.Lines(), Lines {"Bearbeite neu.fdb"}) << "no separator in single mode";
    EXPECT_TRUE(ui.messages.empty()) << "no summary in single mode";
    ASSERT_EQ(ui.progressShown.size(), 1u) << "one database has a progress window too";
    EXPECT_EQ(ui.progressShown[0].maximum, 1);
    EXPECT_EQ(ui.progressSteps, std::vector<int> {1});
    EXPECT_EQ(ui.progressClosed, 1);
    EXPECT_GE(ui.pendingMessagesProcessed, 1);

    // The second name has a leading blank: it is trimmed before the comparison with the entries,
    // so it matches "neu.fdb" and adds nothing.
    for (const char *known : {"b.fdb", " neu.fdb"}) {
        selection.databaseText = known;
        Run();
    }
    EXPECT_EQ(selection.entries, (Lines {"b.fdb", "neu.fdb"})) << "a known name is not added twice";
}

TEST_F(RunDriverTest, SingleModeNeedsAName)
{
    selection.databaseText = "";
    Run();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(messages.Lines(), Lines {"Es muss eine Datenbank angegeben werden"});
    EXPECT_TRUE(selection.entries.empty());

    // The earlier message was in the list already, so finding it only once also shows that this
    // second run cleared the list.
    selection.databaseText = " \t\r ";
    Run();
    EXPECT_TRUE(calls.empty()) << "a text of blanks counts as blank";
    EXPECT_EQ(messages.Lines(), Lines {"Es muss eine Datenbank angegeben werden"});
    EXPECT_TRUE(selection.entries.empty());
}

TEST_F(RunDriverTest, ListModeCountsSuccessesWarningsAndFailures)
{
    struct Case
    {
        std::string list;
        Lines failing;
        Lines expectedCalls;
        // The lines of the list with the blank ones included. They are the measure of the
        // progress, while the calls leave blank lines out.
        int lineCount;
        Kind expectedKind;
        std::string expectedSummary;
    };
    // For "a\nb\n\nc" that makes four lines and three calls. In "\n\n a \n" the two empty lines
    // and " a " give three, as the final break starts no further line. Carriage returns and tabs
    // around a name are trimmed. In the last case warn1 succeeds with a warning, b succeeds
    // without one and warn2 fails: two successes, one of them with a warning, and one failure.
    const Case cases[] = {
        {"a\nb\n\nc",
         {},
         {"a", "b", "c"},
         4,
         Kind::Information,
         "3 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen"},
        {"a\nb\n\nc",
         {"b"},
         {"a", "b", "c"},
         4,
         Kind::Error,
         "2 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen"},
        {"a\r\n  b\t\r\n",
         {"a", "b"},
         {"a", "b"},
         2,
         Kind::Error,
         "0 erfolgreich, davon 0 mit Warnung, 2 fehlgeschlagen"},
        {"\n\n a \n",
         {},
         {"a"},
         3,
         Kind::Information,
         "1 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen"},
        {"wirft\nb",
         {},
         {"wirft", "b"},
         2,
         Kind::Error,
         "1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen"},
        // A warning counts once for its own database only; a failure is never one.
        {"warn1\nb\nwarn2",
         {"warn2"},
         {"warn1", "b", "warn2"},
         3,
         Kind::Error,
         "2 erfolgreich, davon 1 mit Warnung, 1 fehlgeschlagen"},
    };
    for (const auto &c : cases) {
        calls.clear();
        // Assigning a fresh recorder empties all its records at once. The object stays the same,
        // so the context goes on writing to it.
        ui = RecordingUserInterface();
        failing = c.failing;
        selection.singleDatabaseMode = false;
        selection.databaseListText = c.list;
        Run();

        Lines called;
        for (const auto &call : calls)
            called.push_back(call.database);
        EXPECT_EQ(called, c.expectedCalls) << c.list;
        ASSERT_EQ(ui.progressShown.size(), 1u);
        EXPECT_EQ(ui.progressShown[0].message, "Bitte warten...");
        EXPECT_EQ(ui.progressShown[0].maximum, c.lineCount);
        EXPECT_EQ(ui.progressShown[0].startPosition, 0);
        // One step of 1 for each line, blank ones too, so the bar reaches its maximum exactly:
        // four steps for four lines.
        EXPECT_EQ(ui.progressSteps, std::vector<int>(static_cast<size_t>(c.lineCount), 1))
            << c.list;
        EXPECT_EQ(ui.progressClosed, 1);
        ASSERT_EQ(ui.messages.size(), 1u) << c.list;
        EXPECT_EQ(ui.messages[0].kind, c.expectedKind);
        EXPECT_EQ(ui.messages[0].text, c.expectedSummary);
        EXPECT_EQ(ui.messages[0].buttons, UserInterface::Buttons::Ok);

        const auto lines = messages.Lines();
        // A separator follows each database that was called, also a failed or throwing one, and
        // none follows a blank line.
        const auto separators = std::count(lines.begin(), lines.end(), std::string(61, '-'));
        EXPECT_EQ(separators, static_cast<long>(c.expectedCalls.size())) << c.list;
        // The counts went into the box, so nothing is written after the last separator.
        EXPECT_EQ(lines.back(), std::string(61, '-'));
    }
    EXPECT_TRUE(selection.entries.empty()) << "list runs add no combo entries";
}

TEST_F(RunDriverTest, ASummaryAsMessageEndsTheMessagesListInsteadOfABox)
{
    selection.singleDatabaseMode = false;
    // The bare name "warn" also begins with "warn", so it succeeds with a warning and is counted
    // under both numbers.
    selection.databaseListText = "a\nwarn";
    context.SetSummaryAsMessage(true);
    Run();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(messages.Lines().back(), "2 erfolgreich, davon 1 mit Warnung, 0 fehlgeschlagen");
}

TEST_F(RunDriverTest, EveryOperationOfAListRunGetsWhatTheActionCapturedUnchanged)
{
    selection.singleDatabaseMode = false;
    selection.databaseListText = "a\nb";
    // The blanks are there on purpose: the run trims database names, and the same treatment of the
    // captured value would show here.
    Run(" vier ");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto &call : calls)
        EXPECT_EQ(call.chosen, " vier ") << call.database;
}

TEST_F(RunDriverTest, AThrowingOperationIsReportedAndTheRunStillEndsProperly)
{
    selection.singleDatabaseMode = false;
    selection.databaseListText = "wirft";
    Run();
    // The order matters: the operation's own line stays, the text of the exception follows, and
    // the separator closes the database as after any other. The exception counts as a failure and
    // does not leave the run.
    EXPECT_EQ(messages.Lines(),
              (Lines {"Bearbeite wirft",
                      "Die Aktion wurde durch einen unerwarteten Fehler abgebrochen: kaputt",
                      std::string(61, '-')}));
    EXPECT_EQ(ui.progressClosed, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "0 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
}

TEST_F(RunDriverTest, AListOfBlankLinesOnlyNeedsANameAndShowsNoProgress)
{
    selection.singleDatabaseMode = false;
    // Texts without a name: none at all, lines of blanks, and a lone line break.
    for (const std::string list : {"", " \n\t\n", "\r\n"}) {
        ui = RecordingUserInterface();
        selection.databaseListText = list;
        Run();
        // The check comes before the progress window opens, so there is none to close and no
        // summary of zero databases.
        EXPECT_EQ(messages.Lines(), Lines {"Es muss mindestens eine Datenbank angegeben werden"});
        EXPECT_TRUE(ui.progressShown.empty());
        EXPECT_TRUE(ui.messages.empty());
    }
    EXPECT_TRUE(calls.empty());
}

// A recorder that lets a suite act while a tool runs, as a click on "Abbrechen" would.
class WaitingUserInterface : public RecordingUserInterface
{
public:
    // May stay empty; calling an empty std::function would throw, which is why the override tests
    // it first.
    std::function<void()> onWait;
    std::vector<std::string> steps;
    void RepaintWhileWaiting() override
    {
        // The base class goes first, so its own record of the repaint is made before the hook
        // changes anything.
        RecordingUserInterface::RepaintWhileWaiting();
        if (onWait)
            onWait();
    }
    // Keeps the texts in the order they were shown, so that the last one can be compared with the
    // step that was cancelled.
    void ShowProgressStep(const std::string &step) override { steps.push_back(step); }
};

// A cancel stops the running tool at once (a real one that would sleep for half a minute), starts
// no further tool, and ends the run with one line: the step, the database, its state and the
// skipped rest. No summary box follows.
TEST(RunDriverCancel, StopsTheRunningToolAndSkipsTheRestWithOneLine)
{
    TempFolder folder;
    folder.Write("gfix", "");
    folder.Write("gbak", "");
    // A list and a single run differ only in the end of the line: the skipped rest is mentioned
    // where there is one.
    for (const bool list : {true, false}) {
        MemoryMessagesList messages;
        WaitingUserInterface ui;
        ContextWithoutLocalServer context(messages, ui);
        context.State().toolsFolder = folder.Folder();
        // Needed here because this operation starts real tools, whose output goes to this file.
        context.State().outputFile = folder.File("Output.Txt");
        MemoryDatabaseSelection selection;
        selection.singleDatabaseMode = !list;
        selection.databaseText = " b ";
        // The cancel hits "b", the second name, so one database is done before it and "c" is left
        // over to be skipped.
        selection.databaseListText = "a\n b\n\nc\n";
        std::vector<std::string> called;
        const Operation operation = [&](MaintenanceContext &c, const std::string &database) {
            called.push_back(database);
            if (database != "b")
                return true;
            // Set before the tool starts: when the cancel comes, the run's last line ends with
            // this text.
            c.SetDatabaseState("die Datenbank ist getrennt");
            // The last line added before the tool starts is the step that the run's line quotes.
            c.Messages().Add("Warte auf " + database);
            c.RunTool("/bin/sleep 30");
            // Reached after the stop, since a cancelled RunTool returns as usual. The call must
            // start nothing, so the file "danach" must not appear.
            c.RunTool("/usr/bin/touch " + folder.File("danach"));
            return c.State().outputLines.empty();
        };
        // Called at the repaints while sleep runs, so the cancel is certain to meet a running
        // tool.
        ui.onWait = [&] { context.RequestCancel(); };
        const auto start = std::chrono::steady_clock::now();
        RunOnSelection(context, selection, operation);

        // Far below the 30 seconds of sleep and with room for a slow machine: only a stopped
        // process can end the run this early.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(called, list ? Lines({"a", "b"}) : Lines {"b"});
        EXPECT_FALSE(std::filesystem::exists(folder.File("danach"))) << "no tool after a cancel";
        // The lines of the second RunTool call; it replaced those of the stopped sleep, which
        // shows that it was asked and declined.
        EXPECT_EQ(context.State().outputLines, Lines {ToolRunner::kNotStartedAfterCancel});
        const std::string line
            = "Abgebrochen: \"Warte auf b\" für b wurde gestoppt; die Datenbank ist getrennt";
        EXPECT_EQ(messages.Lines().back(),
                  list ? line + "; die übrigen Datenbanken werden übersprungen" : line);
        EXPECT_TRUE(ui.messages.empty()) << "no summary box after a cancel";
        EXPECT_EQ(ui.progressClosed, 1);
        EXPECT_EQ(ui.steps.back(), "Warte auf b") << "the progress window shows the step";
    }
}

// What brings the database back after a cancel runs all the same (a step under RestoringState), and
// does not count as the cancelled step; later tools start no more. The run's line names the state
// that step reached, for a cancel of the user and for one from outside (a signal to end), where a
// list then says before the next database that the rest is skipped.
TEST(RunDriverCancel, TheRepairOfTheStateRunsAfterACancelAndTheLineNamesItsResult)
{
    TempFolder folder;
    folder.Write("gfix", "");
    folder.Write("gbak", "");
    struct Case
    {
        // True when the cancel comes through the polled source, false when it comes through
        // RequestCancel.
        bool fromOutside;
        bool list;
    };
    for (const Case c : {Case {false, false}, Case {true, false}, Case {true, true}}) {
        SCOPED_TRACE(std::to_string(c.fromOutside) + std::to_string(c.list));
        // The folder is shared by all cases; a file left by the one before would pass for a repair
        // that never ran.
        std::filesystem::remove(folder.File("danach"));
        std::filesystem::remove(folder.File("nicht"));
        MemoryMessagesList messages;
        WaitingUserInterface ui;
        ContextWithoutLocalServer context(messages, ui);
        context.State().toolsFolder = folder.Folder();
        context.State().outputFile = folder.File("Output.Txt");
        bool signalled = false;
        // The context asks this function, so setting the flag is enough to cancel. The flag stays
        // set, and a list therefore finds it again before its next database.
        context.SetCancelSource([&] { return signalled; });
        MemoryDatabaseSelection selection;
        selection.singleDatabaseMode = !c.list;
        selection.databaseText = "b";
        selection.databaseListText = "b\nc\n";
        const Operation operation = [&](MaintenanceContext &run, const std::string &database) {
            if (database != "b")
                return true;
            run.SetDatabaseState("die Datenbank ist abgeschaltet");
            run.Messages().Add("Warte auf " + database);
            run.RunTool("/bin/sleep 30");
            {
                // The scope is kept to the repair alone: touch starts in it despite the cancel,
                // and after the closing brace tools are declined again.
                const MaintenanceContext::RestoringState restoring(run);
                // This is the newest line in the messages list when the run ends, yet the run's
                // line has to quote "Warte auf b", the step that was cancelled.
                run.Messages().Add("Gib frei");
                run.RunTool("/usr/bin/touch " + folder.File("danach"));
            }
            // Read before the next RunTool, which would replace the code. A tool that never
            // started leaves no value, and that is not equal to 0, so the state would stay
            // "abgeschaltet".
            if (run.State().toolExitCode == 0)
                run.SetDatabaseState("die Datenbank ist wieder frei");
            run.RunTool("/usr/bin/touch " + folder.File("nicht"));
            return false;
        };
        ui.onWait = [&] {
            if (c.fromOutside)
                signalled = true;
            else
                context.RequestCancel();
        };
        RunOnSelection(context, selection, operation);

        EXPECT_TRUE(std::filesystem::exists(folder.File("danach"))) << "the repair ran";
        EXPECT_FALSE(std::filesystem::exists(folder.File("nicht"))) << "no work after a cancel";
        const std::string line
            = "Abgebrochen: \"Warte auf b\" für b wurde gestoppt; die Datenbank ist wieder frei";
        const std::vector<std::string> &lines = messages.Lines();
        ASSERT_GE(lines.size(), 2u);
        // The list goes on to "c", finds the source still set and adds kStopped, so the line about
        // "b" moves to the last place but one.
        if (c.list) {
            EXPECT_EQ(lines[lines.size() - 2], line);
            EXPECT_EQ(lines.back(), kStopped);
        } else {
            EXPECT_EQ(lines.back(), line);
        }
    }
}

} // namespace

namespace {

// A recorder of the durations the progress is told to follow, that lets a suite act while a tool
// runs.
class DurationUserInterface : public RecordingUserInterface
{
public:
    std::function<void()> onWait;
    // One entry for each call in the order made; it stays empty while the run knows no earlier
    // duration.
    std::vector<std::int64_t> expected;
    void RepaintWhileWaiting() override
    {
        RecordingUserInterface::RepaintWhileWaiting();
        if (onWait)
            onWait();
    }
    void ExpectProgressDuration(std::int64_t milliseconds) override
    {
        expected.push_back(milliseconds);
    }
};

} // namespace

// A cancelled step that began an action is named by the action and the database; a state the
// operation's own lines said already is not said again. (The databases are of another server, so
// that no login to the local one comes first.)
TEST(RunDriverCancel, TheLineNamesTheActionAndSaysEachSentenceOnce)
{
    TempFolder folder;
    folder.Write("gfix", "");
    folder.Write("gbak", "");
    // In the first two steps the quoted name is the word after "Beginne", and the database is the
    // chosen one, whether it stands before or after the arrow. The third step has no such form and
    // is quoted whole.
    const struct
    {
        const char *step;
        // The state the operation reached, and the line it adds itself when its tool was stopped.
        const char *state;
        // Null when the operation adds nothing. If it is set, it has already told that the
        // database stays disconnected, so the expected line ends at "gestoppt" without a state.
        const char *ownLine;
        const char *expected;
    } cases[] = {
        {"Beginne Sicherung von srv01:/daten/b.fdb => /sicherung/b.Bak", kDatabaseUnchanged,
         nullptr,
         "Abgebrochen: \"Sicherung\" für srv01:/daten/b.fdb wurde gestoppt; die Datenbank ist "
         "unverändert"},
        {"Beginne Wiederherstellung von /sicherung/b.Bak => srv01:/daten/b.fdb",
         kDatabaseUnchangedOnline, nullptr,
         "Abgebrochen: \"Wiederherstellung\" für srv01:/daten/b.fdb wurde gestoppt; die Datenbank "
         "ist unverändert "
         "und wieder für alle Benutzer freigegeben"},
        {"Die Sicherung wird erstellt", kDatabaseDisconnected,
         "Die Datenbank bleibt getrennt; mit \"Freigeben\" wird sie wieder für alle Benutzer "
         "freigegeben",
         "Abgebrochen: \"Die Sicherung wird erstellt\" für srv01:/daten/b.fdb wurde gestoppt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        MemoryMessagesList messages;
        DurationUserInterface ui;
        ContextWithoutLocalServer context(messages, ui);
        context.State().toolsFolder = folder.Folder();
        context.State().outputFile = folder.File("Output.Txt");
        MemoryDatabaseSelection selection;
        selection.singleDatabaseMode = true;
        selection.databaseText = "srv01:/daten/b.fdb";
        const Operation operation = [&](MaintenanceContext &run, const std::string &) {
            run.SetDatabaseState(c.state);
            run.Messages().Add(c.step);
            run.RunTool("/bin/sleep 30");
            // Added after the stop and thus newer than the step; the run's line must still quote
            // the step and not this sentence.
            if (c.ownLine)
                run.Messages().Add(c.ownLine);
            return false;
        };
        ui.onWait = [&] { context.RequestCancel(); };
        RunOnSelection(context, selection, operation);
        EXPECT_EQ(messages.Lines().back(), c.expected);
        // The line of the run comes directly after the operation's own one.
        if (c.ownLine)
            EXPECT_EQ(messages.Lines()[messages.Lines().size() - 2], c.ownLine);
    }
}

// A single run's progress follows the duration of the last run that succeeded, which each
// successful single run leaves; a failed or cancelled run and a list leave none.
TEST(RunDriverDurations, ASingleRunFollowsTheLastSuccessfulOne)
{
    TempFolder folder;
    folder.Write("gfix", "");
    folder.Write("gbak", "");
    MemoryMessagesList messages;
    DurationUserInterface ui;
    ContextWithoutLocalServer context(messages, ui);
    context.State().toolsFolder = folder.Folder();
    context.State().outputFile = folder.File("Output.Txt");
    // Stands in for the store of durations between runs, keyed by database, so the test can look
    // into it and plant values.
    std::map<std::string, std::int64_t> kept;
    // The first function reads and the second writes. Reading uses find because operator[] would
    // insert a 0 for an unknown name and spoil the counts checked later.
    context.SetRunDurations({[&](const std::string &database) -> std::optional<std::int64_t> {
                                 const auto found = kept.find(database);
                                 return found == kept.end() ? std::nullopt
                                                            : std::optional(found->second);
                             },
                             [&](const std::string &database, std::int64_t milliseconds) {
                                 kept[database] = milliseconds;
                             }});
    MemoryDatabaseSelection selection;
    selection.singleDatabaseMode = true;
    // Captured by reference, so the same operation can be switched to failure between runs.
    bool succeed = true;
    const Operation operation = [&](MaintenanceContext &run, const std::string &) {
        run.Messages().Add("Warte");
        run.RunTool("/bin/sleep 0.3");
        return succeed && run.State().toolExitCode == 0;
    };

    const std::string a = "srv01:/daten/a.fdb";
    selection.databaseText = a;
    RunOnSelection(context, selection, operation);
    EXPECT_TRUE(ui.expected.empty()) << "nothing known of it before";
    ASSERT_EQ(kept.count(a), 1u);
    // The sleep of 0.3 seconds gives at least 300 in milliseconds. The upper bound leaves room for
    // a slow machine and would still catch microseconds, which would be 300000 or more.
    EXPECT_GE(kept[a], 300);
    EXPECT_LT(kept[a], 5000);

    // A value no run here can reach: it is recognised when the progress is told to follow it, and
    // an overwrite by a real duration would show.
    kept[a] = 42000;
    succeed = false;
    RunOnSelection(context, selection, operation);
    // A duration is announced at the start, before the run can know that it will fail.
    EXPECT_EQ(ui.expected, std::vector<std::int64_t> {42000});
    EXPECT_EQ(kept[a], 42000) << "a failed run is no measure";

    ui.onWait = [&] { context.RequestCancel(); };
    // The operation would count a normal end as success again, so only the cancel can keep the
    // duration from being stored.
    succeed = true;
    RunOnSelection(context, selection, operation);
    EXPECT_EQ(kept[a], 42000) << "nor is a cancelled one";
    // The hook would cancel the list run at its first wait, and the stop request of the cancelled
    // run must not carry over into it.
    ui.onWait = {};
    context.ForgetStopRequest();

    selection.singleDatabaseMode = false;
    selection.databaseListText = a + "\nsrv01:/daten/b.fdb\n";
    RunOnSelection(context, selection, operation);
    // The two entries come from the failed and the cancelled single run. The list added none,
    // although the duration of its first database is known.
    EXPECT_EQ(ui.expected.size(), 2u) << "a list moves by its databases";
    EXPECT_EQ(kept.count("srv01:/daten/b.fdb"), 0u);
}
