/*
 * Starts real processes through MaintenanceContext::RunTool and checks what the runner leaves
 * behind: outputLines, toolExitCode and the output file. Small shell scripts in a temporary folder
 * play the tools and report what they see themselves, such as their arguments, environment and
 * descriptors. Each RunTool replaces the results of the one before, so a test reads them before
 * its next run. Some tests change the signal action or the standard descriptors of this very
 * process and have to put them back before they end, and the last one needs root.
 */
#include "runs/ToolRunner.h"
#include "platform/Process.h"
#include "runs/MaintenanceContext.h"
#include "support/OtherUser.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

// A context whose output file lies in a temporary folder, with tools written as small shell
// scripts.
class ToolRunnerTest : public ::testing::Test
{
protected:
    // The variable is removed first: a password inherited from the caller's environment would
    // reach every script and falsify the check for a command line without the switch.
    ToolRunnerTest() : context(messages, ui)
    {
        ::unsetenv("ISC_PASSWORD");
        context.State().outputFile = folder.File("Output.Txt");
        context.State().adminPassword = "geheim";
    }

    // Writes an executable script named name whose body is the given shell text.
    std::string Tool(const std::string &name, const std::string &body)
    {
        // The first line is required, since the runner starts the file directly and the kernel
        // takes the interpreter from there. Writing a name again replaces the earlier script.
        folder.Write(name, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(folder.File(name), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        return folder.File(name);
    }

    // Returns a copy of the lines, so a result stays valid after the next run.
    Lines Run(const std::string &commandLine)
    {
        context.RunTool(commandLine);
        return context.State().outputLines;
    }

    // The output file, the recorders and the scripts are used by the context, so they are declared
    // before it and are destroyed after it.
    TempFolder folder;
    MemoryMessagesList messages;
    RecordingUserInterface ui;
    MaintenanceContext context;
};

struct OutputCase
{
    const char *what;
    const char *script;
    Lines expected;
};

TEST_F(ToolRunnerTest, ReadsBackWhatTheToolPrinted)
{
    // In the first case all lines after "b" are empty or hold only blanks and go, while the empty
    // line between "a" and "b" stays. The octal \374 is the byte 0xfc. Its expected literal is
    // split in two because the f of "fung" would otherwise be read as a further hexadecimal digit.
    const OutputCase cases[] = {
        {"trailing blank lines go, inner ones stay",
         "printf 'a\\n\\nb\\n\\n   \\n\\t\\n\\n'",
         {"a", "", "b"}},
        {"only blank lines leave nothing", "printf '\\n  \\n\\r\\n'", {}},
        {"CR, LF and CR LF end lines", "printf 'x\\r\\ny\\rz\\nw'", {"x", "y", "z", "w"}},
        {"standard error in the order written",
         "echo one; echo two >&2; echo three; echo four >&2",
         {"one", "two", "three", "four"}},
        {"bytes beyond 7 bits unchanged",
         "printf 'Pr\\374fung \\344\\n'",
         {"Pr\xfc"
          "fung \xe4"}},
        {"leading blanks of a line stay", "printf '   eingerückt\\n'", {"   eingerückt"}},
        {"a non-zero code after output adds nothing", "echo kaputt; exit 2", {"kaputt"}},
    };
    for (const auto &c : cases) {
        const std::string program = Tool("tool", c.script);
        EXPECT_EQ(Run(program), c.expected) << c.what;
    }
    EXPECT_TRUE(messages.Lines().empty()) << "the runner never writes to the messages list";
}

TEST_F(ToolRunnerTest, AToolThatPrintsNothingLeavesAnEmptyOutputFileAndNoLines)
{
    // Stale content in the file and in outputLines: a tool without output has to clear both, and
    // not leave the old answer to be taken for its own.
    folder.Write("Output.Txt", "altes Ergebnis\n");
    context.State().outputLines = {"vorher"};
    EXPECT_EQ(Run(Tool("quiet", "true")), Lines {});
    ASSERT_TRUE(std::filesystem::exists(folder.File("Output.Txt")));
    EXPECT_EQ(std::filesystem::file_size(folder.File("Output.Txt")), 0u);
}

TEST_F(ToolRunnerTest, AProgramThatCannotBeStartedGivesExactlyTheCallLine)
{
    // A missing file, a name that is not found, a line of blanks only and a folder instead of a
    // program. All four give the same single line, with no exit code beside it.
    for (const std::string &commandLine :
         {folder.File("fehlt") + " -h 0", std::string("wk-kein-solches-programm -x"),
          std::string("   "), folder.Folder() + " -h 0"}) {
        EXPECT_EQ(Run(commandLine), Lines {ToolRunner::kCallFailed}) << commandLine;
    }
    // The script is a regular file, so a path below it cannot exist.
    EXPECT_EQ(Run(Tool("noexec", "true") + "/x"), Lines {ToolRunner::kCallFailed});
}

TEST_F(ToolRunnerTest, AnOutputFileThatCannotBeCreatedStartsNoProcess)
{
    // The script leaves a file when it runs, so its absence proves that the failed output file was
    // noticed before the start.
    const std::string program = Tool("marker", "touch '" + folder.File("started") + "'");
    context.State().outputFile = folder.File("fehlt/Output.Txt");
    EXPECT_EQ(Run(program), Lines {ToolRunner::kOutputFileFailed});
    EXPECT_FALSE(std::filesystem::exists(folder.File("started")));
}

TEST_F(ToolRunnerTest, ASilentFailureOrASignalLeavesALineNamingIt)
{
    // The code is named only when the tool printed nothing to explain it; output of blank lines
    // counts as nothing.
    EXPECT_EQ(Run(Tool("code3", "exit 3")), Lines {"Das Programm wurde mit dem Code 3 beendet"});
    EXPECT_EQ(Run(Tool("blank3", "printf '\\n \\n'; exit 3")),
              Lines {"Das Programm wurde mit dem Code 3 beendet"});
    EXPECT_EQ(Run(Tool("killed", "kill -9 $$")),
              Lines {"Das Programm wurde durch das Signal 9 abgebrochen"});
    // Unlike an exit code, a signal is named even after output, because half an answer could be
    // taken for a whole one. Here $$ is the shell that runs the script.
    EXPECT_EQ(Run(Tool("killedlate", "echo halb fertig; kill -TERM $$")),
              (Lines {"halb fertig", "Das Programm wurde durch das Signal 15 abgebrochen"}));
    EXPECT_EQ(Run(Tool("zero", "exit 0")), Lines {});
}

TEST_F(ToolRunnerTest, TellsTheExitCodeOnlyOfAToolThatEndedByItself)
{
    struct CodeCase
    {
        const char *what;
        std::string commandLine;
        // Empty when there is no code to tell: the tool was killed or never started. A reader that
        // tests for 0 then does not take it for success.
        std::optional<int> code;
    };
    const CodeCase cases[] = {
        {"success", Tool("null", "exit 0"), 0},
        {"a code after output", Tool("eins", "echo kann nicht; exit 1"), 1},
        {"a silent code", Tool("stumm", "exit 4"), 4},
        {"killed", Tool("tot", "echo halb; kill -KILL $$"), std::nullopt},
        {"not started", folder.File("fehlt"), std::nullopt},
    };
    for (const auto &c : cases) {
        context.RunTool(c.commandLine);
        EXPECT_EQ(context.State().toolExitCode, c.code) << c.what;
    }
    // The third way to have no code: the tool itself is fine, but its output file lies in a folder
    // that does not exist.
    context.State().outputFile = folder.File("fehlt/Output.Txt");
    context.RunTool(Tool("null", "exit 0"));
    EXPECT_EQ(context.State().toolExitCode, std::nullopt) << "no output file";
}

// Some schedulers start their jobs with SIGCHLD ignored; the kernel then reaps the children itself
// and waitpid has no status to give.
TEST_F(ToolRunnerTest, AProcessThatIgnoresSigchldStillGetsTheExitStatus)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Holds the earlier action, to be put back at the end, as it applies to the whole process and
    // would reach the other tests.
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);

