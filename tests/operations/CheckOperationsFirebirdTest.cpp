#include "DatabaseDamage.h"
#include "FirebirdOperationsFixture.h"

#include "operations/CheckOperations.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

bool call(const Operation &operation, MaintenanceContext &context, const std::string &database)
{
    return operation(context, database, {});
}

std::string sweepInterval(const std::string &database)
{
    return firebird_test::QueryValue(database, "select MON$SWEEP_INTERVAL from MON$DATABASE");
}

class CheckOperationsTest : public FirebirdOperationsTest
{
};

TEST_F(CheckOperationsTest, ValidatingAHealthyDatabaseFindsNoErrors)
{
    const std::string database = CreateDatabase("mit blank.fdb");
    EXPECT_TRUE(call(DoValidate, context, database));
    EXPECT_EQ(messages.Lines(),
              (Lines {"Überprüfe " + database, "Es wurden keine Fehler gefunden"}));
    // The server can open the database: gfix goes through it.
    EXPECT_EQ(context.commandLines,
              Lines {"/usr/bin/gfix -Validate -full -ignore -No_Update -User SYSDBA -Password "
                     + context.State().adminPassword + " \"localhost:" + database + "\""});
    ExpectNoPasswordShown();
}

TEST_F(CheckOperationsTest, ValidatingADamagedDatabaseShowsTheFindingsAndStillSucceeds)
{
    const std::string database = CreateDatabase("kaputt.fdb", 2000);
    ASSERT_EQ(firebird_test::DamageDataPages(database, 2), 2);
    EXPECT_TRUE(call(DoValidate, context, database));
    const Lines lines = messages.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Überprüfe " + database);
    EXPECT_EQ(lines[1], "Summary of validation errors");
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string &line) {
                               return line.find("data page errors") != std::string::npos;
                           }),
              lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Es wurden keine Fehler gefunden"), 0);
}

TEST_F(CheckOperationsTest, SweepOnAndOffSetTheSweepInterval)
{
    const std::string database = CreateDatabase("sweep.fdb");
    EXPECT_TRUE(call(SweepOff, context, database));
    EXPECT_EQ(sweepInterval(database), "0");
    EXPECT_TRUE(call(SweepOn, context, database));
    EXPECT_EQ(sweepInterval(database), "20000");
    EXPECT_EQ(messages.Lines(),
              (Lines {"Automatischen Sweep für " + database + " deaktivieren",
                      "Automatischen Sweep für " + database + " auf 20000 Transaktionen stellen"}));
    const std::string credentials = " -User SYSDBA -Password " + context.State().adminPassword
                                    + " \"localhost:" + database + "\"";
    EXPECT_EQ(context.commandLines,
              (Lines {"/usr/bin/gfix -h 0" + credentials, "/usr/bin/gfix -h 20000" + credentials}));
}

TEST_F(CheckOperationsTest, ThroughTheLocalServerThePasswordTravelsOutsideTheCommandLine)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    const std::string database = "localhost:" + CreateDatabase("entfernt.fdb");
    EXPECT_TRUE(call(SweepOff, context, database));
    EXPECT_EQ(sweepInterval(database), "0");
    EXPECT_TRUE(call(DoSweep, context, database));
    EXPECT_EQ(messages.Lines().back(), "Sweeping " + database + " ... OK");
    ExpectNoPasswordShown();

    // A wrong password reaches the server the same way and is refused there.
    context.State().adminPassword = "falsches Passwort";
    EXPECT_FALSE(call(SweepOn, context, database));
    const Lines lines = messages.Lines();
    EXPECT_EQ(lines[lines.size() - 2],
              "Automatischen Sweep für " + database + " auf 20000 Transaktionen stellen");
    EXPECT_NE(lines.back().find("user name and password are not defined"), std::string::npos)
        << lines.back();
    ExpectNoPasswordShown();
    context.State().adminPassword = firebird_test::SysdbaPassword();
    EXPECT_EQ(sweepInterval(database), "0");
}

TEST_F(CheckOperationsTest, DisconnectingShutsTheDatabaseDown)
{
    const std::string database = CreateDatabase("trennen.fdb");
    EXPECT_TRUE(call(DoShutdown, context, database));
    EXPECT_EQ(messages.Lines(), Lines {"Datenbank herunterfahren " + database});
    EXPECT_EQ(context.commandLines,
              Lines {"/usr/bin/gfix -shut -force 1 -User SYSDBA -Password "
                     + context.State().adminPassword + " \"localhost:" + database + "\""});
    // 1: multi-user maintenance, only the administrator and the owner may connect.
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "1");
}

