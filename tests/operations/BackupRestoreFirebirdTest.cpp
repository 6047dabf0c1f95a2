/*
 * Runs backups and restores of real databases on the local Firebird server and checks the message
 * lines, the tool command lines, the summary box and the row counts. The usual path is to create
 * databases with known row counts, back them up, delete rows and restore, so that the old count
 * can only have come out of the backup. The isVersion7 flag in the shared state picks the route:
 * the backup service beside the database, or the gbak tool with a folder chosen in a dialog.
 * Scripted dialogs and a recording user interface give the answers, so no run waits for a person.
 */
#include "FirebirdOperationsFixture.h"

#include "operations/BackupActions.h"
#include "operations/BackupRestore.h"
#include "operations/RestoreQuestion.h"
#include "runs/DatabaseSelection.h"
#include "runs/LocalRoute.h"
#include "server/BackupServiceRunner.h"
#include "server/FirebirdLibrary.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// Answers the backup and restore dialogs from a script and notes what they were offered.
class ScriptedDialogs : public BackupDialogs
{
public:
    // False plays a cancelled dialog. The folder and the mirror choice are handed over even then,
    // so an action has to go by the return value.
    bool ok = true;
    // Both dialogs hand back the same folder, which lets a restore look where the backup before it
    // wrote.
    std::string folder;
    bool mirrorFolders = true;
    // Counts backup and restore dialogs together and is never reset: one cancelled backup and one
    // cancelled restore make 2.
    int asked = 0;
    // Holds the offer of the latest call only, as each further dialog overwrites it.
    std::string offeredFolder;
    bool offeredMirror = false;

    bool AskBackupTarget(std::string &chosen, bool &mirror) override
    {
        return answer(chosen, mirror);
    }
    bool AskRestoreSource(std::string &chosen, bool &mirror) override
    {
        return answer(chosen, mirror);
    }

private:
    // Both parameters carry the action's suggestion in and the user's choice out. The suggestion
    // has to be noted before the assignments below, or the script's own values would be recorded
    // as the offer.
    bool answer(std::string &chosen, bool &mirror)
    {
        ++asked;
        offeredFolder = chosen;
        offeredMirror = mirror;
        chosen = folder;
        mirror = mirrorFolders;
        return ok;
    }
};

// Compares whole lines, so a line with anything added to it does not count. The cast lets the
// result be compared with plain int literals.
int Count(const Lines &lines, const std::string &line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Googletest builds a new fixture object for each test, so the selection and the scripted dialogs
// start from their defaults every time.
class BackupRestoreTest : public FirebirdOperationsTest
{
protected:
    void SetUp() override
    {
        // The base part goes first because the lines below use its folder, context and user
        // interface. A failed ASSERT in SetUp keeps the test body from running, so a missing
        // server is reported once, with its reason.
        FirebirdOperationsTest::SetUp();
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
        // This is the folder the backup dialog is expected to offer first.
        context.State().backupFolder = folder.Folder();
        // The question before a restore over existing databases is answered Yes unless a test
        // says otherwise.
        ui.answer = UserInterface::Answer::Yes;
    }

    // A database in its own subfolder that the server may use.
    std::string CreateDatabaseIn(const std::string &subfolder, const std::string &name, int rows)
    {
        const std::string path = folder.File(subfolder);
        std::filesystem::create_directories(path);
        // The server's user needs the folder and not just the database file, because the service
        // writes the backup, and a restore its new file, beside the database.
        firebird_test::GiveToServer(path);
        firebird_test::CreateDatabase(path + "/" + name, rows);
        return path + "/" + name;
    }

    // Writes one name per line with a line end after the last one too. An empty entry becomes a
    // blank line. List mode stays on afterwards, so a test that returns to a single database has
    // to switch it back itself.
    void UseList(const Lines &databases)
    {
        selection.singleDatabaseMode = false;
        selection.databaseListText.clear();
        for (const auto &database : databases)
            selection.databaseListText += database + "\n";
    }

    // The count comes back as text, which is why the tests compare it with "7" and not with 7.
    std::string Rows(const std::string &database)
    {
        return firebird_test::QueryValue(database, "select count(*) from ITEMS");
    }

    // The question before a restore and the summary after it are recorded in the same list, so the
    // last entry is the summary once a list run has finished. Without any box the result is empty.
    std::string LastBox() const { return ui.messages.empty() ? "" : ui.messages.back().text; }

    MemoryDatabaseSelection selection;
    ScriptedDialogs dialogs;
};

} // namespace

