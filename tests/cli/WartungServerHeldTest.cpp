#include "WartungFixture.h"

#include "operations/DatabaseInUse.h"
#include "operations/LocalServer.h"
#include "platform/FileLocks.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using ::testing::HasSubstr;
using ::testing::Not;

// A local database that an application uses through the running server: the server holds its file,
// and every step that opens it goes through the server under "localhost:" + path.
namespace {

const std::string kSwitchLine = ServerRouteLine("localhost:");

class ServerHeldDatabase : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
        m_database = firebird_test::CreateDatabase(m_wartung.Folder().File("kunde.fdb"), 25);
    }

    // Restores the backup into a new database with gbak and counts its rows.
    std::string RowsRestoredFrom(const std::string &backup) const
    {
        const std::string copy = m_wartung.Folder().File("kopie.fdb");
        const std::string command = "ISC_PASSWORD='" + firebird_test::SysdbaPassword()
                                    + "' gbak -c -user SYSDBA '" + backup + "' '" + copy
                                    + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return "gbak -c failed for " + backup;
        const std::string rows = firebird_test::QueryValue(copy, "select count(*) from ITEMS");
        std::filesystem::remove(copy);
        return rows;
    }

    std::string Rows() const
    {
        return firebird_test::QueryValue("localhost:" + m_database, "select count(*) from ITEMS");
    }

    std::string m_database;
    WartungRun m_wartung {GetParam()};
};

} // namespace