    // The usual result in spite of the ignored signal: a status of 3 can only be read if the
    // kernel kept the ended child.
    EXPECT_EQ(Run(Tool("code3", "exit 3")), Lines {"Das Programm wurde mit dem Code 3 beendet"});
    EXPECT_EQ(context.State().toolExitCode, 3);
    struct sigaction now = {};
    ::sigaction(SIGCHLD, nullptr, &now);
    // The run leaves the default action in place and does not return to ignoring the signal.
    EXPECT_EQ(now.sa_handler, SIG_DFL);

    ::sigaction(SIGCHLD, &before, nullptr);
}

TEST_F(ToolRunnerTest, ThePasswordReachesTheToolThroughItsEnvironmentNeverThroughArgv)
{
    // The script writes each argument on a line of its own. The variable is written in brackets if
    // it is set at all, so an empty password gives "[]" and an unset variable an empty file.
    const std::string program = Tool(
        "record",
        "printf '%s\\n' \"$@\" > '" + folder.File("argv")
            + "'\n"
              "if [ \"${ISC_PASSWORD+set}\" = set ]; then printf '[%s]' \"$ISC_PASSWORD\"; fi > '"
            + folder.File("env") + "'");
    struct PasswordCase
    {
        std::string password;
        std::string passwordSwitch;
    };
    // Passwords that are hard to cut out of a line: an empty one, one with two blanks in a row,
    // one with quotes, and the switch in lower case.
    const PasswordCase cases[] = {{"geheim", " -Password "},
                                  {"", " -Password "},
                                  {"mit  Leer zeichen", " -Password "},
                                  {"\"zitiert\"", " -Password "},
                                  {"klein", " -password "}};
    for (const auto &c : cases) {
        context.State().adminPassword = c.password;
        // For "geheim" the line reads -h 0 -User sysdba -Password geheim "/db/mit blank.fdb". The
        // switch and its value go, and five arguments are left, the quoted path as one of them.
        EXPECT_EQ(Run(program + " -h 0 -User sysdba" + c.passwordSwitch + c.password
                      + " \"/db/mit blank.fdb\""),
                  Lines {});
        EXPECT_EQ(folder.Read("argv"), "-h\n0\n-User\nsysdba\n/db/mit blank.fdb\n")
            << "[" << c.password << "]";
        EXPECT_EQ(folder.Read("env"), "[" + c.password + "]");
    }
    context.State().adminPassword = "geheim";
    // Here the password ends the line, with nothing behind it to mark where it stops.
    EXPECT_EQ(Run(program + " -b \"a\" \"b\"  -User sysdba -Password geheim"), Lines {});
    EXPECT_EQ(folder.Read("argv"), "-b\na\nb\n-User\nsysdba\n");
    EXPECT_EQ(folder.Read("env"), "[geheim]");

    // A command line without the switch leaves the environment as it is.
    EXPECT_EQ(Run(program + " stop"), Lines {});
    // The file is written anew by each run, so this is the answer to "stop" and not that of the
    // run before.
    EXPECT_EQ(folder.Read("argv"), "stop\n");
    EXPECT_EQ(folder.Read("env"), "");
}