// One database is named by its path and one through the server, in a single list. Their row counts
// differ (7 and 9), so a mix-up of the two backups would show in the counts at the end.
TEST_F(BackupRestoreTest, ListRunWithIsVersion7GoesThroughTheBackupServiceBesideEachDatabase)
{
    const std::string local = CreateDatabaseIn("a", "kunde.fdb", 7);
    const std::string remotePath = CreateDatabaseIn("b", "lager.fdb", 9);
    // The prefix stays on the backup's name in the messages, although the file is then looked up
    // on this machine under its plain path.
    const std::string remote = "localhost:" + remotePath;
    context.State().isVersion7 = true;
    UseList({local, remote});

    acDoBackupExecute(context, selection, dialogs);
    EXPECT_EQ(dialogs.asked, 0) << "no dialog with the isVersion7 flag on";
    EXPECT_TRUE(context.commandLines.empty()) << "the service did the work, not gbak";
    const Lines backupLines = messages.Lines();
    EXPECT_EQ(
        Count(backupLines, "Beginne Sicherung von " + local + " => " + folder.File("a/kunde.Bak")),
        1);
    EXPECT_EQ(Count(backupLines, "Beginne Sicherung von " + remote
                                     + " => localhost:" + folder.File("b/lager.Bak")),
              1);
    EXPECT_EQ(Count(backupLines, kBackupDone), 2);
    EXPECT_EQ(LastBox(), "2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen");
    ASSERT_TRUE(std::filesystem::exists(folder.File("a/kunde.Bak")));
    ASSERT_TRUE(std::filesystem::exists(folder.File("b/lager.Bak")));

    // One table is emptied and the other only thinned out; both must return to the full count, so
    // a restore that left the old data in place would be noticed.
    firebird_test::QueryValue(local, "delete from ITEMS");
    firebird_test::QueryValue(remote, "delete from ITEMS where ID > 1");
    // The restore runs inside the server, whose user has to be able to read this file.
    firebird_test::GiveToServer(folder.File("a/kunde.Bak"));
    acDoRestoreExecute(context, selection, dialogs);
    // Two restores give a single command line: gfix for the database named by its path, with
    // localhost: put in front, and none for the one already named through the server.
    EXPECT_EQ(context.commandLines,
              (Lines {"/usr/bin/gfix -shut full -attach 0 -User SYSDBA -Password "
                      + context.State().adminPassword + " \"localhost:" + local + "\""}))
        << "the service restored; gfix only took the local database down, through the server";
    const Lines restoreLines = messages.Lines();
    EXPECT_EQ(Count(restoreLines,
                    "Beginne Wiederherstellung von " + folder.File("a/kunde.Bak") + " => " + local),
              1);
    EXPECT_EQ(Count(restoreLines, kRestoreDone), 2);
    EXPECT_EQ(LastBox(), "2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen");
    firebird_test::GiveToServer(local);
    EXPECT_EQ(Rows(local), "7");
    EXPECT_EQ(Rows(remote), "9");
    ExpectNoPasswordShown();
}

