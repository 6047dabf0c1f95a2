// What administrators write for `wartung`: every usage and settings error ends with status 2 and a
// German line on standard error; names that begin with "-" never reach a tool as a switch, and "--"
// ends the options; list files with a byte-order mark and comment lines; short backup folders.
#include "WartungFixture.h"

#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

void ReplaceSetting(const WartungRun &wartung, const std::string &from, const std::string &to)
{
    std::string settings = wartung.Folder().Read("Setting.Ini");
    settings.replace(settings.find(from), from.size(), to);
    wartung.Folder().Write("Setting.Ini", settings);
}

TEST(WartungInput, EveryUsageAndSettingsErrorEndsWithStatusTwo)
{
    const struct
    {
        std::string arguments;
        std::function<void(const WartungRun &)> prepare;
        std::string error;
    } cases[] = {
        {"", {}, "Es wurde kein Befehl angegeben"},
        {"loeschen x.fdb", {}, "Unbekannter Befehl: loeschen"},
        {"pruefen", {}, "Es muss eine Datenbank oder --liste angegeben werden"},
        {"pruefen a.fdb --liste l.txt", {}, "Datenbanken und --liste können nicht zusammen"},
        {"pruefen --ordner /x a.fdb", {}, "Unbekannte Option: --ordner"},
        {"sichern --ordner", {}, "Der Option --ordner fehlt ihr Wert"},
        {"verzeichnis", {}, "Der Befehl verzeichnis braucht genau einen Basisordner"},
        {"dienst-starten extra", {}, "Unerwartetes Argument: extra"},
        {"log-zusammenfassung --stand /x", {}, "Die Option --stand gilt nur zusammen mit --neu"},
        {"sichern --behalten 0 a.fdb", {}, "Der Wert von --behalten muss eine ganze Zahl"},
        {"sichern --testen a.fdb", {}, "Die Option --testen gilt nur zusammen mit --behalten"},
        {"dienst-beenden", {}, "Der Dienst wird nur mit --ja beendet"},
        {"pruefen --liste .", {}, "Die Datenbankliste . kann nicht gelesen werden: "},
        {"pruefen --liste fehlt.txt",
         {},
         "Die Datenbankliste fehlt.txt kann nicht gelesen werden: "},
        {"--einstellungen /gibt/es/nicht pruefen a.fdb", {}, "Der Einstellungsordner"},
        {"pruefen a.fdb",
         [](const WartungRun &w) { std::filesystem::remove(w.Folder().File("Setting.Ini")); },
         "Setting.Ini"},
        {"pruefen a.fdb",
         [](const WartungRun &w) {
             std::filesystem::remove(w.Folder().File("wartungskonsole.ini"));
         },
         "wartungskonsole.ini"},
        {"pruefen a.fdb",
         [](const WartungRun &w) { w.UseToolsFolder(w.Folder().Folder() + "fehlt/"); },
         "Das Hilfsprogramm GFix konnte nicht im Verzeichnis "},
        {"sichern --behalten 2 a.fdb",
         [](const WartungRun &w) {
             std::filesystem::create_directory(w.Folder().File("ohne-gbak"));
             std::filesystem::create_symlink("/usr/bin/gfix", w.Folder().File("ohne-gbak/gfix"));
             w.UseToolsFolder(w.Folder().Folder() + "ohne-gbak/");
         },
         "Das Hilfsprogramm GBak konnte nicht im Verzeichnis "},
        {"sichern --ordner /tmp a.fdb",
         [](const WartungRun &w) { ReplaceSetting(w, "isVersion7=False", "isVersion7=True"); },
         "Mit isVersion7 sichert der Server selbst"},
        {"sichern --behalten 2 a.fdb",
         [](const WartungRun &w) {
             ReplaceSetting(w, "BackupPath=" + w.Folder().Folder() + "sicherung/", "BackupPath=");
         },
         "Für Sicherungen mit --behalten muss ein Ordner angegeben werden"},
        {"log-zusammenfassung --datei /dev/null --neu --stand .",
         {},
         "Die Statusdatei . kann nicht gelesen werden"},
        // The private temporary folder of --testen is a link someone else could have laid.
        {"sichern --behalten 2 --testen a.fdb",
         [](const WartungRun &w) {
             std::filesystem::create_directory_symlink(
                 "/tmp", w.Folder().File("tmp/wartungskonsole-" + std::to_string(geteuid())));
         },
         "ist ein symbolischer Link; er wird nicht verwendet"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        WartungRun wartung;
        std::filesystem::create_directory(wartung.Folder().File("tmp"));
        if (c.prepare)
            c.prepare(wartung);
        const auto result
            = wartung.Run(c.arguments, {}, "TMPDIR='" + wartung.Folder().File("tmp") + "'");
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_THAT(result.err, HasSubstr(c.error));
    }
}

// A name that begins with "-" would reach gfix as a switch ("-shut" shuts the database down): it
// is refused with a German line and counted as a failure, while the other names of the run are
// validated by the real gfix. After "--" nothing is an option any more.
TEST(WartungInput, NamesThatBeginWithADashNeverReachATool)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    folder.Write("liste.txt", "-shut\n" + folder.File("gut.fdb") + "\n");

    const struct
    {
        std::string arguments;
        std::string refused;
    } cases[] = {
        {"pruefen --liste liste.txt", "-shut"},
        {"pruefen -- '" + folder.File("gut.fdb") + "' --liste", "--liste"},
        {"-- pruefen '" + folder.File("gut.fdb") + "' -online", "-online"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto result = wartung.Run(c.arguments);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_THAT(result.out, HasSubstr("Der Datenbankname darf nicht mit \"-\" beginnen: "
                                          + c.refused + "\n"));
        EXPECT_THAT(result.out, HasSubstr("Überprüfe " + folder.File("gut.fdb")
                                          + "\nEs wurden keine Fehler gefunden\n"));
        EXPECT_THAT(result.out, HasSubstr("1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen"));
    }
    // The database is still open to everyone: no "-shut" reached gfix.
    EXPECT_EQ(firebird_test::QueryValue(folder.File("gut.fdb"),
                                        "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");
}

// A list as an administrator writes it under /etc: saved by an editor with a byte-order mark, with
// comment lines (also indented) and a blank line. Comments are neither run nor counted, and
// neither are blank lines.
TEST(WartungInput, ListFilesSkipTheByteOrderMarkAndComments)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("eins.fdb"), 5);
    firebird_test::CreateDatabase(folder.File("zwei.fdb"), 5);
    const std::string list = "\xEF\xBB\xBF" + folder.File("eins.fdb")
                             + "\r\n# Lager, nachts nicht\r\n\t  #" + folder.File("fehlt.fdb")
                             + "\r\n\r\n" + folder.File("zwei.fdb") + "\r\n";

    for (const std::string arguments : {"pruefen --liste liste.txt", "pruefen --liste -"}) {
        SCOPED_TRACE(arguments);
        folder.Write("liste.txt", list);
        const auto result = wartung.Run(arguments, list);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_THAT(result.out, HasSubstr("\nÜberprüfe " + folder.File("eins.fdb")
                                          + "\nEs wurden keine Fehler gefunden\n"));
        EXPECT_THAT(result.out, HasSubstr("Überprüfe " + folder.File("zwei.fdb")));
        EXPECT_THAT(result.out, Not(HasSubstr("fehlt.fdb")));
        EXPECT_THAT(result.out,
                    HasSubstr("\n2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen\n"));
    }
}

