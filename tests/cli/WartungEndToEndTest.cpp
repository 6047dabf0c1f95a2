#include "WartungFixture.h"

#include "operations/DatabaseDamage.h"
#include "runs/LocalRoute.h"
#include "support/BusyProcessors.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"
#include "support/OtherUser.h"

#include "platform/Process.h"
#include "runs/ToolRunner.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const std::string kSeparator(61, '-');

// A file of the settings the program ships with.
std::string ReadResource(const std::string &name)
{
    std::ifstream file(std::string(std::getenv("WK_SOURCE_DIR")) + "/resources/" + name,
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(WartungEndToEnd, ValidatesAListOfThreeWithTheRunDriversRules)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    for (const char *name : {"eins.fdb", "zwei.fdb", "drei.fdb"})
        firebird_test::CreateDatabase(folder.File(name), 5);
    folder.Write("liste.txt", folder.File("eins.fdb") + "\n" + folder.File("zwei.fdb") + "\n\n"
                                  + folder.File("drei.fdb") + "\n");

    const auto result = wartung.Run("pruefen --liste '" + folder.File("liste.txt") + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, ServerRouteLine("localhost:" + folder.File("eins.fdb")) + "\nÜberprüfe "
                              + folder.File("eins.fdb") + "\nEs wurden keine Fehler gefunden\n"
                              + kSeparator + "\nÜberprüfe " + folder.File("zwei.fdb")
                              + "\nEs wurden keine Fehler gefunden\n" + kSeparator + "\nÜberprüfe "
                              + folder.File("drei.fdb") + "\nEs wurden keine Fehler gefunden\n"
                              + kSeparator
                              + "\n3 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen\n");
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, Not(HasSubstr(firebird_test::SysdbaPassword())));
}

TEST(WartungEndToEnd, ExitStatusTellsFailuresAndFindingsApart)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    firebird_test::CreateDatabase(folder.File("kaputt.fdb"), 400);
    firebird_test::DamageDataPages(folder.File("kaputt.fdb"), 2);

    const auto findings = wartung.Run("pruefen '" + folder.File("kaputt.fdb") + "'");
    EXPECT_EQ(findings.status, 3) << findings.out;
    EXPECT_THAT(findings.out, Not(HasSubstr("Es wurden keine Fehler gefunden")));

    const auto failed = wartung.Run("sweep-an --liste -",
                                    folder.File("gut.fdb") + "\n" + folder.File("fehlt.fdb"));
    EXPECT_EQ(failed.status, 1) << failed.out;
    EXPECT_THAT(failed.out, EndsWith("1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen\n"));

    const auto sweep = wartung.Run("sweep '" + folder.File("gut.fdb") + "'");
    EXPECT_EQ(sweep.status, 0) << sweep.out;
    EXPECT_EQ(firebird_test::QueryValue(folder.File("gut.fdb"), "select count(*) from ITEMS"), "5");
}

// Points the settings at a tools folder whose name holds a blank, with gbak of the system and the
// given gfix (a stand-in script, or the real one when the script is empty).
std::string useToolsFolderWithABlank(const WartungRun &wartung, const std::string &gfixScript)
{
    return gfixScript.empty() ? wartung.UseToolsWith("Firebird Tools/")
                              : wartung.UseToolsWith("Firebird Tools/", "gfix", gfixScript);
}

TEST(WartungEndToEnd, AValidationThatNeverRanFailsWithStatusOne)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    const std::string missing = folder.File("fehlt.fdb");

    const auto single = wartung.Run("pruefen '" + missing + "'");
    EXPECT_EQ(single.status, 1) << single.out;
    EXPECT_EQ(single.out, "Die Datenbankdatei " + missing
                              + " gibt es nicht; Namen und Ordner prüfen; nichts wurde verändert\n")
        << "refused before gfix runs";
    EXPECT_THAT(single.out, Not(HasSubstr("Es wurden keine Fehler gefunden")));

    const auto list = wartung.Run("pruefen --liste -", folder.File("gut.fdb") + "\n" + missing);
    EXPECT_EQ(list.status, 1) << list.out;
    EXPECT_THAT(list.out, EndsWith("1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen\n"));

    // gfix stand-ins for ends the real one cannot be made to show on purpose.
    struct Case
    {
        const char *what;
        const char *script;
        const char *shown;
    };
    const Case cases[] = {
        {"killed", "#!/bin/sh\nkill -KILL $$\n",
         "Das Programm wurde durch das Signal 9 abgebrochen"},
        {"silent failure", "#!/bin/sh\nexit 2\n", "Das Programm wurde mit dem Code 2 beendet"},
        {"not executable", "kein Programm", "Der Aufruf konnte nicht ausgeführt werden"},
    };
    for (const auto &c : cases) {
        const std::string tools = useToolsFolderWithABlank(wartung, c.script);
        if (std::string(c.script).rfind("#!", 0) != 0)
            std::filesystem::permissions(tools + "gfix", std::filesystem::perms::owner_read);
        const auto result = wartung.Run("pruefen '" + folder.File("gut.fdb") + "'");
        EXPECT_EQ(result.status, 1) << c.what << "\n" << result.out;
        EXPECT_EQ(result.out, ServerRouteLine("localhost:" + folder.File("gut.fdb"))
                                  + "\nÜberprüfe " + folder.File("gut.fdb") + "\n" + c.shown
                                  + "\nDie Prüfung von " + folder.File("gut.fdb")
                                  + " ist nicht zu Ende gelaufen; über den Zustand der Datenbank "
                                    "sagt sie nichts.\n")
            << c.what;
    }
}