// Both databases are called kunde.fdb, so only the mirrored folders keep their backups apart;
// without them both would be Sicherung/kunde.Bak.
TEST_F(BackupRestoreTest, ListRunWithoutIsVersion7AsksAndUsesGbakWithMirroredFolders)
{
    const std::string local = CreateDatabaseIn("x", "kunde.fdb", 4);
    const std::string remote = "localhost:" + CreateDatabaseIn("y", "kunde.fdb", 6);
    context.State().isVersion7 = false;
    UseList({local, remote});
    const std::string target = folder.File("Sicherung");
    dialogs.folder = target; // without separator: the action appends it
    dialogs.mirrorFolders = true;

    acDoBackupExecute(context, selection, dialogs);
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(dialogs.offeredFolder, folder.Folder()) << "the dialog starts with the backup folder";
    EXPECT_TRUE(dialogs.offeredMirror);
    // Drops the leading slash so that the absolute path can hang below the target: a database
    // /tmp/t/x/kunde.fdb is backed up to <target>/tmp/t/x/kunde.Bak. The localhost: of the second
    // name plays no part in the mirrored path.
    const std::string stripped = folder.Path().string().substr(1);
    const std::string localBackup = target + "/" + stripped + "/x/kunde.Bak";
    const std::string remoteBackup = target + "/" + stripped + "/y/kunde.Bak";
    const std::string &password = context.State().adminPassword;
    // The local name goes through the running server, whose service manager writes and reads its
    // backup; the name with the server in front has gbak write and read its own.
    const std::string service = "  -se localhost:service_mgr ";
    // gbak writes into a side file whose name ends in changing numbers, so the marking gives it a
    // fixed ending before the comparison. Spacing is compared exactly, including the two blanks
    // before -se and the blank after the last quote.
    EXPECT_EQ(WithSideNamesMarked(context.commandLines),
              (Lines {"/usr/bin/gbak -b -User SYSDBA -Password " + password + service + "\"" + local
                          + "\" \"" + localBackup + kSideMark + "\" ",
                      "/usr/bin/gbak -b -User SYSDBA -Password " + password + " \"" + remote
                          + "\" \"" + remoteBackup + kSideMark + "\" "}));
    EXPECT_EQ(Count(messages.Lines(), kBackupDone), 2);
    EXPECT_EQ(LastBox(), "2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen");
    // The command lines named side files, so a file under the final name shows that the side file
    // took its place.
    ASSERT_TRUE(std::filesystem::exists(localBackup));
    ASSERT_TRUE(std::filesystem::exists(remoteBackup));

    firebird_test::QueryValue(local, "delete from ITEMS");
    firebird_test::QueryValue(remote, "delete from ITEMS");
    // The list grows from call to call; clearing it leaves only the commands of the restore to
    // compare.
    context.commandLines.clear();
    acDoRestoreExecute(context, selection, dialogs);
    // The two routes differ in their steps. The local database is shut down and then restored
    // once, into a side database. The one named through the server gets no gfix but two gbak runs,
    // first into a side database and then into the database itself.
    EXPECT_EQ(WithSideNamesMarked(context.commandLines),
              (Lines {"/usr/bin/gfix -shut full -attach 0 -User SYSDBA -Password " + password
                          + " \"localhost:" + local + "\"",
                      "/usr/bin/gbak -rep -User SYSDBA -Password " + password + service + "\""
                          + localBackup + "\" \"" + local + ".wiederherstellung-*\" ",
                      "/usr/bin/gbak -rep -User SYSDBA -Password " + password + " \"" + remoteBackup
                          + "\" \"" + remote + ".wiederherstellung-*\" ",
                      "/usr/bin/gbak -rep -User SYSDBA -Password " + password + " \"" + remoteBackup
                          + "\" \"" + remote + "\" "}));
    EXPECT_EQ(Count(messages.Lines(), kRestoreDone), 2) << messages.Lines().back();
    EXPECT_EQ(Rows(local), "4");
    EXPECT_EQ(Rows(remote), "6");
    ExpectNoPasswordShown();
}

