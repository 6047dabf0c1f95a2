#pragma once

#include "support/PasswordChecks.h"

#include "runs/MaintenanceContext.h"
#include "support/FirebirdTestDatabase.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// A maintenance context that runs the real tools and keeps every command line it was given.
class RecordingContext : public MaintenanceContext
{
public:
    using MaintenanceContext::MaintenanceContext;
    std::vector<std::string> commandLines;

    void RunTool(const std::string &commandLine) override
    {
        commandLines.push_back(commandLine);
        MaintenanceContext::RunTool(commandLine);
    }
};

// A backup goes into a side file beside its backup file, "<backup file>.unfertig-<process>-<n>",
// a restore into one beside its database, "<database>.wiederherstellung-<process>-<n>": command
// lines with each such name written as "<backup file>" + kSideMark or "<database>" +
// kRestoreSideMark.
inline constexpr const char *kSideMark = ".unfertig-*";
inline constexpr const char *kRestoreSideMark = ".wiederherstellung-*";
inline std::vector<std::string> WithSideNamesMarked(std::vector<std::string> lines)
{
    static const std::regex sideName(R"(\.unfertig-[0-9]+-[0-9]+)");
    static const std::regex restoreSideName(R"(\.wiederherstellung-[0-9]+-[0-9]+)");
    for (std::string &line : lines) {
        line = std::regex_replace(line, sideName, kSideMark);
        line = std::regex_replace(line, restoreSideName, kRestoreSideMark);
    }
    return lines;
}

// Real gfix and gbak from the distribution's packages, SYSDBA with the local server's password, and
// a folder that the local server may use too.
class FirebirdOperationsTest : public ::testing::Test
{
protected:
    static constexpr const char *kToolsFolder = "/usr/bin/";

    FirebirdOperationsTest() : context(messages, ui) { }

    void SetUp() override
    {
        firebird_test::GiveToServer(folder.Path().string());
        MaintenanceState &state = context.State();
        state.toolsFolder = kToolsFolder;
        state.outputFile = folder.File("Output.Txt");
        state.tempFolder = folder.Folder();
        state.adminUser = "SYSDBA";
        state.adminPassword = firebird_test::SysdbaPassword();
    }

    // A new database in the folder, with the given rows in table ITEMS.
    std::string CreateDatabase(const std::string &name, int rows = 10)
    {
        return firebird_test::CreateDatabase(folder.File(name), rows);
    }

    // Neither the messages list nor the output lines show the password.
    void ExpectNoPasswordShown() const { ::ExpectNoPasswordShown(context, messages); }

    TempFolder folder;
    MemoryMessagesList messages;
    RecordingUserInterface ui;
    RecordingContext context;
};

// The physical backups' suites: nbackup needs the local server, and writes into a backup folder
// that belongs to the server's user.
class NbackupOperationsTest : public FirebirdOperationsTest
{
protected:
    void SetUp() override
    {
        FirebirdOperationsTest::SetUp();
        ASSERT_TRUE(firebird_test::ServerRunning())
            << "The local Firebird server does not answer on 127.0.0.1:3050; nbackup needs it";
        backupFolder = folder.File("sicherung");
        std::filesystem::create_directory(backupFolder);
        firebird_test::GiveToServer(backupFolder);
    }

    static std::string Served(const std::string &database) { return "localhost:" + database; }

    std::string backupFolder;
};