TEST(WartungEndToEnd, AToolsFolderWithABlankWorks)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    useToolsFolderWithABlank(wartung, "");
    const auto result = wartung.Run("pruefen '" + folder.File("gut.fdb") + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, ServerRouteLine("localhost:" + folder.File("gut.fdb")) + "\nÜberprüfe "
                              + folder.File("gut.fdb") + "\nEs wurden keine Fehler gefunden\n");
}

// Some schedulers start their jobs with SIGCHLD ignored, which the job's children inherit; the
// shell's trap '' does the same here.
TEST(WartungEndToEnd, StartedWithSigchldIgnoredItStillGetsTheToolsExitStatus)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    const std::string ignoring = "trap '' CHLD; exec";

    // gfix fails on a database shut down in full, and succeeds on the healthy one.
    const std::string shut = firebird_test::CreateDatabase(folder.File("abgeschaltet.fdb"), 5);
    const std::string shutDown
        = "ISC_PASSWORD='" + firebird_test::SysdbaPassword()
          + "' /usr/bin/gfix -shut full -force 0 -user SYSDBA 'localhost:" + shut + "'";
    ASSERT_EQ(std::system(shutDown.c_str()), 0);
    const auto failing = wartung.Run("pruefen '" + shut + "'", {}, ignoring);
    EXPECT_EQ(failing.status, 1) << failing.out;
    const auto healthy = wartung.Run("pruefen '" + folder.File("gut.fdb") + "'", {}, ignoring);
    EXPECT_EQ(healthy.status, 0) << healthy.out;
    EXPECT_EQ(healthy.out, ServerRouteLine("localhost:" + folder.File("gut.fdb")) + "\nÜberprüfe "
                               + folder.File("gut.fdb") + "\nEs wurden keine Fehler gefunden\n");
}

TEST(WartungEndToEnd, RebuildsADatabaseWithItsDataIntact)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("lager.fdb"), 250);

    const auto result = wartung.Run("neuaufbau '" + folder.File("lager.fdb") + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Der Neuaufbau wurde erfolgreich abgeschlossen"));
    EXPECT_EQ(firebird_test::QueryValue(folder.File("lager.fdb"), "select count(*) from ITEMS"),
              "250");
    EXPECT_THAT(result.out + result.err, Not(HasSubstr(firebird_test::SysdbaPassword())));
}

TEST(WartungEndToEnd, BacksUpAndRestoresIntoAFolderWithoutTheFlag)
{
    WartungRun wartung(false);
    const TempFolder &folder = wartung.Folder();
    std::filesystem::create_directories(folder.Path() / "a");
    std::filesystem::create_directories(folder.Path() / "b");
    // The server restores beside the databases: their folders are the server's.
    firebird_test::GiveToServer(folder.File("a"));
    firebird_test::GiveToServer(folder.File("b"));
    firebird_test::CreateDatabase(folder.File("a/kunde.fdb"), 40);
    firebird_test::CreateDatabase(folder.File("b/lager.fdb"), 60);
    const std::string list = folder.File("a/kunde.fdb") + "\n" + folder.File("b/lager.fdb") + "\n";
    const std::string target = folder.Folder() + "sich";

    const auto backup = wartung.Run("sichern --ordner '" + target + "' --struktur --liste -", list);
    EXPECT_EQ(backup.status, 0) << backup.out << backup.err;
    EXPECT_THAT(backup.out, EndsWith("2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen\n"));
    EXPECT_TRUE(std::filesystem::exists(target + folder.File("a/kunde.Bak")));

    firebird_test::QueryValue(folder.File("a/kunde.fdb"), "delete from ITEMS; commit");
    const auto restore
        = wartung.Run("wiederherstellen --ordner '" + target + "' --struktur --liste -", list);
    EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
    EXPECT_EQ(firebird_test::QueryValue(folder.File("a/kunde.fdb"), "select count(*) from ITEMS"),
              "40");
    EXPECT_EQ(firebird_test::QueryValue(folder.File("b/lager.fdb"), "select count(*) from ITEMS"),
              "60");
}