// A backup folder of one or two characters is a folder like any other: the backup goes into it.
TEST(WartungInput, ShortBackupFoldersGetTheirSeparator)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("kunde.fdb"), 5);
    std::filesystem::create_directory(folder.File("b"));

    const auto result = wartung.Run("sichern --ordner b '" + folder.File("kunde.fdb") + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("b/kunde.Bak"))) << result.out;
    EXPECT_FALSE(std::filesystem::exists(folder.File("bkunde.Bak")));
}

// Server names as Firebird 3 reads them, through the local server on 127.0.0.1: an IPv6 address in
// brackets (the IPv6 form of 127.0.0.1), with or without port, and URL-style names. The real
// gfix validates through each; with isVersion7 the server's own backup service writes the backup
// beside the database.
TEST(WartungInput, ServerNamesAsFirebirdReadsThem)
{
    WartungRun validation;
    WartungRun service(true);
    for (const WartungRun *wartung : {&validation, &service}) {
        const TempFolder &folder = wartung->Folder();
        firebird_test::CreateDatabase(folder.File("kunde.fdb"), 5);
        for (const std::string prefix :
             {"[::ffff:127.0.0.1]:", "[::ffff:127.0.0.1]/3050:", "inet://localhost/",
              "inet://127.0.0.1:3050/", "localhost/3050:"}) {
            const std::string database = prefix + folder.File("kunde.fdb");
            SCOPED_TRACE(database);
            std::filesystem::remove(folder.File("kunde.Bak"));
            const auto result = wartung->Run((wartung == &validation ? "pruefen '" : "sichern '")
                                             + database + "'");
            EXPECT_EQ(result.status, 0) << result.out << result.err;
            if (wartung == &validation)
                EXPECT_THAT(result.out, HasSubstr("Es wurden keine Fehler gefunden"));
            else
                EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("kunde.Bak")))
                    << result.out;
        }
    }
}

} // namespace