// With isVersion7 on and a client library that cannot be loaded, the service never starts, and
// gbak takes over the backup. The functions are called directly here, so neither a dialog nor a
// summary box is involved.
TEST_F(BackupRestoreTest, UnreachableServiceFallsBackToGbakWithTheServiceManagerSwitch)
{
    const std::string local = CreateDatabaseIn("a", "kunde.fdb", 3);
    const std::string remote = "localhost:" + CreateDatabaseIn("b", "kunde.fdb", 5);
    const std::string &password = context.State().adminPassword;
    context.State().isVersion7 = true;
    UseFirebirdLibraryForTesting({"libfbclient-fehlt.so"});

    // An empty target means beside the database: b/kunde.fdb gives b/kunde.Bak.
    EXPECT_TRUE(DoBackup(context, remote, {}));
    const Lines lines = messages.Lines();
    // An ASSERT, because the lines are read by index below. Two notices come before the start line
    // and the closing line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], kRightsFailed);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // line begins and leaves the loader's own text after it open.
    EXPECT_EQ(lines[1].rfind("Die Firebird-Client-Bibliothek (libfbclient-fehlt.so) konnte nicht "
                             "geladen werden",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2], "Beginne Sicherung von " + remote + " => "
                            + "localhost:" + folder.File("b/kunde.Bak"));
    EXPECT_EQ(lines[3], kBackupDone);
    // With the service manager switch the server opens the files itself, so gbak is given the
    // plain paths without localhost:.
    const std::string remotePath = folder.File("b/kunde.fdb");
    const std::string remoteBackup = folder.File("b/kunde.Bak");
    // Without the client library a restore on the server could be neither checked nor its copy
    // dropped: it is refused, and the database keeps its rows.
    EXPECT_FALSE(DoRestore(context, remote, {}));
    EXPECT_EQ(messages.Lines().back(),
              "Die Daten liegen weiterhin in der Sicherung localhost:" + remoteBackup + ".");
    // The list was not cleared between the two calls, so finding the backup command alone also
    // proves that the refused restore ran no tool.
    EXPECT_EQ(WithSideNamesMarked(context.commandLines),
              (Lines {"/usr/bin/gbak -b -User SYSDBA -Password " + password
                      + "  -se localhost:service_mgr \"" + remotePath + "\" \"" + remoteBackup
                      + kSideMark + "\" "}));
    EXPECT_EQ(Rows(remote), "5");

    // A local name runs gbak without the service manager: the same engine in gbak's own process,
    // which ends cleanly, so both steps succeed.
    context.commandLines.clear();
    EXPECT_TRUE(DoBackup(context, local, {})) << messages.Lines().back();
    ASSERT_TRUE(std::filesystem::exists(folder.File("a/kunde.Bak")));
    firebird_test::QueryValue(local, "delete from ITEMS");
    EXPECT_TRUE(DoRestore(context, local, {})) << messages.Lines().back();
    // Unlike in the runs with the client library, gfix is given the bare path here, without
    // localhost: in front.
    EXPECT_EQ(
        WithSideNamesMarked(context.commandLines),
        (Lines {"/usr/bin/gbak -b -User SYSDBA -Password " + password + " \"" + local + "\" \""
                    + folder.File("a/kunde.Bak") + kSideMark + "\" ",
                "/usr/bin/gfix -shut full -attach 0 -User SYSDBA -Password " + password + " \""
                    + local + "\"",
                "/usr/bin/gbak -rep -User SYSDBA -Password " + password + " \""
                    + folder.File("a/kunde.Bak") + "\" \"" + local + ".wiederherstellung-*\" "}));
    // The library choice is made through a free function and is not part of the fixture, so the
    // test itself switches back to the default.
    UseFirebirdLibraryForTesting({});
    EXPECT_EQ(Rows(local), "3");
    ExpectNoPasswordShown();
}

// The counterpart to a service that cannot start: once the service has begun and failed, its error
// is the result, and gbak is not tried a second time.
TEST_F(BackupRestoreTest, ServiceFailingWhileRunningEndsWithItsMessageAndNoGbak)
{
    // The service starts and then fails: the database is shut down.
    const std::string path = CreateDatabaseIn("zu", "kunde.fdb", 2);
    // The shutdown goes through the server by the localhost: name, the same way the backup will
    // reach the database.
    context.RunTool("/usr/bin/gfix -shut full -force 0 -User SYSDBA -Password "
                    + context.State().adminPassword + " \"localhost:" + path + "\"");
    // gfix prints nothing when it succeeds. The first output line is read only if the assertion
    // fails, and then there is at least one.
    ASSERT_TRUE(context.State().outputLines.empty()) << context.State().outputLines.front();
    // Removes the preparing gfix call, so that an empty list at the end speaks for the backup
    // alone.
    context.commandLines.clear();
    const std::string database = "localhost:" + path;
    context.State().isVersion7 = true;

    EXPECT_FALSE(DoBackup(context, database, {}));
    // A local copy, because the iterators used below must all belong to one and the same
    // container.
    Lines lines = messages.Lines();
    const auto said = std::find(lines.begin(), lines.end(),
                                "GBak meldete folgenden Fehler: " + LastServiceError());
    // Has to stop the test here: the range below starts one past this position, which does not
    // exist if the message was not found.
    ASSERT_NE(said, lines.end()) << ::testing::PrintToString(lines);
    // Makes sure the backup failed for the prepared reason and not, say, because of the login.
    EXPECT_NE(LastServiceError().find("shutdown"), std::string::npos) << LastServiceError();
    EXPECT_EQ(Lines(said + 1, lines.end()), LastServiceLines())
        << "the service's own lines follow its message";
    EXPECT_TRUE(context.commandLines.empty()) << "no fallback to gbak";
    EXPECT_FALSE(std::filesystem::exists(folder.File("zu/kunde.Bak")));
    ExpectNoPasswordShown();
}

