#include "operations/RecordingConnection.h"
#include "operations/SystemTableRights.h"

#include "runs/MaintenanceContext.h"
#include "server/FirebirdConnection.h"
#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class SystemTableRightsFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
        firebird_test::GiveToServer(m_folder.Path().string());
        m_path = m_folder.File("rights.fdb");
        firebird_test::CreateDatabase(m_path, 3);
        m_state.adminUser = "SYSDBA";
        m_state.adminPassword = firebird_test::SysdbaPassword();
    }

    TempFolder m_folder;
    std::string m_path;
    MaintenanceState m_state;
};

} // namespace

TEST_F(SystemTableRightsFirebird, ConnectsCommitsBothTransactionsAndLeavesNothingOpen)
{
    const std::string database = "localhost:" + m_path;
    FirebirdConnection real(SharedFirebirdLibrary(), m_state.adminUser, m_state.adminPassword);
    RecordingConnection connection(&real);
    SystemTableRights(connection).SetSystemTableRights(database);

    EXPECT_EQ(connection.log.front(), "open " + database);
    EXPECT_EQ(connection.Lines("commit"), (std::vector<std::string> {"commit", "commit"}));
    EXPECT_EQ(connection.log.back(), "close");
    EXPECT_TRUE(connection.Lines("rollback").empty()) << "nothing was left to roll back";
    EXPECT_FALSE(real.IsOpen());
    // Firebird 3 has no RDB$JOURNAL_ARCHIVES: its REVOKE is rejected and its GRANT skipped.
    EXPECT_EQ(connection.Lines("execute REVOKE ALL ON RDB$JOURNAL_ARCHIVES"),
              std::vector<std::string> {
                  "execute REVOKE ALL ON RDB$JOURNAL_ARCHIVES FROM PUBLIC -> error"});
    EXPECT_TRUE(connection.Lines("execute GRANT SELECT ON RDB$JOURNAL_ARCHIVES").empty());
    EXPECT_EQ(connection.Lines("execute GRANT SELECT ON RDB$VIEW_RELATIONS"),
              std::vector<std::string> {"execute GRANT SELECT ON RDB$VIEW_RELATIONS TO PUBLIC"});

    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from mon$attachments where "
                                                  "mon$system_flag = 0 and "
                                                  "mon$attachment_id <> current_connection"),
              "0");
    EXPECT_EQ(firebird_test::QueryValue(database,
                                        "select cast(list(distinct trim(rdb$privilege)) as "
                                        "varchar(40)) from rdb$user_privileges where "
                                        "rdb$user = 'PUBLIC' and "
                                        "rdb$relation_name = 'RDB$DATABASE'"),
              "S")
        << "PUBLIC keeps only read access";
}

TEST_F(SystemTableRightsFirebird, WorksThroughTheEmbeddedEngineWithTheAdministratorsCredentials)
{
    EXPECT_NO_THROW(SetSystemTableRights(m_state, m_path));
    EXPECT_EQ(firebird_test::QueryValue(m_path, "select count(*) from ITEMS"), "3");
}

TEST_F(SystemTableRightsFirebird, UnreachableDatabaseRaisesItsErrorWithoutStatements)
{
    const std::string database = "127.0.0.1/3059:" + m_path;
    FirebirdConnection real(SharedFirebirdLibrary(), m_state.adminUser, m_state.adminPassword);
    RecordingConnection connection(&real);
    try {
        SystemTableRights(connection).SetSystemTableRights(database);
        FAIL() << "no error reached the caller";
    } catch (const FirebirdError &error) {
        EXPECT_NE(std::string(error.what()).find("Unable to complete network request"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(connection.log, std::vector<std::string> {"open " + database + " -> error"});

    m_state.adminPassword += "falsch";
    EXPECT_THROW(SetSystemTableRights(m_state, "localhost:" + m_path), FirebirdError);
}

TEST_F(SystemTableRightsFirebird, WithoutClientLibraryTheErrorSaysSo)
{
    UseFirebirdLibraryForTesting({"libfbclient-fehlt.so"});
    try {
        SetSystemTableRights(m_state, m_path);
        ADD_FAILURE() << "no error reached the caller";
    } catch (const FirebirdError &error) {
        EXPECT_NE(std::string(error.what()).find("Firebird-Client-Bibliothek"), std::string::npos)
            << error.what();
    }
    UseFirebirdLibraryForTesting({});
}