// The slips an administrator makes with a database name, each through `wartung`: every one ends
// with its German line and the documented status, and no line names a backup or database that is
// not there as holding data.
TEST(WartungInput, BadNamesEndWithTheirGermanLineAndStatus)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("ok.fdb"), 5);
    std::filesystem::create_directories(folder.File("ordner"));
    folder.Write("text.fdb", "kein Firebird\n");
    const std::string missing = folder.File("fehlt.fdb");
    const struct
    {
        const char *what;
        std::string arguments;
        int status;
        std::string line;
        std::string neverSaid; // a name or sentence that would not be true
    } cases[] = {
        {"a folder", "pruefen '" + folder.File("ordner") + "'", 1,
         folder.File("ordner") + " ist ein Ordner, keine Datenbankdatei; nichts wurde verändert",
         "I/O error"},
        {"a trailing separator", "sichern '" + folder.File("ordner") + "/'", 1,
         folder.File("ordner") + "/ ist ein Ordner, keine Datenbankdatei; nichts wurde verändert",
         "/.Bak"},
        {"a text file rebuilt", "neuaufbau '" + folder.File("text.fdb") + "'", 1,
         folder.File("text.fdb") + " ist keine Firebird-Datenbank", "getrennt"},
        {"a text file restored over", "wiederherstellen '" + folder.File("text.fdb") + "'", 1,
         folder.File("text.fdb") + " ist keine Firebird-Datenbank", "wird noch benutzt"},
        {"a missing file", "trennen '" + missing + "'", 1,
         "Die Datenbankdatei " + missing + " gibt es nicht; Namen und Ordner prüfen", "I/O error"},
        {"a missing backup", "wiederherstellen '" + database + "'", 1,
         "Die Sicherung " + folder.File("sicherung/ok.Bak")
             + " gibt es nicht; es wird nichts wiederhergestellt",
         "Die Daten liegen weiterhin"},
        {"an online database released", "freigeben '" + database + "'", 0,
         "Die Datenbank " + database + " war bereits online.", "Target shutdown mode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = wartung.Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        EXPECT_THAT(result.out, HasSubstr(c.line));
        EXPECT_THAT(result.out + result.err, Not(HasSubstr(c.neverSaid)));
    }
    EXPECT_EQ(folder.Read("text.fdb"), "kein Firebird\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("ordner.Bak")));

    // In use: the validation reads as "wird benutzt", never as damage.
    {
        firebird_test::IsqlSession user("localhost:" + database);
        ASSERT_TRUE(user.Answered()) << user.Output();
        const auto result = wartung.Run("pruefen '" + database + "'");
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_THAT(result.out, HasSubstr("Die Datenbank wird benutzt (1 Verbindung); die Prüfung "
                                          "braucht sie für sich allein."));
        EXPECT_THAT(result.out, Not(HasSubstr("beschädigt")));
    }

    // A wrong password: the German line, a settings error.
    ReplaceSetting(wartung, "AdminPassword=" + firebird_test::SysdbaPassword(),
                   "AdminPassword=falsch");
    const auto refused = wartung.Run("pruefen '" + database + "'");
    EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
    EXPECT_THAT(refused.out + refused.err,
                HasSubstr("Anmeldung am Firebird-Server abgelehnt: Benutzer oder Passwort in den "
                          "Einstellungen (AdminUser/AdminPassword) prüfen"));
}
