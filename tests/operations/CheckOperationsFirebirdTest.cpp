/*
 * Runs the maintenance operations validate, sweep, sweep interval, shutdown and release against
 * real Firebird databases and the real gfix, and with small shell scripts in its place for endings
 * that are hard to provoke. A test creates a database, calls an operation through call(), and then
 * compares the messages for the user, the recorded command lines and often the state that the
 * database itself reports. The context and the message list belong to the fixture and keep growing
 * within a test, so they are cleared wherever a later step is to be judged alone. Pointing
 * toolsFolder elsewhere decides which gfix is started.
 */
#include "DatabaseDamage.h"
#include "FirebirdOperationsFixture.h"

#include "operations/CheckOperations.h"
#include "server/FirebirdGuidance.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

// Taking an Operation lets plain functions such as DoValidate and the entries of the case tables
// run through the same type.
bool call(const Operation &operation, MaintenanceContext &context, const std::string &database)
{
    return operation(context, database);
}

// Asks the database's own monitoring table, so the tests do not have to believe the success
// message. The value comes back as text, "0" for a sweep that is switched off.
std::string sweepInterval(const std::string &database)
{
    return firebird_test::QueryValue(database, "select MON$SWEEP_INTERVAL from MON$DATABASE");
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class CheckOperationsTest : public FirebirdOperationsTest
{
};

TEST_F(CheckOperationsTest, ValidatingAHealthyDatabaseFindsNoErrors)
{
    // The blank in the name makes the quotes around the database in the command line matter:
    // without them gfix would get two arguments.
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
    // Must have hit both pages; on a database with less damage the expectations below would prove
    // nothing.
    ASSERT_EQ(firebird_test::DamageDataPages(database, 2), 2);
    // Findings are a result, not a failure: the operation returns true because the validation ran
    // to its end.
    EXPECT_TRUE(call(DoValidate, context, database));
    const Lines lines = messages.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Überprüfe " + database);
    EXPECT_EQ(lines[1], DamageFoundGuidance(database)) << "the German line before gfix's";
    EXPECT_EQ(lines[2], "Summary of validation errors");
    // gfix's summary may have further lines, so the one about data pages is searched for instead
    // of expected at a fixed place.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string &line) {
                               return line.find("data page errors") != std::string::npos;
                           }),
              lines.end());
    // The all-clear message must not stand beside the findings.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Es wurden keine Fehler gefunden"), 0);
}

// What a validation found reaches its caller: set only by a validation that ran to its end and
// reported findings, never cleared, so that one flag collects a whole list run.
TEST_F(CheckOperationsTest, TheValidationTellsItsCallerWhetherItFoundDamage)
{
    const std::string healthy = CreateDatabase("gesund.fdb");
    const std::string damaged = CreateDatabase("kaputt.fdb", 2000);
    ASSERT_EQ(firebird_test::DamageDataPages(damaged, 2), 2);
    // The same variable goes through the three calls below. The order healthy, damaged, healthy
    // shows in turn that it is not set without cause, that it is set, and that a later clean
    // result does not take it back.
    bool found = false;
    EXPECT_TRUE(ValidateReportingFindings(context, healthy, found));
    EXPECT_FALSE(found) << "a healthy database";
    EXPECT_TRUE(ValidateReportingFindings(context, damaged, found));
    EXPECT_TRUE(found) << "a damaged database";
    EXPECT_TRUE(ValidateReportingFindings(context, healthy, found));
    EXPECT_TRUE(found) << "a healthy database after a damaged one leaves the flag set";

    // gfix printed findings but did not end cleanly: the validation failed and reports none.
    TempFolder tools;
    // Prints the same heading as a real finding but exits with 1, so output alone must not be
    // taken for a completed validation.
    tools.Write("gfix", "#!/bin/sh\necho 'Summary of validation errors'; exit 1\n");
    // Without the execute permission the script could not start, and the test would see a
    // different failure.
    std::filesystem::permissions(tools.File("gfix"), std::filesystem::perms::owner_all);
    context.State().toolsFolder = tools.Folder();
    // Has to be reset by hand, since the function never clears it and the value from the damaged
    // database would still be there.
    found = false;
    EXPECT_FALSE(ValidateReportingFindings(context, damaged, found));
    EXPECT_FALSE(found) << "a validation that did not run to its end";
}