// The server opens a database but may not write in its folder (root's, mode 0755). Its backup is
// written all the same (the file is made for the server beforehand); a restore, which the server
// would create beside the database, is refused before anything changes, by a local name as by a
// name of the server, with a line that says what would mend it; the next database of a list is
// restored.
TEST_F(BackupRestoreTest, ARestoreTheServerCannotCreateBesideTheDatabaseIsRefusedFirst)
{
    const std::string locked = folder.File("gesperrt");
    std::filesystem::create_directories(locked);
    // Handing a folder to root works only if the test itself runs with root's rights; otherwise it
    // stops here. The mode is then set explicitly because the one from creating the folder depends
    // on the umask.
    ASSERT_EQ(::chown(locked.c_str(), 0, 0), 0);
    std::filesystem::permissions(locked, std::filesystem::perms(0755));
    // Created directly and not with CreateDatabaseIn, which would give the folder to the server
    // and so remove the obstacle.
    const std::string path = firebird_test::CreateDatabase(locked + "/kunde.fdb", 2);
    context.State().isVersion7 = true;
    ASSERT_TRUE(DoBackup(context, path, {})) << messages.Lines().back();
    ASSERT_TRUE(std::filesystem::exists(locked + "/kunde.Bak"));
    firebird_test::QueryValue(path, "delete from ITEMS");

    const std::string refusal
        = "Die Wiederherstellung läuft über den Firebird-Server, und sein Benutzer firebird darf "
          "im "
          "Ordner "
          + locked
          + "/ keine Datei anlegen; dort entsteht sie neben der Datenbank. Abhilfe: dem Benutzer "
            "firebird das Schreiben im Ordner erlauben (etwa chgrp firebird "
          + locked + "/ und chmod g+rwx " + locked + "/). Die Datenbank ";
    // Stands second in the list, so its restore shows that the run goes on after the refusal.
    const std::string restorable = CreateDatabaseIn("frei", "kunde.fdb", 8);
    ASSERT_TRUE(DoBackup(context, restorable, {}));
    firebird_test::QueryValue(restorable, "delete from ITEMS");
    for (const std::string &database : {path, "localhost:" + path}) {
        SCOPED_TRACE(database);
        UseList({database, restorable});
        messages.Clear();
        context.commandLines.clear();
        acDoRestoreExecute(context, selection, dialogs);
        const Lines lines = messages.Lines();
        // Up to three lines are read by index below: an optional first notice, the start line and
        // the refusal.
        ASSERT_GE(lines.size(), 3u) << ::testing::PrintToString(lines);
        const std::string backup = (database == path ? "" : "localhost:") + locked + "/kunde.Bak";
        const std::size_t first = lines[0].rfind("Der laufende Firebird-Server", 0) == 0 ? 1 : 0;
        EXPECT_EQ(lines[first], "Beginne Wiederherstellung von " + backup + " => " + database);
        EXPECT_EQ(lines[first + 1], refusal + database + " wurde nicht verändert.");
        EXPECT_EQ(lines.back(), "-------------------------------------------------------------");
        // The last line is the separator, so the line before it closes the second database's
        // restore.
        EXPECT_EQ(*(lines.end() - 2), kRestoreDone);
        EXPECT_EQ(LastBox(), "1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
        EXPECT_EQ(context.commandLines,
                  (Lines {"/usr/bin/gfix -shut full -attach 0 -User SYSDBA -Password "
                          + context.State().adminPassword + " \"localhost:" + restorable + "\""}))
            << "nothing ran for the refused database";
        EXPECT_EQ(Rows(path), "0") << "unchanged";
        EXPECT_EQ(Rows(restorable), "8");
        // Empties the table again for the second name in the loop; otherwise its count of 8 would
        // prove nothing in that round.
        firebird_test::QueryValue(restorable, "delete from ITEMS");
    }
    // A default-constructed directory_iterator is the end of any folder, so the distance is the
    // number of entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked),
                            std::filesystem::directory_iterator()),
              2)
        << "the database and its backup, no side file";
    ExpectNoPasswordShown();
}

