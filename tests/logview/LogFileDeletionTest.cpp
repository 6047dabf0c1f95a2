/*
 * Checks what the user is told and what becomes of the file when the log named in the settings is
 * to be deleted. Each test sets the answer of a recording user interface in advance, calls
 * DeleteLogFile, and then compares the return value, the file and the recorded messages.
 */
#include "logview/LogFileDeletion.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using Answer = UserInterface::Answer;

namespace {

// The log file the settings name, in a folder of the test's own.
class LogFileDeletionTest : public ::testing::Test
{
protected:
    // Sets the path without creating a file, so a test that writes nothing starts with the log
    // missing.
    void SetUp() override { m_context.State().logFile = m_folder.File("firebird.log"); }

    TempFolder m_folder;
    MemoryMessagesList m_messages;
    RecordingUserInterface m_ui;
    // Built from the two members above, which therefore have to be declared first.
    MaintenanceContext m_context {m_messages, m_ui};
};

TEST_F(LogFileDeletionTest, DeleteLogReportsAMissingFileBeforeAsking)
{
    EXPECT_FALSE(DeleteLogFile(m_context));
    // Questions are recorded in the same list, so a count of one shows that none was asked.
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, kNoLogFile);
    EXPECT_EQ(m_ui.messages[0].kind, UserInterface::MessageKind::Error);
}

TEST_F(LogFileDeletionTest, DeleteLogOnlyAfterYes)
{
    m_folder.Write("firebird.log", "host\tWed Dec 16 04:51:53 2026\n");
    m_ui.answer = Answer::No;
    EXPECT_FALSE(DeleteLogFile(m_context));
    EXPECT_TRUE(std::filesystem::exists(m_context.State().logFile));
    EXPECT_EQ(m_ui.messages.back().text,
              std::string(kDeleteQuestion) + "\r\n\r\nLogdatei: " + m_context.State().logFile);
    EXPECT_EQ(m_ui.messages.back().buttons, UserInterface::Buttons::YesNoDefaultNo);

    m_ui.answer = Answer::Yes;
    EXPECT_TRUE(DeleteLogFile(m_context));
    EXPECT_FALSE(std::filesystem::exists(m_context.State().logFile));
}

// The inner folder keeps the outer one from being empty; std::filesystem::remove would delete an
// empty folder and the failure would not occur.
TEST_F(LogFileDeletionTest, DeleteLogThatCannotBeDeletedSaysSo)
{
    // A folder in the log file's place exists but cannot be removed as a file.
    std::filesystem::create_directories(m_folder.Path() / "firebird.log" / "inhalt");
    m_ui.answer = Answer::Yes;
    EXPECT_FALSE(DeleteLogFile(m_context));
    EXPECT_EQ(m_ui.messages.back().text, kLogNotDeleted);
}

} // namespace
