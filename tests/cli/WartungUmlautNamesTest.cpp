#include "WartungFixture.h"

#include "support/FirebirdTestDatabase.h"

#include <filesystem>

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