// The steps build on each other: dialog settings and messages carry over from one to the next
// unless a step changes them.
TEST_F(BackupRestoreTest, EdgesOfTheDialogRuns)
{
    const std::string database = CreateDatabaseIn("a", "kunde.fdb", 2);
    context.State().isVersion7 = false;
    selection.singleDatabaseMode = true;
    selection.databaseText = database;

    // Cancelled dialogs start nothing and leave the messages list as it was.
    messages.Add("vorher");
    dialogs.ok = false;
    acDoBackupExecute(context, selection, dialogs);
    acDoRestoreExecute(context, selection, dialogs);
    EXPECT_EQ(dialogs.asked, 2);
    EXPECT_EQ(messages.Lines(), Lines {"vorher"});
    EXPECT_TRUE(context.commandLines.empty());

    // No folder and no mirroring: nowhere to put the file.
    dialogs.ok = true;
    dialogs.folder = "";
    dialogs.mirrorFolders = false;
    acDoBackupExecute(context, selection, dialogs);
    // The whole list is compared, and "vorher" is gone: a run that really starts empties the list,
    // while a cancelled one does not. Without a folder the backup's name is just kunde.Bak.
    EXPECT_EQ(messages.Lines(),
              (Lines {ServerRouteLine("localhost:" + database),
                      "Beginne Sicherung von " + database + " => kunde.Bak",
                      "Das Verzeichnis für kunde.Bak konnte nicht angelegt werden"}));
    EXPECT_TRUE(context.commandLines.empty());

    // Mirroring off puts the file into the folder itself, which is created.
    dialogs.folder = folder.File("neu/tief");
    // Mirroring is still off from the step before, so the file lies directly in neu/tief, without
    // the database's own path below it.
    acDoBackupExecute(context, selection, dialogs);
    EXPECT_EQ(messages.Lines().back(), kBackupDone);
    EXPECT_TRUE(std::filesystem::exists(folder.File("neu/tief/kunde.Bak")));

    // A folder that cannot be made (a file stands in its way) is refused before any tool runs.
    folder.Write("datei", "kein Ordner");
    dialogs.folder = folder.File("datei/unter");
    // The successful backup just before has left its gbak call in the list.
    context.commandLines.clear();
    acDoBackupExecute(context, selection, dialogs);
    EXPECT_EQ(messages.Lines().back(), "Das Verzeichnis für " + folder.File("datei/unter")
                                           + "/kunde.Bak konnte nicht angelegt werden: Ein Teil "
                                             "des Pfades ist kein Ordner");
    EXPECT_TRUE(context.commandLines.empty());

    // A folder with a double quote cannot be quoted on the command line.
    dialogs.folder = folder.File("mit\"zeichen");
    context.commandLines.clear();
    acDoRestoreExecute(context, selection, dialogs);
    // File names stand between double quotes on the command line, so a quote inside the name would
    // end the argument early.
    EXPECT_EQ(messages.Lines().back(),
              kQuotedBackupFileName + folder.File("mit\"zeichen") + "/kunde.Bak");
    EXPECT_TRUE(context.commandLines.empty());

    // A backup that is not there is named before any tool runs.
    dialogs.folder = folder.File("leer");
    acDoRestoreExecute(context, selection, dialogs);
    EXPECT_TRUE(context.commandLines.empty());
    const Lines lines = messages.Lines();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines {"Die Sicherung " + folder.File("leer/kunde.Bak")
                          + " gibt es nicht; es wird nichts wiederhergestellt",
                      "Die Datenbank " + database + " ist unverändert."}));
    // Mode 0 is a database that is online. It shows that the missing backup was noticed before
    // gfix could shut the database down.
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");
    EXPECT_EQ(Rows(database), "2");
    ExpectNoPasswordShown();
}