TEST_F(ToolRunnerTest, CutsOnlyAWholePasswordSwitch)
{
    struct CutCase
    {
        std::string commandLine, password, expected;
        bool cut;
    };
    // The password has to end where a word ends: "pw" is not cut out of "pwx". Both -Password and
    // -password are known, -PASSWORD is not. With an empty password the switch goes together with
    // one blank, which leaves a single blank before "db". A line without a whole switch comes back
    // unchanged.
    const CutCase cases[] = {
        {"gfix -User u -Password pw \"db\"", "pw", "gfix -User u \"db\"", true},
        {"gbak -b \"a\" \"b\"  -User u -Password pw", "pw", "gbak -b \"a\" \"b\"  -User u", true},
        {"gfix -m -i -user u -password pw \"db\"", "pw", "gfix -m -i -user u \"db\"", true},
        {"gfix -User u -Password  \"db\"", "", "gfix -User u \"db\"", true},
        {"gfix -User u -Password pwx \"db\"", "pw", "gfix -User u -Password pwx \"db\"", false},
        {"gfix -User u -PASSWORD pw \"db\"", "pw", "gfix -User u -PASSWORD pw \"db\"", false},
        {"net stop FirebirdServer", "pw", "net stop FirebirdServer", false},
    };
    for (const auto &c : cases) {
        // The flag tells whether something was cut, which the text alone would not say without a
        // comparison.
        const auto [text, cut] = ToolRunner::CutPasswordSwitch(c.commandLine, c.password);
        EXPECT_EQ(text, c.expected) << c.commandLine;
        EXPECT_EQ(cut, c.cut) << c.commandLine;
    }
}