// The database header as fbstat -h prints it: its Attributes line tells maintenance and shutdown.
std::string headerAttributes(const std::string &database)
{
    const std::string command = "fbstat -h '" + database + "' 2>&1";
    std::string text;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, read);
        ::pclose(pipe);
    }
    const size_t at = text.find("Attributes");
    return at == std::string::npos ? "(keine Attribute: " + text + ")"
                                   : text.substr(at, text.find('\n', at) - at);
}

TEST_F(CheckOperationsTest, ReleasingBringsADisconnectedDatabaseBackOnline)
{
    const std::string database = CreateDatabase("freigeben.fdb");
    ASSERT_TRUE(call(DoShutdown, context, database));
    EXPECT_NE(headerAttributes(database).find("multi-user maintenance"), std::string::npos)
        << headerAttributes(database);

    messages.Clear();
    context.commandLines.clear();
    EXPECT_TRUE(call(DoOnline, context, database));
    EXPECT_EQ(messages.Lines(), Lines {"Datenbank freigeben " + database});
    EXPECT_EQ(context.commandLines,
              Lines {"/usr/bin/gfix -online -User SYSDBA -Password " + context.State().adminPassword
                     + " \"localhost:" + database + "\""});
    const std::string attributes = headerAttributes(database);
    EXPECT_EQ(attributes.find("maintenance"), std::string::npos) << attributes;
    EXPECT_EQ(attributes.find("shutdown"), std::string::npos) << attributes;
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");

    // A database that is not there: gfix's answer is the report and the release fails.
    messages.Clear();
    const std::string missing = folder.File("fehlt.fdb");
    EXPECT_FALSE(call(DoOnline, context, missing));
    ASSERT_GE(messages.Lines().size(), 2u);
    EXPECT_EQ(messages.Lines().front(), "Datenbank freigeben " + missing);
    ExpectNoPasswordShown();
}

TEST_F(CheckOperationsTest, AManualSweepMarksItsLine)
{
    const std::string database = CreateDatabase("manuell.fdb");
    messages.Add("vorher");
    EXPECT_TRUE(call(DoSweep, context, database));
    EXPECT_EQ(messages.Lines(), (Lines {"vorher", "Sweeping " + database + " ... OK"}));
    EXPECT_EQ(context.commandLines.back(), "/usr/bin/gfix -sweep -User SYSDBA -Password "
                                               + context.State().adminPassword
                                               + " \"localhost:" + database + "\"");

    messages.Clear();
    const std::string missing = folder.File("fehlt.fdb");
    EXPECT_FALSE(call(DoSweep, context, missing));
    const Lines lines = messages.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Sweeping " + missing + " ... Fehler");
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), context.State().outputLines);
    EXPECT_NE(lines[1].find("I/O error"), std::string::npos) << lines[1];
}

TEST_F(CheckOperationsTest, AFailingToolIsShownAndCounted)
{
    const std::string missing = folder.File("fehlt.fdb");
    struct Case
    {
        Operation operation;
        std::string firstMessage;
    };
    const Case cases[] = {
        {DoShutdown, "Datenbank herunterfahren " + missing},
        {SweepOn, "Automatischen Sweep für " + missing + " auf 20000 Transaktionen stellen"},
        {SweepOff, "Automatischen Sweep für " + missing + " deaktivieren"},
    };
    for (const auto &c : cases) {
        messages.Clear();
        EXPECT_FALSE(call(c.operation, context, missing)) << c.firstMessage;
        const Lines lines = messages.Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.firstMessage);
        EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), context.State().outputLines);
    }
    // gfix cannot open the database and ends with code 1: the validation never ran and fails,
    // showing gfix's complaint.
    messages.Clear();
    EXPECT_FALSE(call(DoValidate, context, missing));
    EXPECT_EQ(context.State().toolExitCode, 1);
    const Lines lines = messages.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Überprüfe " + missing);
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), context.State().outputLines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Es wurden keine Fehler gefunden"), 0);
    ExpectNoPasswordShown();
}

TEST_F(CheckOperationsTest, AValidationThroughAServerThatDoesNotAnswerFails)
{
    const std::string database = "localhost/1:" + CreateDatabase("unerreichbar.fdb");
    EXPECT_FALSE(call(DoValidate, context, database));
    EXPECT_GE(messages.Count(), 2);
}

