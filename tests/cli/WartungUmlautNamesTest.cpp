#include "WartungFixture.h"

#include "support/FirebirdTestDatabase.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// German administrators name folders and databases with umlauts. Backups, restores and the access
// rights set before each backup reach such databases through the client library (backup service,
// rights) or through gbak, with the flag on and off, and in the C locale that services and cron
// jobs run in as well as in the user's.
TEST(WartungUmlautNames, BackUpRestoreAndSetTheRightsOfDatabasesWithUmlauts)
{
    struct Case
    {
        const char *what;
        bool isVersion7;
        bool throughServer; // the name as "localhost:" + path
        const char *environment;
    };
    const Case cases[] = {
        {"backup service on the embedded engine", true, false, ""},
        {"backup service on the server", true, true, ""},
        {"backup service, C locale", true, false, "LC_ALL=C LANG=C"},
        {"gbak into a folder", false, false, ""},
        {"gbak through the server, C locale", false, true, "LC_ALL=C LANG=C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WartungRun wartung(c.isVersion7);
        const TempFolder &folder = wartung.Folder();
        // With the flag the backup service does the work; a gbak run would be a fallback that hides
        // a failing service.
        if (c.isVersion7)
            wartung.UseToolsWith("werkzeuge/", "gbak",
                                 "#!/bin/sh\necho gbak statt des Dienstes\nexit 1\n");
        const std::string databaseFolder = folder.Folder() + "Kundenä Übung/";
        std::filesystem::create_directories(databaseFolder);
        firebird_test::GiveToServer(databaseFolder);
        const std::string path
            = firebird_test::CreateDatabase(databaseFolder + "mein kunde ä.fdb", 25);
        const std::string name = c.throughServer ? "localhost:" + path : path;
        std::string where;
        if (!c.isVersion7) {
            const std::string target = folder.Folder() + "Sicherungen für ä";
            std::filesystem::create_directories(target);
            firebird_test::GiveToServer(target);
            where = "--ordner '" + target + "' ";
        }

        const auto backup = wartung.Run("sichern " + where + "'" + name + "'", {}, c.environment);
        EXPECT_EQ(backup.status, 0) << backup.out << backup.err;
        EXPECT_THAT(backup.out, Not(HasSubstr("Fehler beim Setzen der Rechte")));
        EXPECT_THAT(backup.out + backup.err, Not(HasSubstr("international character")));
        EXPECT_THAT(backup.out, Not(HasSubstr("gbak statt des Dienstes")));
        const std::string backupFile = c.isVersion7
                                           ? databaseFolder + "mein kunde ä.Bak"
                                           : folder.Folder() + "Sicherungen für ä/mein kunde ä.Bak";
        EXPECT_TRUE(std::filesystem::exists(backupFile)) << backup.out << backup.err;

        firebird_test::QueryValue(path, "delete from ITEMS; commit");
        const auto restore
            = wartung.Run("wiederherstellen " + where + "'" + name + "'", {}, c.environment);
        EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
        EXPECT_EQ(firebird_test::QueryValue(path, "select count(*) from ITEMS"), "25");
    }
}

} // namespace

namespace {

// Runs one statement through isql-fb on the local server as SYSDBA, in UTF-8.
int runAsSysdba(const std::string &database, const std::string &statement)
{
    const std::string command = "printf '%s\\n' \"" + statement
                                + "\" | LC_ALL=C.UTF-8 ISC_USER=SYSDBA ISC_PASSWORD='"
                                + firebird_test::SysdbaPassword() + "' isql-fb -q -ch UTF8 '"
                                + database + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

// A password with an umlaut, written by the Windows program in code page 1252, reaches gfix as the
// server expects it: the login succeeds (the user may then lack the rights to validate, which is
// the server's next answer, not a refused login).
TEST(WartungUmlautNames, APasswordInCodePage1252ReachesTheToolsInUtf8)
{
    WartungRun wartung(false);
    const TempFolder &folder = wartung.Folder();
    const std::string database = "localhost:" + firebird_test::CreateDatabase(folder.File("k.fdb"));
    const std::string user = "WK_TOOL_" + std::to_string(::getpid());
    ASSERT_EQ(runAsSysdba(database, "create user " + user + " password 'Passwört'; commit;"), 0);
    std::string settings = folder.Read("Setting.Ini");
    settings.replace(settings.find("AdminUser=SYSDBA"), 16, "AdminUser=" + user);
    const std::size_t password = settings.find("AdminPassword=");
    settings.replace(password, settings.find('\n', password) - password,
                     "AdminPassword=Passw\xF6rt");
    folder.Write("Setting.Ini", settings);

    const auto result = wartung.Run("pruefen '" + database + "'");
    runAsSysdba(database, "drop user " + user + "; commit;");
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("user name and password are not defined")));
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("transliterate")));
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("international character")));
    EXPECT_THAT(result.out, HasSubstr("Überprüfe " + database));
}

} // namespace