TEST_F(ToolRunnerTest, NeverUsesAShell)
{
    const std::string program = Tool("echoargs", "printf '%s\\n' \"$@\"");
    const std::string marker = folder.File("marker");
    // Double quotes hold a word together and are removed. Single quotes, the semicolon and $( have
    // no meaning and arrive as plain characters, so the words after the semicolon are arguments
    // and neither touch is run.
    EXPECT_EQ(Run(program + " \"a;b\" ; touch " + marker + " $(touch " + marker + ") '*'"),
              (Lines {"a;b", ";", "touch", marker, "$(touch", marker + ")", "'*'"}));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ToolRunnerTest, TheToolsStandardInputIsEmptySoThatAQuestionNeverWaits)
{
    // The script first names its own standard input, then reads from it. The read meets the end of
    // the file at once, so the answer is empty and the script goes on.
    const std::string program
        = Tool("stdin", "readlink /proc/$$/fd/0; read answer; echo \"[$answer]\"");
    EXPECT_EQ(Run(program), (Lines {"/dev/null", "[]"}));
}

TEST_F(ToolRunnerTest, TheRunnersOwnLinesAreKnownAsSuch)
{
    // The fixed lines and the built ones are both covered, so a caller can tell the runner's words
    // from the output of a tool.
    for (const std::string &line :
         {std::string(ToolRunner::kCallFailed), std::string(ToolRunner::kOutputFileFailed),
          std::string(ToolRunner::kEndUnknown), std::string(ToolRunner::kStoppedLine),
          ToolRunner::ExitCodeLine(1), ToolRunner::SignalLine(9),
          ToolRunner::NotWrittenLine("Auf dem Datenträger ist kein Platz mehr frei")})
        EXPECT_TRUE(ToolRunner::IsRunnerLine(line)) << line;
    // A line a tool could print itself must not be taken for one of the runner's.
    EXPECT_FALSE(ToolRunner::IsRunnerLine("Summary of validation errors"));
}

TEST_F(ToolRunnerTest, WaitsForTheEndWhileRepaintingWithoutTakingInput)
{
    const std::string program = Tool("slow", "sleep 0.4; echo fertig");
    EXPECT_EQ(Run(program), Lines {"fertig"});
    EXPECT_EQ(ui.pendingMessagesProcessed, 1) << "input is processed once, right after the start";
    // At most 50 ms apart, 0.4 seconds allow about eight repaints; five leaves room for a busy
    // machine.
    EXPECT_GE(ui.repaintsWhileWaiting, 5) << "the window repaints at most 50 ms apart";
}

// Whatever standard descriptors this program was started with (a scheduler may close any of them),
// the tool gets the empty input and the runner's pipe, and its answer arrives.
TEST_F(ToolRunnerTest, TheToolsStandardDescriptorsDoNotDependOnThisProgramsOwn)
{
    // Each descriptor of the script's shell is looked up by $$, which stays the shell's own number
    // inside the pipeline. A pipe reads as "pipe:[number]", and cut drops the number, which
    // changes from run to run.
    const std::string program
        = Tool("descriptors", "for d in 0 1 2; do readlink /proc/$$/fd/$d | cut -d: -f1; "
                              "done; echo Befund >&2");
    const Lines expected {"/dev/null", "pipe", "pipe", "Befund"};
    // With descriptor 0 closed, the next file opened by this process would get that number; with
    // all three closed, the runner's pipe itself can land on them.
    for (const std::vector<int> &closed : {std::vector<int> {0}, std::vector<int> {0, 1, 2}}) {
        // Kept above the standard descriptors, so that none of them stays taken by its copy.
        std::vector<int> saved;
        // The copies are closed when a program is executed, so the tool does not inherit them.
        for (int descriptor : closed)
            saved.push_back(::fcntl(descriptor, F_DUPFD_CLOEXEC, 10));
        for (int descriptor : closed)
            ::close(descriptor);
        // Nothing is checked yet, as a failure could not be printed while the descriptors are
        // closed. The result waits until they are back.
        const Lines output = Run(program);
        // Puts each descriptor back under its old number and closes the copy.
        for (size_t i = 0; i < closed.size(); ++i) {
            ::dup2(saved[i], closed[i]);
            ::close(saved[i]);
        }
        EXPECT_EQ(output, expected) << closed.size() << " descriptors closed";
        EXPECT_EQ(folder.Read("Output.Txt"), "/dev/null\npipe\npipe\nBefund\n");
    }
}