TEST_F(CheckOperationsTest, SweepOnAndOffSetTheSweepInterval)
{
    const std::string database = CreateDatabase("sweep.fdb");
    // Off comes first because 20000 is Firebird's default: on a new database SweepOn could do
    // nothing and still find the expected value.
    EXPECT_TRUE(call(SweepOff, context, database));
    EXPECT_EQ(sweepInterval(database), "0");
    EXPECT_TRUE(call(SweepOn, context, database));
    EXPECT_EQ(sweepInterval(database), "20000");
    EXPECT_EQ(messages.Lines(),
              (Lines {"Automatischen Sweep für " + database + " deaktivieren",
                      "Automatischer Sweep für " + database + " ist jetzt aus.",
                      "Automatischen Sweep für " + database + " auf 20000 Transaktionen stellen",
                      "Automatischer Sweep für " + database
                          + " ist jetzt an (alle 20000 Transaktionen)."}));
    const std::string credentials = " -User SYSDBA -Password " + context.State().adminPassword
                                    + " \"localhost:" + database + "\"";
    // Both directions use the same gfix switch; an interval of 0 turns the automatic sweep off.
    EXPECT_EQ(context.commandLines,
              (Lines {"/usr/bin/gfix -h 0" + credentials, "/usr/bin/gfix -h 20000" + credentials}));
}

TEST_F(CheckOperationsTest, ThroughTheLocalServerThePasswordTravelsOutsideTheCommandLine)
{
    // Without a server each later step would fail for a reason that has nothing to do with the
    // operations, so the test stops here with a clear message.
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    // Here the name already carries the server, unlike the plain paths in the other tests.
    const std::string database = "localhost:" + CreateDatabase("entfernt.fdb");
    EXPECT_TRUE(call(SweepOff, context, database));
    EXPECT_EQ(sweepInterval(database), "0");
    EXPECT_TRUE(call(DoSweep, context, database));
    EXPECT_EQ(messages.Lines().back(), "Sweep von " + database + " beendet.");
    ExpectNoPasswordShown();

    // A wrong password reaches the server the same way and is refused there: the German line
    // first, the server's below it, and what did not happen last.
    context.State().adminPassword = "falsches Passwort";
    // Drops the lines of the two successful calls, so that the indexes below count from the
    // refused one.
    messages.Clear();
    EXPECT_FALSE(call(SweepOn, context, database));
    const Lines lines = messages.Lines();
    // Exactly four lines: what was attempted, the guidance, the server's answer and the
    // conclusion. ASSERT protects the indexed access that follows.
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Automatischen Sweep für " + database + " auf 20000 Transaktionen stellen");
    EXPECT_EQ(lines[1], kLoginGuidance);
    EXPECT_NE(lines[2].find("user name and password are not defined"), std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3],
              "Das Umstellen des automatischen Sweeps für " + database + " ist fehlgeschlagen.");
    // Called before the reset below, while the wrong password is still the one in the context.
    ExpectNoPasswordShown();
    // The right password is put back before the database is asked again. The interval is still the
    // 0 from SweepOff, so the refused SweepOn changed nothing.
    context.State().adminPassword = firebird_test::SysdbaPassword();
    EXPECT_EQ(sweepInterval(database), "0");
}

TEST_F(CheckOperationsTest, DisconnectingShutsTheDatabaseDown)
{
    // Nobody else is connected to the new database, hence the 0 ended connections in the expected
    // message.
    const std::string database = CreateDatabase("trennen.fdb");
    EXPECT_TRUE(call(DoShutdown, context, database));
    EXPECT_EQ(
        messages.Lines(),
        (Lines {"Datenbank herunterfahren " + database,
                "Alle Benutzer wurden von " + database
                    + " erfolgreich getrennt (0 Verbindungen beendet); mit \"Freigeben\" wird "
                      "die Datenbank wieder für alle Benutzer freigegeben."}));
    // With -force 1 gfix waits up to one second for connections to end and then cuts off those
    // that remain.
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
    // Error output is merged in, so that a failing fbstat leaves its reason in the text. The
    // quotes keep a path with blanks in one piece.
    const std::string command = "fbstat -h '" + database + "' 2>&1";
    std::string text;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the output, which ends the loop; a shorter last block is
        // appended with its real length.
        while (size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, read);
        ::pclose(pipe);
    }
    // Cuts out the line from "Attributes" up to the line break. If no line break follows, the
    // length becomes very large and substr stops at the end of the text. Without an Attributes
    // line the whole output is returned in parentheses, so that a failed search for an attribute
    // shows what fbstat said.
    const size_t at = text.find("Attributes");
    return at == std::string::npos ? "(keine Attribute: " + text + ")"
                                   : text.substr(at, text.find('\n', at) - at);
}

