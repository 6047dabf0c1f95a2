#include "server/FirebirdConnection.h"
#include "server/FirebirdService.h"
#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

std::vector<std::string> FirstColumn(DatabaseConnection &connection, const std::string &sql)
{
    std::vector<std::string> rows;
    connection.ForEachFirstColumn(sql, [&rows](const std::string &text) { rows.push_back(text); });
    return rows;
}

std::string OtherUserAttachments(const std::string &database)
{
    return firebird_test::QueryValue(database, "select count(*) from mon$attachments where "
                                               "mon$system_flag = 0 and "
                                               "mon$attachment_id <> current_connection");
}

class FirebirdClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
        firebird_test::GiveToServer(m_folder.Path().string());
        m_path = m_folder.File("client.fdb");
        firebird_test::CreateDatabase(m_path, 5);
        m_remote = "localhost:" + m_path;
    }

    std::unique_ptr<FirebirdConnection> Connect(const std::string &database)
    {
        auto connection = std::make_unique<FirebirdConnection>(m_library, "SYSDBA", m_password);
        connection->Open(database);
        return connection;
    }

    TempFolder m_folder;
    std::string m_path;
    std::string m_remote;
    std::string m_password = firebird_test::SysdbaPassword();
    FirebirdLibrary m_library;
};

} // namespace

TEST(FirebirdLibraryTest, MissingLibraryMakesConnectingFailWithAGermanMessage)
{
    FirebirdLibrary library({"libfbclient-missing.so.9"});
    ASSERT_FALSE(library.IsLoaded());
    const std::string expected
        = "Die Firebird-Client-Bibliothek (libfbclient-missing.so.9) konnte nicht geladen werden";

    FirebirdConnection connection(library, "SYSDBA", "geheim");
    try {
        connection.Open("/tmp/x.fdb");
        FAIL() << "connecting without a client library succeeded";
    } catch (const FirebirdError &error) {
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
    }
    EXPECT_FALSE(connection.IsOpen());

    FirebirdService service(library);
    EXPECT_THROW(service.Attach("", "SYSDBA", "geheim"), FirebirdError);
    EXPECT_TRUE(FirebirdLibrary().IsLoaded()) << "the default names find the installed client";
}

TEST_F(FirebirdClientTest, ConnectsInWin1252WithDialect3AndReadsTheFirstColumnOfEveryRow)
{
    for (const auto &database : {m_path, m_remote}) {
        SCOPED_TRACE(database);
        auto owner = Connect(database);
        auto &connection = *owner;
        connection.StartTransaction();
        EXPECT_EQ(FirstColumn(connection, "select mon$character_set_id from mon$attachments "
                                          "where mon$attachment_id = current_connection"),
                  std::vector<std::string> {"53"}); // WIN1252
        // Double quotes delimit identifiers only in dialect 3.
        EXPECT_EQ(
            FirstColumn(connection, "select \"NAME\", ID from ITEMS where ID <= 2 order by ID"),
            (std::vector<std::string> {"Eintrag 1", "Eintrag 2"}));
        EXPECT_EQ(
            FirstColumn(connection, "select ID * 1000000000000 from ITEMS where ID > 3 order by 1"),
            (std::vector<std::string> {"4000000000000", "5000000000000"}));
        EXPECT_EQ(FirstColumn(connection, "select cast(null as varchar(5)) from rdb$database"),
                  std::vector<std::string> {""});
        EXPECT_EQ(FirstColumn(connection, "select rdb$relation_name from rdb$relations where "
                                          "rdb$relation_name = 'RDB$PAGES'"),
                  std::vector<std::string> {"RDB$PAGES" + std::string(22, ' ')})
            << "CHAR values come as the server pads them";
        connection.Commit();
        EXPECT_FALSE(connection.InTransaction());
    }
}

TEST_F(FirebirdClientTest, StatementsLastOnlyWhenCommittedAndEverythingIsReleasedAtTheEnd)
{
    {
        auto owner = Connect(m_remote);
        auto &connection = *owner;
        connection.StartTransaction();
        connection.Execute("insert into ITEMS values (6, 'sechs')");
        connection.Commit();
        connection.StartTransaction();
        connection.Execute("insert into ITEMS values (7, 'sieben')");
        connection.Rollback();
        connection.StartTransaction();
        connection.Execute("insert into ITEMS values (8, 'acht')");
        EXPECT_EQ(OtherUserAttachments(m_remote), "1");
        // Destroyed with its transaction still active.
    }
    EXPECT_EQ(OtherUserAttachments(m_remote), "0");
    EXPECT_EQ(
        firebird_test::QueryValue(m_remote, "select cast(list(ID) as varchar(80)) from ITEMS"),
        "1,2,3,4,5,6");
}