// Runs that overlap and share one output file (two programs with the same OutputText) each get
// their own tool's answer; the file holds the answer of one whole run.
TEST_F(ToolRunnerTest, OverlappingRunsWithOneOutputFileEachGetTheirOwnAnswer)
{
    // Five lines with pauses between them stretch a run to about a tenth of a second, so the two
    // threads are bound to overlap.
    const std::string program
        = Tool("talk", "for i in 1 2 3 4 5; do echo \"$1 $i\"; sleep 0.02; done");
    // Each thread has a context and recorders of its own; only the output file is shared. A
    // differing answer is handed out through output, and the check follows after the join.
    auto runAs = [&](const std::string &name, Lines &output) {
        MemoryMessagesList ownMessages;
        RecordingUserInterface ownUi;
        MaintenanceContext own(ownMessages, ownUi);
        own.State().outputFile = folder.File("Output.Txt");
        for (int round = 0; round < 5 && output.empty(); ++round) {
            own.RunTool(program + " " + name);
            if (own.State().outputLines
                != Lines {name + " 1", name + " 2", name + " 3", name + " 4", name + " 5"})
                output = own.State().outputLines;
        }
    };
    Lines wrongA;
    Lines wrongB;
    std::thread a([&] { runAs("A", wrongA); });
    std::thread b([&] { runAs("B", wrongB); });
    a.join();
    b.join();
    EXPECT_EQ(wrongA, Lines {});
    EXPECT_EQ(wrongB, Lines {});
    const std::string file = folder.Read("Output.Txt");
    // Which thread finishes last is open, but the file must hold five lines of a single one, with
    // no mixture of both.
    EXPECT_TRUE(file == "A 1\nA 2\nA 3\nA 4\nA 5\n" || file == "B 1\nB 2\nB 3\nB 4\nB 5\n") << file;
    // Read and write for the owner and nothing for anyone else.
    EXPECT_EQ(std::filesystem::status(folder.File("Output.Txt")).permissions()
                  & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Collects the names left in the folder, where the output file must be the only one with
    // "Output" in it.
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(),
                      [](const std::string &name) { return name.find("Output") != name.npos; }),
        1)
        << "no temporary file is left beside the output file";
}