TEST_F(CheckOperationsTest, ReleasingBringsADisconnectedDatabaseBackOnline)
{
    const std::string database = CreateDatabase("freigeben.fdb");
    ASSERT_TRUE(call(DoShutdown, context, database));
    // Makes sure the database really is in maintenance; otherwise the release below would have
    // nothing to undo.
    EXPECT_NE(headerAttributes(database).find("multi-user maintenance"), std::string::npos)
        << headerAttributes(database);

    // Messages and command lines of the shutdown are dropped, as the comparisons below expect
    // those of DoOnline alone.
    messages.Clear();
    context.commandLines.clear();
    EXPECT_TRUE(call(DoOnline, context, database));
    EXPECT_EQ(messages.Lines(),
              (Lines {"Datenbank freigeben " + database,
                      "Die Datenbank " + database
                          + " ist wieder online (für alle Benutzer freigegeben)."}));
    EXPECT_EQ(context.commandLines,
              Lines {"/usr/bin/gfix -online -User SYSDBA -Password " + context.State().adminPassword
                     + " \"localhost:" + database + "\""});
    // The release is checked from two sides, the header on disk and the monitoring table, where 0
    // means online.
    const std::string attributes = headerAttributes(database);
    EXPECT_EQ(attributes.find("maintenance"), std::string::npos) << attributes;
    EXPECT_EQ(attributes.find("shutdown"), std::string::npos) << attributes;
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");

    // Released again, the online database is a success that says so; gfix's refusal is not shown.
    messages.Clear();
    EXPECT_TRUE(call(DoOnline, context, database));
    EXPECT_EQ(messages.Lines(), (Lines {"Datenbank freigeben " + database,
                                        "Die Datenbank " + database + " war bereits online."}));

    // A database that is not there is refused before gfix runs.
    messages.Clear();
    // Emptied so that the check below can show that no command was started for the missing file.
    context.commandLines.clear();
    // Only a path in the test folder; no file is created there.
    const std::string missing = folder.File("fehlt.fdb");
    EXPECT_FALSE(call(DoOnline, context, missing));
    EXPECT_EQ(messages.Lines(), Lines {"Die Datenbankdatei " + missing
                                       + " gibt es nicht; Namen und Ordner prüfen; nichts wurde "
                                         "verändert"});
    EXPECT_TRUE(context.commandLines.empty());
    ExpectNoPasswordShown();
}

TEST_F(CheckOperationsTest, AManualSweepMarksItsLine)
{
    const std::string database = CreateDatabase("manuell.fdb");
    // A line that is already there shows that the result mark goes to the sweep's own line and not
    // to the first one in the list.
    messages.Add("vorher");
    EXPECT_TRUE(call(DoSweep, context, database));
    // Start and result share one line: " ... OK" ends the line that announced the sweep, and the
    // closing sentence is a line of its own.
    EXPECT_EQ(messages.Lines(), (Lines {"vorher", "Sweeping " + database + " ... OK",
                                        "Sweep von " + database + " beendet."}));
    EXPECT_EQ(context.commandLines.back(), "/usr/bin/gfix -sweep -User SYSDBA -Password "
                                               + context.State().adminPassword
                                               + " \"localhost:" + database + "\"");

    // Shut down in full, it cannot be swept: the line says why, gfix's answer follows.
    firebird_test::QueryValue(database, "select 1 from RDB$DATABASE"); // attached once more
    // Mode full admits no connection at all, not even the administrator's, unlike the multi-user
    // maintenance that DoShutdown sets. Force 0 does not wait.
    context.RunTool("/usr/bin/gfix -shut full -force 0 -User SYSDBA -Password "
                    + context.State().adminPassword + " \"localhost:" + database + "\"");
    messages.Clear();
    EXPECT_FALSE(call(DoSweep, context, database));
    const Lines lines = messages.Lines();
    // The marked line, the guidance, at least one line from gfix and the conclusion.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Sweeping " + database + " ... Fehler");
    EXPECT_THAT(lines[1], testing::StartsWith("Die Datenbank " + database
                                              + " ist heruntergefahren (shutdown)"));
    // What lies between the guidance and the conclusion must be the output of the last tool run,
    // complete and in order. With four lines that is just lines[2].
    EXPECT_EQ(Lines(lines.begin() + 2, lines.end() - 1), context.State().outputLines);
    EXPECT_EQ(lines.back(), "Der Sweep von " + database + " ist fehlgeschlagen.");
}