TEST(WartungEndToEnd, BacksUpAndRestoresThroughTheServerWithTheFlag)
{
    WartungRun wartung(true);
    const TempFolder &folder = wartung.Folder();
    const std::string database = "localhost:" + folder.File("kasse.fdb");
    firebird_test::CreateDatabase(folder.File("kasse.fdb"), 30);

    const auto refused = wartung.Run("sichern --ordner /tmp '" + database + "'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("--ordner und --struktur sind dann nicht möglich"));

    const auto backup = wartung.Run("sichern '" + database + "'");
    EXPECT_EQ(backup.status, 0) << backup.out << backup.err;
    EXPECT_TRUE(std::filesystem::exists(folder.File("kasse.Bak")));

    firebird_test::QueryValue(database, "delete from ITEMS; commit");
    const auto restore = wartung.Run("wiederherstellen '" + database + "'");
    EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "30");
    EXPECT_THAT(backup.out + restore.out, Not(HasSubstr(firebird_test::SysdbaPassword())));
}

// A restore through the service from a cut-off backup is refused before the service is called:
// status 1, the German reason, and the database keeps every row.
TEST(WartungEndToEnd, AServiceRestoreFromACutOffBackupIsRefusedAndKeepsEveryRow)
{
    WartungRun wartung(true);
    const TempFolder &folder = wartung.Folder();
    const std::string path = firebird_test::CreateDatabase(folder.File("halb.fdb"), 20000);
    for (const std::string &database : {path, "localhost:" + path}) {
        SCOPED_TRACE(database);
        std::filesystem::remove(folder.File("halb.Bak"));
        const auto backup = wartung.Run("sichern '" + database + "'");
        ASSERT_EQ(backup.status, 0) << backup.out << backup.err;
        std::filesystem::resize_file(folder.File("halb.Bak"),
                                     std::filesystem::file_size(folder.File("halb.Bak")) / 2);
        const auto restore = wartung.Run("wiederherstellen '" + database + "'");
        EXPECT_EQ(restore.status, 1) << restore.out << restore.err;
        EXPECT_THAT(restore.out, HasSubstr(" ist unvollständig (endet nach "));
        EXPECT_THAT(restore.out, HasSubstr("Die Datenbank " + database + " ist unverändert."));
        EXPECT_THAT(restore.out, Not(HasSubstr("Wiederherstellung abgeschlossen")));
        EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "20000");
    }
}

TEST(WartungEndToEnd, ReleasesDisconnectedDatabasesOfAList)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string first = firebird_test::CreateDatabase(folder.File("eins.fdb"), 3);
    const std::string second = firebird_test::CreateDatabase(folder.File("zwei.fdb"), 4);
    folder.Write("liste.txt", first + "\n" + second + "\n");
    const std::string mode = "select MON$SHUTDOWN_MODE from MON$DATABASE";

    const auto disconnect = wartung.Run("trennen --liste '" + folder.File("liste.txt") + "'");
    ASSERT_EQ(disconnect.status, 0) << disconnect.out << disconnect.err;
    EXPECT_EQ(firebird_test::QueryValue(second, mode), "1");

    const auto release = wartung.Run("freigeben --liste '" + folder.File("liste.txt") + "'");
    EXPECT_EQ(release.status, 0) << release.out << release.err;
    EXPECT_THAT(release.out, HasSubstr("Datenbank freigeben " + first + "\n"));
    EXPECT_THAT(release.out, HasSubstr("Datenbank freigeben " + second + "\n"));
    EXPECT_EQ(firebird_test::QueryValue(first, mode), "0");
    EXPECT_EQ(firebird_test::QueryValue(second, mode), "0");
    EXPECT_THAT(wartung.Run("--hilfe").out, HasSubstr("freigeben"));
}

// The local backup service runs inside the tool, on the embedded engine. The tool must end with
// the status its work earned, never by a signal after the work: many rounds while every
// processor is busy, where an engine torn down too early shows.
TEST(WartungEndToEnd, LocalServiceBackupsUnderLoadEndWithTheirOwnStatus)
{
    WartungRun wartung(true);
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("last.fdb"), 200);
    BusyProcessors busy;
    ASSERT_GT(busy.Count(), 0u);
    constexpr int kRounds = 8;
    for (int round = 1; round <= kRounds; ++round) {
        const auto backup = wartung.Run("sichern '" + database + "'");
        ASSERT_EQ(backup.status, 0) << "round " << round << ":\n" << backup.out << backup.err;
        EXPECT_THAT(backup.out, EndsWith("Sicherung abgeschlossen\n"));
        const auto restore = wartung.Run("wiederherstellen '" + database + "'");
        ASSERT_EQ(restore.status, 0) << "round " << round << ":\n" << restore.out << restore.err;
        EXPECT_THAT(restore.out, EndsWith("Wiederherstellung abgeschlossen\n"));
    }
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "200");
}

TEST(WartungEndToEnd, UsageAndSettingsErrorsGoToStandardErrorWithStatusTwo)
{
    WartungRun wartung;
    const auto unknown = wartung.Run("loeschen x.fdb");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_THAT(unknown.err,
                StartsWith("wartung: Unbekannter Befehl: loeschen\n\nAufruf: wartung"));

    std::filesystem::remove(wartung.Folder().File("Setting.Ini"));
    const auto missing = wartung.Run("pruefen /tmp/x.fdb");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_THAT(missing.err, HasSubstr("Setting.Ini"));

    const auto help = wartung.Run("--hilfe");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Aufruf: wartung [--einstellungen ORDNER] BEFEHL"));
}