// A cancelled run stops its tool: politely first, by force after the grace period. What the tool
// printed stays, the runner's line follows, and no exit code is told.
TEST_F(ToolRunnerTest, ACancelledRunStopsItsToolAndSaysSo)
{
    using Clock = std::chrono::steady_clock;
    struct StopCase
    {
        const char *what;
        const char *script;
        // Lower bound of the duration: it proves that the grace period was really granted before
        // force was used.
        double atLeastSeconds;
        double atMostSeconds;
    };
    // The first script dies of SIGTERM and is gone within two seconds. The second ignores the
    // signal, and the sleep it starts inherits that, so only force ends it: not before the grace
    // period is over and at most two seconds later.
    const StopCase cases[] = {
        {"ends on SIGTERM", "echo begonnen; sleep 30", 0.0, 2.0},
        {"ignores SIGTERM", "trap '' TERM; echo begonnen; sleep 30",
         platform::kStopGraceMilliseconds / 1000.0, platform::kStopGraceMilliseconds / 1000.0 + 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder and context for each case, because a stop request stays set and would
        // keep the next tool from starting.
        WaitingUserInterface hooked;
        MaintenanceContext own(messages, hooked);
        own.State().outputFile = folder.File("Output.Txt");
        const std::string started = folder.File("started");
        // Left by the case before, the file would trigger the cancel before this script has
        // started.
        std::filesystem::remove(started);
        // Cancels only when the script has left its mark, so the stop meets a running tool and not
        // one still being started.
        hooked.whileWaiting = [&] {
            if (std::filesystem::exists(started))
                own.RequestCancel();
        };
        const std::string program = Tool("long", std::string(c.script) + "\n");
        // The exec replaces the marking shell by the real script, so the process that gets the
        // signal is the one under test and not a parent waiting for it.
        const std::string marked
            = Tool("marked", "touch '" + started + "'; exec '" + program + "'");
        const auto begin = Clock::now();
        own.RunTool(marked);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        EXPECT_EQ(own.State().outputLines, (Lines {"begonnen", ToolRunner::kStoppedLine}));
        EXPECT_EQ(own.State().toolExitCode, std::nullopt);
        EXPECT_GE(seconds, c.atLeastSeconds);
        EXPECT_LE(seconds, c.atMostSeconds);
        EXPECT_TRUE(own.StopRequested()) << "a cancelled run skips the rest";
    }
}

// Run as root (as the suites are), a tool that a user other than root may change, or that lies in
// a folder such a user may change, would run with root's rights: it is not started.
TEST_F(ToolRunnerTest, RootStartsNoToolThatAnotherUserMayChange)
{
    // Only root can give files to another user, and the refusal is tied to running as root.
    ASSERT_EQ(geteuid(), 0u) << "the suites run as root";
    const gid_t team = UnusedGroupId();
    const std::string tools = folder.File("tools");
    const std::string gbak = tools + "/gbak";
    const std::string ran = folder.File("ran");
    struct Case
    {
        const char *what;
        uid_t folderOwner;
        unsigned folderMode;
        uid_t toolOwner;
        gid_t toolGroup;
        unsigned toolMode;
        // The text put into RefusalLine; it names the path at fault, the folder or the tool.
        std::string reason; // empty: the tool runs
    };
    // Each case after the first changes one thing only. Mode 0777 lets everyone write to the
    // folder and so replace the tool in it, although the tool itself is root's with 0755. Mode
    // 0775 lets the tool's group write, and that group is not root's.
    const Case cases[] = {
        {"root's own", 0, 0755, 0, 0, 0755, ""},
        {"a folder of another user", kNobodyUser, 0755, 0, 0, 0755,
         tools + " gehört dem Benutzer nobody"},
        {"a folder every user may write", 0, 0777, 0, 0, 0755,
         "andere Benutzer als root dürfen " + tools + " ändern"},
        {"a tool of another user", 0, 0755, kNobodyUser, 0, 0755,
         gbak + " gehört dem Benutzer nobody"},
        {"a tool its group may write", 0, 0755, 0, team, 0775,
         "andere Benutzer als root dürfen " + gbak + " ändern"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that no owner or mode of the one before remains.
        std::filesystem::remove_all(tools);
        std::filesystem::remove(ran);
        std::filesystem::create_directory(tools);
        folder.Write("tools/gbak", "#!/bin/sh\ntouch '" + ran + "'\n");
        ASSERT_EQ(chown(tools.c_str(), c.folderOwner, 0), 0);
        // Set explicitly, as the mode given at creation is narrowed by the umask and 0777 would
        // not be reached.
        ASSERT_EQ(chmod(tools.c_str(), c.folderMode), 0);
        ASSERT_EQ(chown(gbak.c_str(), c.toolOwner, c.toolGroup), 0);
        ASSERT_EQ(chmod(gbak.c_str(), c.toolMode), 0);
        // The script ignores these arguments; they only make the line look like a real call.
        const Lines output = Run(gbak + " -b x.fdb x.Bak");
        if (c.reason.empty()) {
            EXPECT_TRUE(output.empty());
            EXPECT_TRUE(std::filesystem::exists(ran));
        } else {
            EXPECT_EQ(output, Lines {ToolRunner::RefusalLine(c.reason)});
            // The refusal also has to be known as the runner's own line, so that it is not read as
            // an answer of gbak.
            EXPECT_TRUE(ToolRunner::IsRunnerLine(output.front()));
            EXPECT_FALSE(std::filesystem::exists(ran)) << "the tool never started";
        }
    }
}

} // namespace