// Restoring throws away every change since the backup: the desktop program asks once, No by
// default, and No touches nothing. Databases that are not there yet lose nothing and are not
// asked about.
TEST_F(BackupRestoreTest, ARestoreOverExistingDatabasesAsksFirstAndNoTouchesNothing)
{
    // The file names differ because both backups go into one folder without mirroring, as
    // kunde.Bak and lager.Bak.
    const std::string first = CreateDatabaseIn("a", "kunde.fdb", 3);
    const std::string second = CreateDatabaseIn("b", "lager.fdb", 5);
    context.State().isVersion7 = false;
    dialogs.folder = folder.File("Sicherung");
    dialogs.mirrorFolders = false;
    selection.databaseText = first;
    acDoBackupExecute(context, selection, dialogs);
    selection.databaseText = second;
    acDoBackupExecute(context, selection, dialogs);
    const std::string firstBackup = folder.File("Sicherung/kunde.Bak");
    ASSERT_TRUE(std::filesystem::exists(firstBackup));
    firebird_test::QueryValue(first, "delete from ITEMS");
    firebird_test::QueryValue(second, "delete from ITEMS");
    context.commandLines.clear();

    // A fresh recorder drops the boxes of the backup runs, but also the Yes from SetUp, so the
    // answer has to be set again after each such reset.
    ui = RecordingUserInterface();
    ui.answer = UserInterface::Answer::No;
    messages.Clear();
    messages.Add("vorher");
    // The blanks around the name must not show up in the question, which is expected with the bare
    // path.
    selection.databaseText = "  " + first + " ";
    acDoRestoreExecute(context, selection, dialogs);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, UserInterface::MessageKind::Confirmation);
    EXPECT_EQ(ui.messages[0].buttons, UserInterface::Buttons::YesNoDefaultNo);
    // The test cannot know the file's time in advance, so it asks the function that lists what a
    // restore would replace. The length check guards the format: 10 characters of date, a blank
    // and 8 of time make 19.
    const std::string time = DatabasesARestoreReplaces(context.State(), {first},
                                                       {folder.Folder() + "Sicherung/", false})
                                 .at(0)
                                 .backupTime;
    ASSERT_EQ(time.size(), 19u) << time; // TT.MM.JJJJ hh:mm:ss
    EXPECT_EQ(ui.messages[0].text, "Die Datenbank " + first + " wird durch die Sicherung "
                                       + firstBackup + " vom " + time
                                       + " ersetzt.\r\nAlle Änderungen seit dieser Sicherung "
                                         "gehen verloren.\r\n\r\nWollen Sie fortfahren?");
    // Answering No comes before anything is cleared, so the earlier line is still there.
    EXPECT_EQ(messages.Lines(), Lines {"vorher"});
    EXPECT_TRUE(context.commandLines.empty());
    EXPECT_EQ(Rows(first), "0");

    // A list is asked about once, by number; a database that is not there is not counted.
    ui = RecordingUserInterface();
    ui.answer = UserInterface::Answer::No;
    // Four entries, of which the blank line and the missing file do not count, so the question
    // speaks of 2 databases.
    UseList({first, "", folder.File("a/fehlt.fdb"), second});
    acDoRestoreExecute(context, selection, dialogs);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "2 Datenbanken werden durch ihre Sicherungen ersetzt.\r\nAlle Änderungen seit "
              "diesen Sicherungen gehen verloren.\r\n\r\nWollen Sie fortfahren?");
    EXPECT_TRUE(context.commandLines.empty());

    ui.answer = UserInterface::Answer::Yes;
    UseList({first, second});
    acDoRestoreExecute(context, selection, dialogs);
    // The question was recorded as well, but the summary came after it and is therefore the last
    // box.
    EXPECT_EQ(LastBox(), "2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen");
    EXPECT_EQ(Rows(first), "3");
    EXPECT_EQ(Rows(second), "5");

    // Nothing there to replace: no question.
    ui = RecordingUserInterface();
    // UseList has left list mode on, so single mode has to be set again before the text below is
    // used.
    selection.singleDatabaseMode = true;
    selection.databaseText = folder.File("a/neu.fdb");
    // The backup's name follows the database's, so restoring a/neu.fdb looks for
    // Sicherung/neu.Bak; a copy of the first backup serves as that file.
    std::filesystem::copy_file(firstBackup, folder.File("Sicherung/neu.Bak"));
    acDoRestoreExecute(context, selection, dialogs);
    // No box at all: a single restore that succeeds shows no summary either, and its result stands
    // only in the messages list.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(messages.Lines().back(), kRestoreDone);
}