// Root runs wartung in a folder of another user's, whose settings file names a tools folder of
// theirs: neither that settings file nor their gfix is used as root.
TEST(WartungEndToEnd, RootNeverRunsToolsThatAnotherUserControls)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string settings = folder.File("Setting.Ini");
    const std::string ran = folder.File("gfix-ran");
    const std::string tools = folder.File("werkzeuge");
    folder.Write("werkzeuge/gfix", "#!/bin/sh\ntouch '" + ran + "'\n");
    folder.Write("werkzeuge/gbak", "#!/bin/sh\ntouch '" + ran + "'\n");
    for (const char *tool : {"gfix", "gbak"})
        ASSERT_EQ(chmod((tools + "/" + tool).c_str(), 0755), 0);
    wartung.UseToolsFolder(tools + "/");
    const std::string database = firebird_test::CreateDatabase(folder.File("x.fdb"), 1);

    struct Case
    {
        const char *what;
        uid_t settingsOwner;
        unsigned settingsMode;
        uid_t toolsOwner;
        std::string refusal;
    };
    const Case cases[] = {
        {"the settings file of another user", kNobodyUser, 0644, kNobodyUser,
         "Die Einstellungsdatei " + settings
             + " wird nicht verwendet: sie gehört einem anderen Benutzer (nobody)."},
        {"a settings file every user may write", 0, 0666, kNobodyUser,
         "Die Einstellungsdatei " + settings
             + " wird nicht verwendet: jeder Benutzer darf sie "
               "ändern."},
        {"root's settings naming a tools folder of another user", 0, 0644, kNobodyUser,
         "Als root wird kein Programm gestartet, das andere ändern können: " + tools
             + " gehört dem Benutzer nobody"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chown(settings.c_str(), c.settingsOwner, 0), 0);
        ASSERT_EQ(chmod(settings.c_str(), c.settingsMode), 0);
        ASSERT_EQ(chown(tools.c_str(), c.toolsOwner, 0), 0);
        const auto result = wartung.Run("pruefen '" + database + "'");
        EXPECT_NE(result.status, 0);
        EXPECT_THAT(result.out + result.err, HasSubstr(c.refusal));
        EXPECT_FALSE(std::filesystem::exists(ran)) << "their tool ran as root";
    }

    // Root's own settings and tools run.
    ASSERT_EQ(chown(tools.c_str(), 0, 0), 0);
    const auto own = wartung.Run("pruefen '" + database + "'");
    EXPECT_TRUE(std::filesystem::exists(ran)) << own.out << own.err;
}

TEST(WartungEndToEnd, StopsTheServiceOnlyWhenTheScriptSaysSo)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    folder.Write("bin/systemctl", "#!/bin/sh\necho \"$*\" >> '" + folder.File("calls") + "'\n");
    std::filesystem::permissions(folder.File("bin/systemctl"), std::filesystem::perms::owner_all);
    const std::string path = "PATH='" + folder.Folder() + "bin':\"$PATH\"";

    const auto unconfirmed = wartung.Run("dienst-beenden", {}, path);
    EXPECT_EQ(unconfirmed.status, 2);
    EXPECT_THAT(unconfirmed.err, HasSubstr("--ja"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("calls")));

    const auto stopped = wartung.Run("dienst-beenden --ja", {}, path);
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_EQ(stopped.out, "Der Interbase Server wurde beendet\n");
    // The local server of the suites runs: a start leaves it as it is and says so.
    ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
    const auto started = wartung.Run("dienst-starten", {}, path);
    EXPECT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(started.out, "Der Firebird-Dienst läuft bereits\n");
    EXPECT_THAT(folder.Read("calls"), StartsWith("--no-ask-password stop "));
    EXPECT_EQ(folder.Read("calls").find(" start "), std::string::npos);
}

TEST(WartungEndToEnd, SummarisesALogAsTableOrTabSeparated)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    folder.Write("firebird.log",
                 "\nsrv\tWed Dec 16 04:51:53 2026\n\tDatabase: /data/shop.fdb\n"
                 "\tPage 815 is damaged\n\n"
                 "srv\tWed Dec 16 05:11:15 2026\n\tDatabase: /data/lager.fdb\n"
                 "\tPage 17 is damaged\n\n"
                 "srv\tThu Dec 17 01:00:00 2026\n\tINET/inet_error: read errno = 104\n");
    const std::string log = "--datei '" + folder.File("firebird.log") + "'";

    const auto table = wartung.Run("log-zusammenfassung " + log);
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, "Typ       Fehler                              Anzahl\n"
                         "Database  Page # is damaged                        2\n"
                         "INet      INET/inet_error: read errno = 104        1\n");

    const auto tsv = wartung.Run("log-zusammenfassung --tsv --mit-datenbanken " + log);
    EXPECT_EQ(tsv.status, 0) << tsv.err;
    EXPECT_THAT(tsv.out, StartsWith("Typ\tFehler\tDatenbank\tAnzahl\n"
                                    "Database\tPage # is damaged \t /data/shop.fdb\t1\n"
                                    "Database\tPage # is damaged \t /data/lager.fdb\t1\n"));

    const auto missing
        = wartung.Run("log-zusammenfassung --datei '" + folder.File("fehlt.log") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("Das Logfile konnte nicht geladen werden"));
}

