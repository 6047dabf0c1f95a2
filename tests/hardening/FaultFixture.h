#pragma once

#include "support/PasswordChecks.h"

#include "hardening/FaultSupport.h"
#include "operations/FirebirdOperationsFixture.h"
#include "runs/DatabaseSelection.h"
#include "runs/RunDriver.h"
#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Real gfix and gbak, SYSDBA with the local server's password, a folder the server may use, and a
// user interface through which the suite can act while a run goes on.
class FaultTest : public ::testing::Test
{
protected:
    FaultTest() : context(messages, ui) { }

    void SetUp() override
    {
        firebird_test::GiveToServer(folder.Path().string());
        MaintenanceState &state = context.State();
        state.toolsFolder = "/usr/bin/";
        state.outputFile = folder.File("Output.Txt");
        state.tempFolder = folder.Folder();
        state.isVersion7 = false;
        state.adminUser = "SYSDBA";
        state.adminPassword = firebird_test::SysdbaPassword();
    }

    std::string CreateDatabase(const std::string &name, int rows = 10)
    {
        return firebird_test::CreateDatabase(folder.File(name), rows);
    }

    static std::string rowCount(const std::string &database)
    {
        return firebird_test::QueryValue(database, "select count(*) from ITEMS");
    }

    bool MessagesContain(const std::string &line) const
    {
        const auto lines = messages.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    bool MessagesMention(const std::string &text) const
    {
        for (const auto &line : messages.Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Neither the messages list nor the output lines show the password.
    void ExpectNoPasswordShown() const { ::ExpectNoPasswordShown(context, messages); }

    void RunList(const std::vector<std::string> &databases, const Operation &operation)
    {
        selection.singleDatabaseMode = false;
        selection.databaseListText.clear();
        for (const auto &database : databases)
            selection.databaseListText += database + "\n";
        RunOnSelection(context, selection, operation);
    }

    TempFolder folder;
    MemoryMessagesList messages;
    HookedUserInterface ui;
    RecordingContext context;
    MemoryDatabaseSelection selection;
};
