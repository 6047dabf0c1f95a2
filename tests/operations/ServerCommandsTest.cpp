/*
 * Runs the server start and stop commands against a scripted systemctl, so that no real service is
 * touched. The fixture puts a shell script at the front of PATH; StopServer and StartServer reach
 * it through the normal tool call, and the tests then compare the recorded arguments, the message
 * list and the dialogs. Answers must be written before a command that calls the script. The last
 * test needs no script and checks how the unit name is chosen from service files in given folders.
 */
#include "operations/ServerCommands.h"
#include "platform/ServiceControl.h"
#include "runs/ToolRunner.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using Answer = UserInterface::Answer;

// Stands in for the check whether the server is running; answering false lets StartServer go on to
// call systemctl.
const auto kServerDown = [] { return false; };

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched word is
// not replaced again. The searched word must not be empty, or the loop would never end.
void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A systemctl first on PATH that records its arguments and prints what the test scripts for each
// call (one line of the answers file per call, "-" for nothing).
class ServerCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string script = R"(#!/bin/sh
echo "$*" >> 'CALLS'
n=$(wc -l < 'CALLS')
answer=$(sed -n "${n}p" 'ANSWERS')
[ "$answer" = - ] || echo "$answer"
)";
        replaceAll(script, "CALLS", m_folder.File("calls"));
        replaceAll(script, "ANSWERS", m_folder.File("answers"));
        m_folder.Write("bin/systemctl", script);
        std::filesystem::permissions(m_folder.File("bin/systemctl"),
                                     std::filesystem::perms::owner_all);
        // Kept as a string copy because setenv may invalidate what getenv returned. The old
        // folders stay on PATH behind the new one, since the script itself needs wc and sed.
        m_oldPath = std::getenv("PATH");
        ::setenv("PATH", (m_folder.Folder() + "bin:" + m_oldPath).c_str(), 1);
        m_context.State().outputFile = m_folder.File("Output.Txt");
        m_context.State().logFile = m_folder.File("firebird.log");
    }
    // PATH belongs to the whole process, so later tests would otherwise keep searching this test's
    // folder.
    void TearDown() override { ::setenv("PATH", m_oldPath.c_str(), 1); }

    void Answers(const std::string &lines) { m_folder.Write("answers", lines); }
    std::vector<std::string> Calls() const
    {
        // The script creates this file on its first call, so a missing file means that nothing was
        // run.
        if (!std::filesystem::exists(m_folder.File("calls")))
            return {};
        std::vector<std::string> lines;
        std::string text = m_folder.Read("calls");
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    // The unit name depends on the machine running the tests, so it is looked up rather than
    // written out.
    std::string StopCall() const
    {
        return "--no-ask-password stop "
               + platform::FirebirdServiceUnit(platform::SystemdUnitFolders());
    }

    TempFolder m_folder;
    std::string m_oldPath;
    MemoryMessagesList m_messages;
    RecordingUserInterface m_ui;
    // Must stay below the message list and user interface, because members are built in
    // declaration order and this one is handed both.
    MaintenanceContext m_context {m_messages, m_ui};
};

TEST_F(ServerCommandsTest, StopAsksFirstAndNoRunsNothing)
{
    m_messages.Add("vorher");
    m_ui.answer = Answer::No;
    EXPECT_FALSE(StopServer(m_context));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text,
              std::string(kStopQuestion) + "\r\n\r\nDienst: "
                  + platform::FirebirdServiceUnit(platform::SystemdUnitFolders()));
    EXPECT_EQ(m_ui.messages[0].kind, UserInterface::MessageKind::Warning);
    EXPECT_EQ(m_ui.messages[0].buttons, UserInterface::Buttons::YesNoDefaultNo);
    // Declining leaves earlier messages in place, whereas a confirmed stop replaces them.
    EXPECT_EQ(m_messages.Lines(), std::vector<std::string> {"vorher"});
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ServerCommandsTest, StopRunsGuardianThenServerAndJudgesByOutput)
{
    using Lines = std::vector<std::string>;
    // Any output counts as failure. Text from the first call ends the stop after one call; silence
    // there and text from the second gives two calls and the other message.
    const struct
    {
        std::string answers;
        size_t callCount;
        Lines lines;
        bool result;
    } cases[] = {
        {"-\n-\n", 2, {kServerStopped}, true},
        {"Failed to stop firebird3.0.service: Access denied\n",
         1,
         {kGuardianNotStopped, "Failed to stop firebird3.0.service: Access denied"},
         false},
        {"-\nJob failed\n", 2, {kServerNotStopped, "Job failed"}, false},
    };
    for (const auto &c : cases) {
        std::filesystem::remove(m_folder.File("calls"));
        Answers(c.answers);
        m_messages.Add("vorher");
        m_ui.answer = Answer::Yes;
        EXPECT_EQ(StopServer(m_context), c.result);
        EXPECT_EQ(m_messages.Lines(), c.lines) << "the German line, then what systemctl said";
        // Both stop calls name the same unit, so the expected list is one line repeated.
        EXPECT_EQ(Calls(), std::vector<std::string>(c.callCount, StopCall()));
    }
}

TEST_F(ServerCommandsTest, AStartOfARunningServerRunsNothingAndSaysSo)
{
    // A failure text is scripted so that an unwanted systemctl call would show up in the result.
    Answers("Job failed\n");
    EXPECT_TRUE(StartServer(m_context, [] { return true; }));
    EXPECT_EQ(m_messages.Lines(), std::vector<std::string> {kServerAlreadyRunning});
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ServerCommandsTest, StartRunsTheGuardianOnly)
{
    Answers("-\n");
    EXPECT_TRUE(StartServer(m_context, kServerDown));
    EXPECT_EQ(m_messages.Lines(), std::vector<std::string> {kGuardianStarted});
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_THAT(Calls()[0], ::testing::StartsWith("--no-ask-password start "));

    // The leading dash only fills the line of the start already made above; this start is call 2
    // and reads "Unit not found".
    Answers("-\nUnit not found\n");
    EXPECT_FALSE(StartServer(m_context, kServerDown));
    EXPECT_EQ(m_messages.Lines(),
              (std::vector<std::string> {kGuardianNotStarted, "Unit not found"}));
}

TEST_F(ServerCommandsTest, AStartThatCannotRunCountsAsFailure)
{
    ::setenv("PATH", m_folder.File("leer").c_str(), 1);
    // PATH now holds just a folder that was never created, so systemctl cannot be found and the
    // runner's own failure text takes the place of tool output.
    EXPECT_FALSE(StartServer(m_context, kServerDown));
    EXPECT_EQ(m_messages.Lines(),
              (std::vector<std::string> {kGuardianNotStarted, ToolRunner::kCallFailed}));
}

TEST(ServiceUnit, FirstKnownUnitWithAServiceFileElseFirebird)
{
    TempFolder folder;
    const std::vector<std::string> folders = {folder.Folder() + "etc/", folder.Folder() + "lib/"};
    EXPECT_EQ(platform::FirebirdServiceUnit(folders), "firebird");
    folder.Write("lib/firebird3.0.service", "");
    EXPECT_EQ(platform::FirebirdServiceUnit(folders), "firebird3.0");
    folder.Write("etc/firebird4.0.service", "");
    EXPECT_EQ(platform::FirebirdServiceUnit(folders), "firebird4.0");
    // The files pile up, so each step shows which name wins over those before it. Here a unit in
    // the second folder beats one in the first: the order of names outranks the order of folders.
    folder.Write("lib/firebird-superserver.service", "");
    EXPECT_EQ(platform::FirebirdServiceUnit(folders), "firebird-superserver");
}

} // namespace