// A database that gfix cannot open (shut down in full): each operation shows the German line of
// guidance, gfix's own answer below it, and what did not happen.
TEST_F(CheckOperationsTest, AFailingToolIsShownWithItsGuidanceAndCounted)
{
    const std::string database = CreateDatabase("abgeschaltet.fdb");
    context.RunTool("/usr/bin/gfix -shut full -force 0 -User SYSDBA -Password "
                    + context.State().adminPassword + " \"localhost:" + database + "\"");
    // gfix is silent when it succeeds, so any output here means that the database was not shut
    // down and the cases below would lack their precondition.
    ASSERT_TRUE(context.State().outputLines.empty());
    struct Case
    {
        Operation operation;
        std::string firstMessage;
        std::string conclusion;
    };
    // DoValidate has to stay last: the exit code checked after the loop is the one its run left
    // behind.
    const Case cases[] = {
        {SweepOn, "Automatischen Sweep für " + database + " auf 20000 Transaktionen stellen",
         "Das Umstellen des automatischen Sweeps für " + database + " ist fehlgeschlagen."},
        {SweepOff, "Automatischen Sweep für " + database + " deaktivieren",
         "Das Umstellen des automatischen Sweeps für " + database + " ist fehlgeschlagen."},
        {DoValidate, "Überprüfe " + database,
         "Die Prüfung von " + database
             + " ist nicht zu Ende gelaufen; über den Zustand der Datenbank sagt sie "
               "nichts."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.firstMessage);
        // Each case is compared from index 0, so the lines of the case before must be gone.
        messages.Clear();
        EXPECT_FALSE(call(c.operation, context, database));
        const Lines lines = messages.Lines();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], c.firstMessage);
        EXPECT_THAT(lines[1], testing::StartsWith("Die Datenbank " + database
                                                  + " ist heruntergefahren (shutdown)"));
        EXPECT_EQ(Lines(lines.begin() + 2, lines.end() - 1), context.State().outputLines);
        EXPECT_EQ(lines.back(), c.conclusion);
        // A validation that could not open the database must not be reported as one without
        // errors.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Es wurden keine Fehler gefunden"), 0);
    }
    EXPECT_EQ(context.State().toolExitCode, 1) << "the validation never ran";
    ExpectNoPasswordShown();
}

TEST_F(CheckOperationsTest, AValidationThroughAServerThatDoesNotAnswerFails)
{
    // The form host/port:path sends the connection to port 1, where no Firebird server is
    // expected, although the database file itself exists.
    const std::string database = "localhost/1:" + CreateDatabase("unerreichbar.fdb");
    EXPECT_FALSE(call(DoValidate, context, database));
    // The wording of the connection error is left open; what counts is that more than the opening
    // line is shown.
    EXPECT_GE(messages.Count(), 2);
}