// The daily look from cron: each call prints the rows of exactly the entries the log gained since
// the last call, ends with 3 only when they hold database errors, and keeps its state beside the
// program INI file (or where --stand says) only after a summary that worked.
TEST(WartungEndToEnd, SummarisesOnlyWhatTheLogGainedSinceTheLastLook)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string log = folder.File("firebird.log");
    const std::string daily
        = "log-zusammenfassung --neu --tsv --mit-datenbanken --datei '" + log + "'";
    const std::string caption = "Typ\tFehler\tDatenbank\tAnzahl\n";
    const std::string stateFile = folder.File("wartungskonsole.logstand");

    folder.Write("firebird.log",
                 "srv\tWed Dec 16 04:51:53 2026\n\tDatabase: /data/shop.fdb\n"
                 "\tPage 815 is damaged\n\n"
                 "srv\tWed Dec 16 05:00:00 2026\n\tINET/inet_error: read errno = 104\n\n"
                 "srv\tWed Dec 16 05:11:15 2026\n\tDatabase: /data/lager.fdb\n"
                 "\tPage 17 is damaged\n\n");
    const auto three = wartung.Run(daily);
    EXPECT_EQ(three.status, 3) << three.err;
    EXPECT_EQ(three.out, caption
                             + "Database\tPage # is damaged \t /data/shop.fdb\t1\n"
                               "INet\tINET/inet_error: read errno = 104 \t\t1\n"
                               "Database\tPage # is damaged \t /data/lager.fdb\t1\n");
    EXPECT_TRUE(std::filesystem::exists(stateFile));

    folder.Write("firebird.log", folder.Read("firebird.log")
                                     + "srv\tThu Dec 17 01:00:00 2026\n\tINET/inet_error: read "
                                       "errno = 32\n\n"
                                       "srv\tThu Dec 17 02:00:00 2026\n\tguardian starting\n\n");
    const auto two = wartung.Run(daily);
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.out, caption
                           + "INet\tINET/inet_error: read errno = 32 \t\t1\n"
                             "Other\tguardian starting \t\t1\n");

    const auto none = wartung.Run(daily);
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, caption);

    // A summary that could not be printed (standard output on a full disk) keeps the old place.
    const std::string stateBeforeFull = folder.Read("wartungskonsole.logstand");
    folder.Write("firebird.log",
                 folder.Read("firebird.log")
                     + "srv\tThu Dec 17 23:00:00 2026\n\tDatabase: /data/lager.fdb\n"
                       "\tPage 18 is damaged\n\n");
    const auto full = wartung.Run(daily + " > /dev/full");
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_THAT(full.err, HasSubstr("Die Zusammenfassung konnte nicht ausgegeben werden"));
    EXPECT_EQ(folder.Read("wartungskonsole.logstand"), stateBeforeFull);

    // Rotated by renaming: the entry written before the rename comes first, then the new log.
    std::filesystem::rename(log, folder.File("firebird.log.1"));
    folder.Write("firebird.log", "srv\tFri Dec 18 03:00:00 2026\n\tDatabase: /data/shop.fdb\n"
                                 "\tPage 9 is damaged\n\n");
    const auto rotated = wartung.Run(daily);
    EXPECT_EQ(rotated.status, 3) << rotated.err;
    EXPECT_EQ(rotated.out, caption
                               + "Database\tPage # is damaged \t /data/lager.fdb\t1\n"
                                 "Database\tPage # is damaged \t /data/shop.fdb\t1\n");
    EXPECT_EQ(wartung.Run(daily).out, caption) << "each entry is reported once";

    const std::string stateBefore = folder.Read("wartungskonsole.logstand");
    std::filesystem::rename(log, folder.File("firebird.log.2"));
    std::filesystem::create_directory(log);
    const auto unreadable = wartung.Run(daily);
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_THAT(unreadable.err, HasSubstr("Das Logfile konnte nicht geladen werden: " + log));
    EXPECT_EQ(folder.Read("wartungskonsole.logstand"), stateBefore);

    // A state file of its own starts from the beginning of the log.
    std::filesystem::remove(log);
    std::filesystem::rename(folder.File("firebird.log.2"), log);
    const auto ownState = wartung.Run(daily + " --stand '" + folder.File("eigener.stand") + "'");
    EXPECT_EQ(ownState.status, 3) << ownState.err;
    EXPECT_EQ(ownState.out, caption + "Database\tPage # is damaged \t /data/shop.fdb\t1\n");
    EXPECT_EQ(folder.Read("wartungskonsole.logstand"), stateBefore);
}

