/*
 * Puts whole maintenance runs through a live Firebird server and compares the messages list, the
 * summary box and, where an operation changes data, the databases themselves, read back by query.
 * Each test creates its databases, fills selection as a user's choice would, and hands an
 * operation to RunOnSelection, which calls it for each chosen database. What the run said is then
 * read from messages and ui, which keep their content until a test clears them.
 */
#include "operations/BackupRestore.h"
#include "operations/CheckOperations.h"
#include "operations/FirebirdOperationsFixture.h"
#include "runs/RunDriver.h"

#include <algorithm>
#include <filesystem>

namespace {

using Lines = std::vector<std::string>;
using Kind = UserInterface::MessageKind;

class RunDriverFirebirdTest : public FirebirdOperationsTest
{
protected:
    MemoryDatabaseSelection selection;
};

TEST_F(RunDriverFirebirdTest, AListRunOfTwoDatabasesEndsWithTheSuccessBox)
{
    const std::string first = CreateDatabase("erste.fdb");
    const std::string second = CreateDatabase("zweite.fdb");
    selection.singleDatabaseMode = false;
    // The break after the last name starts no third entry: the summary below counts two databases.
    selection.databaseListText = first + "\n" + second + "\n";
    RunOnSelection(context, selection, SweepOff);

    const std::string separator(61, '-');
    // The server opens both: one line says so, once in the run.
    EXPECT_EQ(messages.Lines(),
              (Lines {ServerRouteLine("localhost:" + first),
                      "Automatischen Sweep für " + first + " deaktivieren",
                      "Automatischer Sweep für " + first + " ist jetzt aus.", separator,
                      "Automatischen Sweep für " + second + " deaktivieren",
                      "Automatischer Sweep für " + second + " ist jetzt aus.", separator}));
    // Stops the test here when no box came, because the index 0 below would then be out of range.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Information);
    EXPECT_EQ(ui.messages[0].text, "2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen");
    EXPECT_EQ(ui.progressClosed, 1);
    // Asked of the second database, so the test also shows that the run reached the end of the
    // list at the server and not only in its messages.
    EXPECT_EQ(firebird_test::QueryValue(second, "select MON$SWEEP_INTERVAL from MON$DATABASE"),
              "0");
}

TEST_F(RunDriverFirebirdTest, AMissingDatabaseIsCountedAndTheRunGoesOn)
{
    const std::string missing = folder.File("fehlt.fdb");
    const std::string present = CreateDatabase("da.fdb");
    selection.singleDatabaseMode = false;
    selection.databaseListText = missing + "\n" + present;
    RunOnSelection(context, selection, DoSweep);

    const Lines lines = messages.Lines();
    // The indexes below count back from size(), which is unsigned; with fewer than three lines
    // they would wrap around to huge values.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Die Datenbankdatei " + missing
                                 + " gibt es nicht; Namen und Ordner prüfen; nichts wurde "
                                   "verändert");
    // The list ends with the separator, so the two lines of the sweep stand third and second from
    // the end.
    EXPECT_EQ(lines[lines.size() - 3], "Sweeping " + present + " ... OK");
    EXPECT_EQ(lines[lines.size() - 2], "Sweep von " + present + " beendet.");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages[0].text, "1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
    ExpectNoPasswordShown();
}

// Without mirrored folders, a/x.fdb and b/x.fdb would both use x.Bak: the second is refused in
// the backup run and in the restore run, so neither overwrites nor swaps the other's data.
TEST_F(RunDriverFirebirdTest, TwoDatabasesOfOneFileNameKeepTheirOwnData)
{
    std::filesystem::create_directories(folder.File("a"));
    std::filesystem::create_directories(folder.File("b"));
    // The server restores beside each database: its folders are the server's, as on a server.
    firebird_test::GiveToServer(folder.File("a"));
    firebird_test::GiveToServer(folder.File("b"));
    // The row counts differ, 10 and 20, so that a mix-up of the two databases shows in a plain
    // count at the end.
    const std::string first = CreateDatabase("a/x.fdb", 10);
    const std::string second = CreateDatabase("b/x.fdb", 20);
    const std::string target = folder.File("sicherung") + "/";
    const std::string backupFile = target + "x.Bak";
    context.State().isVersion7 = false;
    selection.singleDatabaseMode = false;
    selection.databaseListText = first + "\n" + second + "\n";

    // Runs one operation over both databases and expects the first to succeed and the second to be
    // refused. Both recorders are emptied first, so the counts belong to this run alone.
    const auto runAndExpectTheSecondRefused = [&](const BackupOperation &operation,
                                                  const char *done, const std::string &refusal) {
        messages.Clear();
        ui.messages.clear();
        RunOnSelection(context, selection,
                       [&](MaintenanceContext &runContext, const std::string &database) {
                           // RunOnSelection passes on a context and a database only; the wrapper
                           // adds the shared target folder for each of them.
                           return operation(runContext, database, {target, false});
                       });
        const Lines lines = messages.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), done), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), refusal), lines.end());
        // Exactly one done line for two databases: the refused one must not report success as
        // well.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(done)), 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
    };
    runAndExpectTheSecondRefused(DoBackup, kBackupDone,
                                 "Die Sicherungsdatei " + backupFile
                                     + " gehört in diesem Lauf schon zu " + first + "; " + second
                                     + " wird nicht gesichert.");
    // Without emptying the table first, the 10 rows expected at the end would be there even if the
    // restore did nothing.
    firebird_test::QueryValue(first, "delete from ITEMS; commit");
    ASSERT_EQ(firebird_test::QueryValue(first, "select count(*) from ITEMS"), "0");
    runAndExpectTheSecondRefused(DoRestore, kRestoreDone,
                                 "Die Sicherungsdatei " + backupFile
                                     + " gehört in diesem Lauf schon zu " + first + "; " + second
                                     + " wird nicht wiederhergestellt.");
    EXPECT_EQ(firebird_test::QueryValue(first, "select count(*) from ITEMS"), "10");
    // A restore of the first database's backup into the second would leave 10 rows here.
    EXPECT_EQ(firebird_test::QueryValue(second, "select count(*) from ITEMS"), "20");
}

TEST_F(RunDriverFirebirdTest, ASingleRunValidatesTheComboDatabase)
{
    const std::string database = CreateDatabase("einzeln.fdb");
    // The mode is left at its default, which this test needs to be the single one; the name then
    // also lands in the entries.
    selection.databaseText = database;
    RunOnSelection(context, selection, DoValidate);
    EXPECT_EQ(messages.Lines(),
              (Lines {ServerRouteLine("localhost:" + database), "Überprüfe " + database,
                      "Es wurden keine Fehler gefunden"}));
    EXPECT_EQ(selection.entries, Lines {database});
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