TEST_F(CheckOperationsTest, TheToolRunnersOwnFailureLineCountsAsTheToolsAnswer)
{
    // An empty folder of root's: the server's folder, which others may write, would be refused.
    std::filesystem::create_directory(folder.File("leer"));
    // The closing slash is needed because the tool's name is appended directly to the folder.
    context.State().toolsFolder = folder.File("leer") + "/"; // holds no gfix
    const std::string database = CreateDatabase("egal.fdb");
    EXPECT_FALSE(call(DoValidate, context, database));
    EXPECT_EQ(messages.Lines(),
              (Lines {"Überprüfe " + database, "Der Aufruf konnte nicht ausgeführt werden",
                      "Die Prüfung von " + database
                          + " ist nicht zu Ende gelaufen; über den Zustand der Datenbank sagt sie "
                            "nichts."}));
    // The same failure through a second operation: the runner's line stands in the place of gfix's
    // answer, and the conclusion also names the state of the database, which is still online as
    // nothing has shut it down.
    messages.Clear();
    EXPECT_FALSE(call(DoShutdown, context, database));
    EXPECT_EQ(messages.Lines(), (Lines {"Datenbank herunterfahren " + database,
                                        "Der Aufruf konnte nicht ausgeführt werden",
                                        "Das Trennen der Benutzer von " + database
                                            + " ist fehlgeschlagen; die Datenbank ist online (für "
                                              "alle Benutzer freigegeben)."}));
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
    // A death by signal is reported even after output, so "halb" is followed by the line about
    // signal 9. An exit code gets a line only when the tool printed nothing: "exit 2" alone yields
    // one, while the script that prints its summary and exits with 1 is shown with that summary
    // only. A null script stands for a file that cannot be executed.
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
        // Created anew for each case, so that no script or permission is left over from the one
        // before.
        TempFolder tools;
        if (c.script) {
            tools.Write("gfix", std::string("#!/bin/sh\n") + c.script + "\n");
            std::filesystem::permissions(tools.File("gfix"), std::filesystem::perms::owner_all);
        } else {
            // An empty file that is not given the execute permission: gfix exists in the folder
            // but cannot be started.
            tools.Write("gfix", "");
        }
        context.State().toolsFolder = tools.Folder();
        messages.Clear();
        EXPECT_FALSE(call(DoValidate, context, database)) << c.what;
        // Builds the complete list: the opening line, the lines of the case, the conclusion. For
        // "killed" that makes four lines, for the other cases three. Comparing the whole list also
        // catches a surplus line.
        Lines expected {"Überprüfe " + database};
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        expected.push_back("Die Prüfung von " + database
                           + " ist nicht zu Ende gelaufen; über den Zustand der Datenbank sagt sie "
                             "nichts.");
        EXPECT_EQ(messages.Lines(), expected) << c.what;
    }
}

TEST_F(CheckOperationsTest, AToolsFolderWithABlankWorks)
{
    const std::string database = CreateDatabase("blank.fdb");
    const std::string tools = folder.Folder() + "Firebird Tools/";
    std::filesystem::create_directories(tools);
    // A link to the real gfix, so that the blank in the folder is the only thing that differs from
    // an ordinary run.
    std::filesystem::create_symlink("/usr/bin/gfix", tools + "gfix");
    context.State().toolsFolder = tools;

    EXPECT_TRUE(call(DoValidate, context, database));
    EXPECT_EQ(messages.Lines(),
              (Lines {"Überprüfe " + database, "Es wurden keine Fehler gefunden"}));
    // rfind with position 0 matches only at the start of the text. The quotes must enclose folder
    // and tool together, or the shell would take "Firebird" for the end of the program's path.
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
    // Its output differs from anything the real gfix prints, which reveals which of the two was
    // started.
    current.Write("gfix", "#!/bin/sh\necho aus dem Arbeitsordner\n");
    std::filesystem::permissions(current.File("gfix"), std::filesystem::perms::owner_all);
    // The current folder belongs to the whole process, so it is remembered here and restored
    // directly after the call, before the checks and before the temporary folder goes away.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(current.Path());
    context.State().toolsFolder.clear();
    // The return value is left aside: the script performs no sweep, and the test is about which
    // program ran.
    call(DoSweep, context, database);
    std::filesystem::current_path(before);

    EXPECT_EQ(context.State().outputLines, Lines {"aus dem Arbeitsordner"});
    // The explicit "./" keeps the shell from searching the program path.
    EXPECT_EQ(context.commandLines.back().rfind("./gfix -sweep ", 0), 0u)
        << context.commandLines.back();
}

TEST_F(CheckOperationsTest, ANameWithADoubleQuoteIsRefusedWithoutRunningATool)
{
    // The database is passed between double quotes, so a quote in its name would end the argument
    // early. No such file is created, as the name alone has to lead to the refusal.
    const std::string database = folder.File("a\"b.fdb");
    for (const Operation &operation :
         {Operation(DoValidate), Operation(DoShutdown), Operation(SweepOn), Operation(SweepOff),
          Operation(DoSweep)}) {
        messages.Clear();
        EXPECT_FALSE(call(operation, context, database));
        EXPECT_EQ(messages.Lines(),
                  Lines {"Der Datenbankname darf kein Anführungszeichen enthalten: " + database});
    }
    // One check after the loop covers the five operations, because the list is not cleared between
    // them and a single started tool would leave its line.
    EXPECT_TRUE(context.commandLines.empty());
}

} // namespace