// Validations that overlap (a cron job and the timer at the same minute, a second program) and
// share one settings folder, and so one output file, each report their own database.
TEST(WartungEndToEnd, OverlappingValidationsEachGetTheirOwnVerdict)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string healthy = firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    const std::string damaged = firebird_test::CreateDatabase(folder.File("kaputt.fdb"), 400);
    firebird_test::DamageDataPages(damaged, 2);

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto first = std::async(std::launch::async,
                                [&] { return wartung.Run("pruefen '" + damaged + "'"); });
        auto second = std::async(std::launch::async,
                                 [&] { return wartung.Run("pruefen '" + healthy + "'"); });
        const auto findings = first.get();
        const auto clean = second.get();
        EXPECT_EQ(findings.status, 3) << findings.out << findings.err;
        EXPECT_THAT(findings.out, StartsWith(ServerRouteLine("localhost:" + damaged)
                                             + "\nÜberprüfe " + damaged + "\n"));
        EXPECT_THAT(findings.out, Not(HasSubstr("Es wurden keine Fehler gefunden")));
        EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
        EXPECT_EQ(clean.out, ServerRouteLine("localhost:" + healthy) + "\nÜberprüfe " + healthy
                                 + "\nEs wurden keine Fehler gefunden\n");
    }
}

// Started with standard input closed (as some schedulers start jobs), the tool's answer still
// reaches the verdict.
TEST(WartungEndToEnd, WithStandardInputClosedTheFindingsStillArrive)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string damaged = firebird_test::CreateDatabase(folder.File("kaputt.fdb"), 400);
    firebird_test::DamageDataPages(damaged, 2);
    const auto result = wartung.RunWithoutInput("pruefen '" + damaged + "'");
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Summary of validation errors"));
    EXPECT_THAT(result.out, Not(HasSubstr("Es wurden keine Fehler gefunden")));
}

// An ordinary user with the shipped settings (no output file configured): the output file lies in
// the user's private temporary folder, and is gone when the program ends.
TEST(WartungEndToEnd, AnOrdinaryUserValidatesWithTheShippedDefaults)
{
    WartungRun wartung;
    const std::string database = firebird_test::CreateDatabase(wartung.Folder().File("gut.fdb"), 5);
    TempFolder own;
    std::filesystem::permissions(own.Path(), std::filesystem::perms::owner_all
                                                 | std::filesystem::perms::group_exec
                                                 | std::filesystem::perms::others_exec);
    const std::string settings = own.File("einstellungen");
    const std::string temporary = own.File("tmp");
    std::filesystem::create_directory(settings);
    std::filesystem::create_directory(temporary);
    std::string shipped = ReadResource("Setting.Ini");
    shipped.replace(shipped.find("[INI-DATEI]\n"), 12, "[INI-DATEI]\nGlobal=.\n");
    shipped.replace(shipped.find("AdminPassword=\n"), 15,
                    "AdminPassword=" + firebird_test::SysdbaPassword() + "\n");
    own.Write("einstellungen/Setting.Ini", shipped);
    own.Write("einstellungen/wartungskonsole.ini", ReadResource("wartungskonsole.ini"));
    for (const std::string &path :
         {settings, settings + "/Setting.Ini", settings + "/wartungskonsole.ini", temporary})
        ASSERT_EQ(::chown(path.c_str(), kNobodyUser, kNobodyGroup), 0) << path;

    wartung.UseSettingsFolder(settings);
    const auto result = wartung.Run("pruefen 'localhost:" + database + "'", {},
                                    "TMPDIR='" + temporary
                                        + "' setpriv --reuid=65534 --regid=65534 --clear-groups");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out,
              "Überprüfe localhost:" + database + "\nEs wurden keine Fehler gefunden\n");
    const std::string privateFolder = temporary + "/wartungskonsole-65534";
    EXPECT_TRUE(std::filesystem::is_directory(privateFolder));
    EXPECT_FALSE(std::filesystem::exists(privateFolder + "/Output.Txt"))
        << "deleted at the program's end";
}