// The backup that matters most is the nightly one of a database in use.
TEST_P(ServerHeldDatabase, BacksUpTheLocalNameThroughTheServerAndTheBackupHoldsEveryRow)
{
    firebird_test::IsqlSession application("localhost:" + m_database);
    ASSERT_TRUE(application.Answered()) << application.Output();
    ASSERT_TRUE(platform::FileLockedByOtherProcess(m_database)) << "the server holds the file";

    const std::string folder = m_wartung.Folder().File("sicherung");
    const std::string where = GetParam() ? "" : "--ordner '" + folder + "' ";
    const auto result = m_wartung.Run("sichern " + where + "'" + m_database + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Sicherung abgeschlossen"));
    EXPECT_THAT(result.out, Not(HasSubstr("Fehler beim Setzen der Rechte"))) << result.out;
    EXPECT_THAT(result.out, Not(HasSubstr("GBak meldete")));
    EXPECT_THAT(result.out, HasSubstr(kSwitchLine + m_database)) << result.out;

    // The access-rights step worked on the database in use: PUBLIC may only read.
    EXPECT_EQ(firebird_test::QueryValue("localhost:" + m_database,
                                        "select cast(list(distinct trim(rdb$privilege)) as "
                                        "varchar(40)) from rdb$user_privileges where "
                                        "rdb$user = 'PUBLIC' and "
                                        "rdb$relation_name = 'RDB$DATABASE'"),
              "S");
    const std::string backup
        = GetParam() ? m_wartung.Folder().File("kunde.Bak") : folder + "/kunde.Bak";
    EXPECT_EQ(RowsRestoredFrom(backup), "25");
    application.Send("select count(*) from ITEMS;\n");
    application.End();
    EXPECT_THAT(application.Output(), Not(HasSubstr("Statement failed")))
        << "the application worked on undisturbed";
}

// A validation needs the database to itself: the server refuses it, and the line says why and
// what to do. Once the application has gone, the same database is checked through the server.
TEST_P(ServerHeldDatabase, ValidationOfADatabaseInUseFailsWithTheLineThatNamesTrennen)
{
    firebird_test::IsqlSession application("localhost:" + m_database);
    ASSERT_TRUE(application.Answered()) << application.Output();

    auto result = m_wartung.Run("pruefen '" + m_database + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr(kSwitchLine + m_database));
    EXPECT_THAT(result.out, HasSubstr(DatabaseInUseLine(1, kValidationStep) + "\n")) << result.out;
    EXPECT_THAT(result.out, HasSubstr("\"Trennen\""));

    application.End();
    result = m_wartung.Run("pruefen '" + m_database + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Es wurden keine Fehler gefunden"));
    EXPECT_THAT(result.out, HasSubstr(kSwitchLine + m_database))
        << "nobody holds it, and the server opens it all the same";
}

// A restore over the database in use is refused (the server will not take it down while others
// work) and leaves every row; the rebuild,
// whose first step disconnects everyone through the server, then replaces it and keeps every row.
TEST_P(ServerHeldDatabase, RestoreOverItIsRefusedAndARebuildThroughTheServerKeepsEveryRow)
{
    const std::string where
        = GetParam() ? "" : "--ordner '" + m_wartung.Folder().File("sicherung") + "' ";
    ASSERT_EQ(m_wartung.Run("sichern " + where + "'" + m_database + "'").status, 0);
    firebird_test::IsqlSession application("localhost:" + m_database);
    ASSERT_TRUE(application.Answered()) << application.Output();

    auto result = m_wartung.Run("wiederherstellen " + where + "'" + m_database + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr(kSwitchLine + m_database));
    EXPECT_THAT(result.out, HasSubstr("database shutdown unsuccessful")) << "the server's answer";
    EXPECT_THAT(result.out, HasSubstr(DatabaseInUseLine(1, kRestoreStep) + "\n")) << result.out;
    EXPECT_EQ(Rows(), "25");

    result = m_wartung.Run("neuaufbau '" + m_database + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr(kSwitchLine + m_database)) << "the disconnect step";
    EXPECT_THAT(result.out, HasSubstr("Der Neuaufbau wurde erfolgreich abgeschlossen"));
    application.Send("select count(*) from ITEMS;\n");
    application.End();
    EXPECT_THAT(application.Output(), HasSubstr("connection shutdown")) << "thrown off";
    EXPECT_EQ(Rows(), "25");
}

INSTANTIATE_TEST_SUITE_P(IsVersion7, ServerHeldDatabase, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "On" : "Off"; });

// A program with its own engine (here isql without a server) holds the file: the server cannot
// reach past it, and a restore over such a file would empty it, through gbak and the server alike.
// The file's modes let the server's user open it, so the run's route leads through the server;
// the lines name the other program all the same.
TEST(OtherProgramHoldsTheFile, RestoreRunsNothingAndTheFileStaysWhole)
{
    WartungRun wartung(true);
    const std::string database = firebird_test::CreateDatabase(wartung.Folder().File("k.fdb"), 7);
    ASSERT_EQ(wartung.Run("sichern '" + database + "'").status, 0);
    const auto size = std::filesystem::file_size(database);
    {
        firebird_test::IsqlSession program(database);
        ASSERT_TRUE(program.Answered()) << program.Output();
        const auto result = wartung.Run("wiederherstellen '" + database + "'");
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_THAT(result.out, HasSubstr(HeldByOtherProgramLine(kRestoreStep)));
        EXPECT_THAT(result.out, Not(HasSubstr("Wiederherstellung abgeschlossen")));
        EXPECT_EQ(std::filesystem::file_size(database), size);

        const auto check = wartung.Run("pruefen '" + database + "'");
        EXPECT_EQ(check.status, 1);
        EXPECT_THAT(check.out, HasSubstr(HeldByOtherProgramLine(kValidationStep)));
        EXPECT_THAT(check.out, Not(HasSubstr("Es wurden keine Fehler gefunden")));
    }
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "7");
}

// The line for a database others work with names the count where it is known and the step.
TEST(DatabaseInUseLine, NamesTheAttachmentsAndTheStep)
{
    EXPECT_EQ(DatabaseInUseLine(3, kValidationStep),
              "Die Datenbank wird benutzt (3 Verbindungen); die Prüfung braucht sie für sich "
              "allein. \"Trennen\" (Alle Benutzer trennen, wartung trennen) trennt zuerst alle "
              "Benutzer; sonst läuft die Prüfung, wenn niemand arbeitet.");
    EXPECT_THAT(DatabaseInUseLine(std::nullopt, kRestoreStep),
                ::testing::StartsWith("Die Datenbank wird benutzt; die Wiederherstellung braucht"));
}