TEST_F(CheckOperationsTest, TheToolRunnersOwnFailureLineCountsAsTheToolsAnswer)
{
    // An empty folder of root's: the server's folder, which others may write, would be refused.
    std::filesystem::create_directory(folder.File("leer"));
    context.State().toolsFolder = folder.File("leer") + "/"; // holds no gfix
    const std::string database = folder.File("egal.fdb");
    EXPECT_FALSE(call(DoValidate, context, database));
    EXPECT_EQ(messages.Lines(),
              (Lines {"Überprüfe " + database, "Der Aufruf konnte nicht ausgeführt werden"}));
    messages.Clear();
    EXPECT_FALSE(call(DoShutdown, context, database));
    EXPECT_EQ(messages.Lines(), (Lines {"Datenbank herunterfahren " + database,
                                        "Der Aufruf konnte nicht ausgeführt werden"}));
}

// gfix stand-ins for ends a real gfix cannot be made to show on purpose.
TEST_F(CheckOperationsTest, AValidationWhoseGfixDidNotRunToItsEndFails)
{
    const std::string database = CreateDatabase("echt.fdb");
    struct Case
    {
        const char *what;
        const char *script;
        Lines shown;
    };
    const Case cases[] = {
        {"killed",
         "echo halb; kill -KILL $$",
         {"halb", "Das Programm wurde durch das Signal 9 abgebrochen"}},
        {"silent failure", "exit 2", {"Das Programm wurde mit dem Code 2 beendet"}},
        {"failure after output",
         "echo 'Summary of validation errors'; exit 1",
         {"Summary of validation errors"}},
        {"not executable", nullptr, {"Der Aufruf konnte nicht ausgeführt werden"}},
    };
    for (const auto &c : cases) {
        TempFolder tools;
        if (c.script) {
            tools.Write("gfix", std::string("#!/bin/sh\n") + c.script + "\n");
            std::filesystem::permissions(tools.File("gfix"), std::filesystem::perms::owner_all);
        } else {
            tools.Write("gfix", "");
        }
        context.State().toolsFolder = tools.Folder();
        messages.Clear();
        EXPECT_FALSE(call(DoValidate, context, database)) << c.what;
        Lines expected {"Überprüfe " + database};
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(messages.Lines(), expected) << c.what;
    }
}

TEST_F(CheckOperationsTest, AToolsFolderWithABlankWorks)
{
    const std::string database = CreateDatabase("blank.fdb");
    const std::string tools = folder.Folder() + "Firebird Tools/";
    std::filesystem::create_directories(tools);
    std::filesystem::create_symlink("/usr/bin/gfix", tools + "gfix");
    context.State().toolsFolder = tools;

    EXPECT_TRUE(call(DoValidate, context, database));
    EXPECT_EQ(messages.Lines(),
              (Lines {"Überprüfe " + database, "Es wurden keine Fehler gefunden"}));
    EXPECT_EQ(context.commandLines.back().rfind("\"" + tools + "gfix\" -Validate ", 0), 0u)
        << context.commandLines.back();
    EXPECT_TRUE(call(SweepOff, context, database));
    EXPECT_EQ(sweepInterval(database), "0");
}

// With an empty tools folder the run driver looks for the tools in the current folder; the tool
// that starts is that one, not one found on the program search path.
TEST_F(CheckOperationsTest, AnEmptyToolsFolderStartsTheToolOfTheCurrentFolder)
{
    const std::string database = CreateDatabase("hier.fdb");
    TempFolder current;
    current.Write("gfix", "#!/bin/sh\necho aus dem Arbeitsordner\n");
    std::filesystem::permissions(current.File("gfix"), std::filesystem::perms::owner_all);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(current.Path());
    context.State().toolsFolder.clear();
    call(DoSweep, context, database);
    std::filesystem::current_path(before);

    EXPECT_EQ(context.State().outputLines, Lines {"aus dem Arbeitsordner"});
    EXPECT_EQ(context.commandLines.back().rfind("./gfix -sweep ", 0), 0u)
        << context.commandLines.back();
}

TEST_F(CheckOperationsTest, ANameWithADoubleQuoteIsRefusedWithoutRunningATool)
{
    const std::string database = folder.File("a\"b.fdb");
    for (const Operation &operation :
         {Operation(DoValidate), Operation(DoShutdown), Operation(SweepOn), Operation(SweepOff),
          Operation(DoSweep)}) {
        messages.Clear();
        EXPECT_FALSE(call(operation, context, database));
        EXPECT_EQ(messages.Lines(),
                  Lines {"Der Datenbankname darf kein Anführungszeichen enthalten: " + database});
    }
    EXPECT_TRUE(context.commandLines.empty());
}

} // namespace