// SIGTERM (a shutdown, systemctl stop), SIGINT (Ctrl-C) and SIGHUP end a list run within seconds:
// the running tool is stopped (killed when it ignores the request), the rest is skipped with one
// line, and the exit status is 1. The backup's access-rights step has loaded the client library,
// whose own signal handlers must not swallow the request.
TEST(WartungEndToEnd, ASignalEndsAListRunWithinSeconds)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string first = firebird_test::CreateDatabase(folder.File("eins.fdb"), 5);
    const std::string second = firebird_test::CreateDatabase(folder.File("zwei.fdb"), 5);
    folder.Write("liste.txt", first + "\n" + second + "\n");
    const std::string started = folder.File("gestartet");
    struct Case
    {
        int signal;
        const char *gbak; // a stand-in that runs until it is stopped
        double atMostSeconds;
    };
    const Case cases[] = {
        {SIGTERM, "exec sleep 60", 2.5},
        {SIGINT, "exec sleep 60", 2.5},
        {SIGHUP, "trap '' TERM; sleep 60", platform::kStopGraceMilliseconds / 1000.0 + 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        std::filesystem::remove(started);
        wartung.UseToolsWith("tools/", "gbak",
                             "#!/bin/sh\ntouch '" + started + "'\n" + c.gbak + "\n");
        const auto run = wartung.Start("sichern --liste '" + folder.File("liste.txt") + "'");
        ASSERT_GT(run.pid, 0);
        for (int wait = 0; wait < 600 && !std::filesystem::exists(started); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(started)) << "the first backup never began";
        const auto begin = std::chrono::steady_clock::now();
        ::kill(run.pid, c.signal);
        const auto result = wartung.Finish(run);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_LE(seconds, c.atMostSeconds);
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_THAT(result.out, HasSubstr("Beginne Sicherung von " + first));
        EXPECT_THAT(result.out, HasSubstr(ToolRunner::kStoppedLine));
        EXPECT_THAT(result.out,
                    EndsWith("Das Programm wird beendet: die übrigen Datenbanken werden "
                             "übersprungen\n"));
        EXPECT_THAT(result.out, Not(HasSubstr(second)));
    }
}

// A signal to end that arrives while a restore runs (the gbak stand-in sends it to wartung as the
// restore begins, then waits to be stopped) stops the restore before the exchange: the database
// that the restore had taken down is online again with every row, no side file is left, the last
// line says so, and the status is 1.
TEST(WartungEndToEnd, ASignalDuringARestoreLeavesTheDatabaseOnlineWithEveryRow)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("kunde.fdb"), 40);
    const std::string target = folder.Folder() + "sich/";
    const auto backup = wartung.Run("sichern --ordner '" + target + "' '" + database + "'");
    ASSERT_EQ(backup.status, 0) << backup.out << backup.err;
    for (const char *signal : {"TERM", "INT", "HUP"}) {
        SCOPED_TRACE(signal);
        wartung.UseToolsWith("tools/", "gbak",
                             std::string("#!/bin/sh\ncase \" $* \" in *' -rep '*) kill -") + signal
                                 + " $PPID; exec sleep 60;; esac\nexec /usr/bin/gbak \"$@\"\n");
        const auto result
            = wartung.Run("wiederherstellen --ordner '" + target + "' '" + database + "'");
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_THAT(result.out, HasSubstr(ToolRunner::kStoppedLine));
        EXPECT_THAT(result.out,
                    HasSubstr("Die Datenbank " + database + " ist wieder freigegeben."));
        EXPECT_THAT(result.out,
                    EndsWith(" für " + database
                             + " wurde gestoppt; die Datenbank ist unverändert und wieder für "
                               "alle Benutzer freigegeben\n"));
        EXPECT_EQ(firebird_test::QueryValue(database, "select mon$shutdown_mode from mon$database"),
                  "0");
        EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "40");
        for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".wiederherstellung-")));
    }

    // A database that was disconnected before (multi-user maintenance) goes back to that state.
    ASSERT_EQ(wartung.Run("trennen '" + database + "'").status, 0);
    const auto result
        = wartung.Run("wiederherstellen --ordner '" + target + "' '" + database + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, EndsWith("wurde gestoppt; die Datenbank ist unverändert und wieder im "
                                     "Wartungszustand, in dem sie vorher war (multi)\n"));
    EXPECT_EQ(firebird_test::QueryValue(database, "select mon$shutdown_mode from mon$database"),
              "1");
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "40");
}

// Started with SIGHUP ignored (nohup), wartung keeps it ignored: a SIGHUP during the restore ends
// nothing, and the restore finishes with status 0.
TEST(WartungEndToEnd, UnderNohupAHangupEndsNothing)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("kunde.fdb"), 30);
    const std::string target = folder.Folder() + "sich/";
    ASSERT_EQ(wartung.Run("sichern --ordner '" + target + "' '" + database + "'").status, 0);
    firebird_test::QueryValue(database, "delete from ITEMS; commit");
    wartung.UseToolsWith("tools/", "gbak",
                         "#!/bin/sh\ncase \" $* \" in *' -rep '*) kill -HUP $PPID; sleep 1;; "
                         "esac\nexec /usr/bin/gbak \"$@\"\n");

    const auto result
        = wartung.Run("wiederherstellen --ordner '" + target + "' '" + database + "'", {}, "nohup");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "30");
}

// A reader that goes away (`| head -n 2`) ends a rebuild the orderly way: no SIGPIPE kills it
// (status 1, not 141), and the database is back in the state the run found, as its unseen last
// line names: online, with every row, no side file.
TEST(WartungEndToEnd, AReaderThatGoesAwayEndsARebuildWhereItsLastLineSays)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("lager.fdb"), 50);
    // The backup takes a second, long enough for head to have gone when the next line is written.
    wartung.UseToolsWith("tools/", "gbak",
                         "#!/bin/sh\ncase \" $* \" in *' -b '*) sleep 1;; esac\n"
                         "exec /usr/bin/gbak \"$@\"\n");
    const std::string command = "set -o pipefail; '" + std::string(WARTUNG_PROGRAM)
                                + "' --einstellungen '" + folder.Folder() + "' neuaufbau '"
                                + database + "' 2>/dev/null | head -n 2 >/dev/null";
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);

    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");
    for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".wiederherstellung-")));
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "50");
}