TEST_F(FirebirdClientTest, TransactionsAreSnapshotsThatDoNotWaitForLocks)
{
    auto firstOwner = Connect(m_remote);
    auto secondOwner = Connect(m_remote);
    auto &first = *firstOwner;
    auto &second = *secondOwner;
    first.StartTransaction();
    second.StartTransaction();
    EXPECT_EQ(FirstColumn(second, "select count(*) from ITEMS"), std::vector<std::string> {"5"});
    first.Execute("update ITEMS set NAME = 'geändert' where ID = 1");

    const auto start = std::chrono::steady_clock::now();
    try {
        second.Execute("update ITEMS set NAME = 'auch' where ID = 1");
        FAIL() << "the second update did not meet the lock";
    } catch (const FirebirdError &error) {
        EXPECT_NE(std::string(error.what()).find("update conflicts with concurrent update"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    first.Execute("insert into ITEMS values (6, 'sechs')");
    first.Commit();
    EXPECT_EQ(FirstColumn(second, "select count(*) from ITEMS"), std::vector<std::string> {"5"})
        << "a concurrency transaction keeps its snapshot";
}

TEST_F(FirebirdClientTest, ErrorsCarryTheServersMessageText)
{
    auto owner = Connect(m_path);
    auto &connection = *owner;
    connection.StartTransaction();
    try {
        connection.Execute("select x from NOSUCHTABLE");
        FAIL();
    } catch (const FirebirdError &error) {
        EXPECT_NE(std::string(error.what()).find("Table unknown\nNOSUCHTABLE"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(FirstColumn(connection, "select count(*) from ITEMS"), std::vector<std::string> {"5"})
        << "the connection stays usable after a failed statement";

    struct Case
    {
        std::string database, password, expected;
    } cases[] = {
        {m_folder.File("missing.fdb"), m_password, m_folder.File("missing.fdb")},
        {m_remote, m_password + "x", "password"},
        {"127.0.0.1/3059:" + m_path, m_password, "Unable to complete network request"},
    };
    for (const auto &c : cases) {
        FirebirdConnection failing(m_library, "SYSDBA", c.password);
        try {
            failing.Open(c.database);
            ADD_FAILURE() << c.database << " opened";
        } catch (const FirebirdError &error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(failing.IsOpen());
        EXPECT_THROW(failing.StartTransaction(), FirebirdError);
    }
}

TEST_F(FirebirdClientTest, ServiceBackupAndRestoreHandOverTheirVerboseOutputUntilTheEnd)
{
    const std::string backupFile = m_folder.File("client.Bak");
    for (const std::string server : {"", "localhost"}) {
        SCOPED_TRACE("server '" + server + "'");
        std::filesystem::remove(backupFile);
        {
            FirebirdService service(m_library);
            service.Attach(server, "SYSDBA", m_password);
            service.StartBackup(m_path, backupFile);
            std::vector<std::string> lines;
            while (auto line = service.NextLine())
                lines.push_back(*line);
            ASSERT_GT(lines.size(), 10u);
            EXPECT_EQ(lines[0], "gbak:readied database " + m_path + " for backup ");
            service.Detach();
            EXPECT_FALSE(service.IsAttached());
        }
        ASSERT_TRUE(std::filesystem::exists(backupFile));
        firebird_test::GiveToServer(backupFile);
        firebird_test::QueryValue(m_path, "insert into ITEMS values (6, 'nach der Sicherung')");

        FirebirdService service(m_library);
        service.Attach(server, "SYSDBA", m_password);
        service.StartRestore(backupFile, m_path);
        int lines = 0;
        while (service.NextLine())
            ++lines;
        EXPECT_GT(lines, 10);
        service.Detach();
        firebird_test::GiveToServer(m_path);
        EXPECT_EQ(firebird_test::QueryValue(m_path, "select count(*) from ITEMS"), "5")
            << "the restore replaced the database";
    }
}

TEST_F(FirebirdClientTest, AServiceThatFailsWhileRunningRaisesTheServersMessage)
{
    FirebirdService service(m_library);
    service.Attach("localhost", "SYSDBA", m_password);
    const std::string backupFile = m_folder.File("nicht/da/client.Bak");
    service.StartBackup(m_path, backupFile);
    try {
        while (service.NextLine()) { }
        FAIL() << "the service reported no error";
    } catch (const FirebirdError &error) {
        EXPECT_NE(std::string(error.what()).find("cannot open backup file " + backupFile),
                  std::string::npos)
            << error.what();
    }
}

// A password with an umlaut reaches the server as Firebird 3 expects it, in UTF-8, whether the
// settings file holds it in UTF-8 or, as the Windows program writes it, in code page 1252: the
// connection and the service manager accept both spellings.
TEST_F(FirebirdClientTest, APasswordWithAnUmlautIsAcceptedInEitherSpelling)
{
    const std::string user = "WK_UMLAUT_" + std::to_string(::getpid());
    {
        // The statement goes in the connection's character set, WIN1252: the server keeps the
        // password in UTF-8.
        auto administrator = Connect(m_remote);
        administrator->StartTransaction();
        administrator->Execute("create user " + user + " password 'Passw\xF6rt'");
        administrator->Commit();
    }
    struct DroppedAtTheEnd
    {
        std::string database, user;
        ~DroppedAtTheEnd()
        {
            try {
                firebird_test::QueryValue(database, "drop user " + user + "; commit");
            } catch (...) {
            }
        }
    } dropped {m_remote, user};
    for (const std::string password : {"Passwört", "Passw\xF6rt"}) {
        SCOPED_TRACE(password);
        FirebirdConnection connection(m_library, user, password);
        EXPECT_NO_THROW(connection.Open(m_remote));
        EXPECT_TRUE(connection.IsOpen());
        connection.Close();
        FirebirdService service(m_library);
        EXPECT_NO_THROW(service.Attach("localhost", user, password));
        service.Detach();
    }
    FirebirdConnection wrong(m_library, user, "Passwort");
    EXPECT_THROW(wrong.Open(m_remote), FirebirdError);
}