// Output that cannot be written (a full disk) fails the call with status 1; the work itself is
// done as asked: the database given to trennen is disconnected all the same.
TEST(WartungEndToEnd, OutputThatCannotBeWrittenFailsTheCall)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("kunde.fdb"), 5);
    for (const char *command : {"zustand --tsv", "pruefen", "trennen"}) {
        SCOPED_TRACE(command);
        const auto result = wartung.Run(std::string(command) + " '" + database + "' >/dev/full");
        EXPECT_EQ(result.status, 1) << result.err;
    }
    EXPECT_EQ(firebird_test::QueryValue(database, "select mon$shutdown_mode from mon$database"),
              "1");
}

// The backup service of the engine inside the program writes the backup file; it gets the mode
// gbak gives its files, whatever the program's own file mask.
TEST(WartungEndToEnd, AServiceBackupIsTheUsersAlone)
{
    WartungRun wartung(true);
    const std::string database
        = firebird_test::CreateDatabase(wartung.Folder().File("kunde.fdb"), 5);
    const auto result = wartung.Run("sichern '" + database + "'", {}, "umask 022;");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(wartung.Folder().File("kunde.Bak").c_str(), &info), 0) << result.out;
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// With the database in use the local server writes the backup as its own user, with its own file
// mask; the backup is made private all the same (the server's user stays its owner), the plain one
// and the stamped one.
TEST(WartungEndToEnd, ABackupTheServerWritesIsPrivate)
{
    WartungRun wartung(true);
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("kunde.fdb"), 5);
    firebird_test::GiveToServer(database);
    const std::string target = folder.Folder() + "sich/";
    std::filesystem::create_directories(target);
    firebird_test::GiveToServer(target);
    firebird_test::IsqlSession session("localhost:" + database);
    ASSERT_TRUE(session.Answered()) << session.Output();

    const auto plain = wartung.Run("sichern '" + database + "'");
    EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_THAT(plain.out, HasSubstr("die Schritte laufen über ihn"));
    const auto stamped
        = wartung.Run("sichern --ordner '" + target + "' --behalten 2 '" + database + "'");
    EXPECT_EQ(stamped.status, 0) << stamped.out << stamped.err;
    std::vector<std::string> backups {folder.File("kunde.Bak")};
    for (const auto &entry : std::filesystem::directory_iterator(target))
        backups.push_back(entry.path().string());
    ASSERT_EQ(backups.size(), 2u);
    for (const std::string &backup : backups) {
        SCOPED_TRACE(backup);
        struct stat info
        {
        };
        ASSERT_EQ(::stat(backup.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_NE(info.st_uid, ::getuid()) << "the server's user stays the owner";
    }
}

// Runs that change no setting leave both settings files as they are: not even written again.
TEST(WartungEndToEnd, RunsThatChangeNoSettingLeaveTheSettingsFilesUntouched)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    ASSERT_EQ(wartung.Run("pruefen '" + database + "'").status, 0); // adds the missing keys
    auto identity = [&](const std::string &name) {
        struct stat info
        {
        };
        ::stat(folder.File(name).c_str(), &info);
        return std::make_tuple(info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    const auto shared = identity("Setting.Ini");
    const auto program = identity("wartungskonsole.ini");
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(wartung.Run("pruefen '" + database + "'").status, 0);
    EXPECT_EQ(identity("Setting.Ini"), shared);
    EXPECT_EQ(identity("wartungskonsole.ini"), program);
}

TEST(WartungEndToEnd, ListsTheDatabasesUnderAFolderLikeTheDialog)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    folder.Write("daten/a/kunde.FDB", "x");
    folder.Write("daten/lager.fdb", "x");
    folder.Write("daten/notiz.txt", "x");
    const auto result
        = wartung.Run("verzeichnis '" + folder.Folder() + "daten' --filter '*.fdb' --server srv");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "srv:" + folder.Folder() + "daten/a/kunde.FDB\nsrv:" + folder.Folder()
                              + "daten/lager.fdb\n");
}

// A file name holding a line break would read back from the listing as two wrong names: it is
// skipped, with one warning line naming it.
TEST(WartungEndToEnd, TheListingSkipsANameWithALineBreak)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    folder.Write("daten/kunde.fdb", "x");
    folder.Write("daten/zwei\nzeilen.fdb", "x");
    const auto result
        = wartung.Run("verzeichnis '" + folder.Folder() + "daten' --server srv --filter '*.fdb'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "srv:" + folder.Folder() + "daten/kunde.fdb\n");
    EXPECT_EQ(result.err, "wartung: Warnung: übersprungen, weil der Name einen Zeilenumbruch "
                          "enthält: srv:"
                              + folder.Folder() + "daten/zwei\\nzeilen.fdb\n");
}

} // namespace
