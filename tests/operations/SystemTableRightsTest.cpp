#include "operations/SystemTableRights.h"
#include "operations/RecordingConnection.h"

#include <gtest/gtest.h>

namespace {

const std::string kDatabase = "srv01:C:\\Daten\\kunde.gdb";
const std::string kOwnerQuery = "query select rdb$owner_name from rdb$relations where "
                                "rdb$relation_name = 'RDB$RELATIONS'";
const std::string kTmpQuery = "query select rdb$relation_name from rdb$relations where "
                              "rdb$system_flag>0 and rdb$relation_name starts with 'TMP$'";

std::vector<std::string> SystemTableStatements()
{
    std::vector<std::string> lines;
    for (const auto &table : SystemTableRights::SystemTables()) {
        lines.push_back("execute REVOKE ALL ON " + table + " FROM PUBLIC");
        lines.push_back("execute GRANT SELECT ON " + table + " TO PUBLIC");
    }
    return lines;
}

// The whole log of a run that meets no error, around the given TMP$ statements.
std::vector<std::string> ExpectedRun(const std::vector<std::string> &tmpStatements)
{
    std::vector<std::string> log = {"open " + kDatabase, "start"};
    for (const auto &line : SystemTableStatements())
        log.push_back(line);
    log.insert(log.end(), {"commit", "start", kOwnerQuery, kTmpQuery});
    log.insert(log.end(), tmpStatements.begin(), tmpStatements.end());
    log.insert(log.end(), {"commit", "close"});
    return log;
}

RecordingConnection ScriptedServer(const std::string &owner)
{
    RecordingConnection connection;
    connection.rows[kOwnerQuery.substr(6)] = {owner};
    connection.rows[kTmpQuery.substr(6)] = {"TMP$ATTACHMENTS                ", "TMP$STATEMENTS"};
    return connection;
}

} // namespace

TEST(SystemTableRights, TreatsThe33SystemTablesInTheirOrder)
{
    const auto &tables = SystemTableRights::SystemTables();
    ASSERT_EQ(tables.size(), 33u);
    EXPECT_EQ(tables.front(), "RDB$CHARACTER_SETS");
    EXPECT_EQ(tables[16], "RDB$JOURNAL_ARCHIVES");
    EXPECT_EQ(tables.back(), "RDB$VIEW_RELATIONS");
}

TEST(SystemTableRights, DatabaseOwnedBySysdbaGetsOnlyTheGrantsToSysdba)
{
    for (const std::string owner : {"SYSDBA                         ", "sysdba", "SysDba"}) {
        auto connection = ScriptedServer(owner);
        SystemTableRights rights(connection);
        rights.SetSystemTableRights(kDatabase);
        EXPECT_EQ(connection.log,
                  ExpectedRun({"execute GRANT ALL ON \"TMP$ATTACHMENTS\" TO sysdba",
                               "execute GRANT ALL ON \"TMP$STATEMENTS\" TO sysdba"}))
            << owner;
        EXPECT_TRUE(rights.TmpTables().empty()) << "the list is freed at the end";
    }
}

TEST(SystemTableRights, AnotherOwnerGetsAllRightsOnEveryTmpTableToo)
{
    auto connection = ScriptedServer("MAX_MUSTER                     ");
    SystemTableRights rights(connection);
    rights.SetSystemTableRights(kDatabase);
    EXPECT_EQ(rights.OwnerName(), "MAX_MUSTER");
    EXPECT_EQ(connection.log,
              ExpectedRun({"execute GRANT ALL ON \"TMP$ATTACHMENTS\" TO sysdba",
                           "execute GRANT ALL ON \"TMP$ATTACHMENTS\" TO \"MAX_MUSTER\"",
                           "execute GRANT ALL ON \"TMP$STATEMENTS\" TO sysdba",
                           "execute GRANT ALL ON \"TMP$STATEMENTS\" TO \"MAX_MUSTER\""}));
}

TEST(SystemTableRights, NamesFromTheDatabaseCannotChangeTheStatements)
{
    RecordingConnection connection;
    connection.rows[kOwnerQuery.substr(6)] = {"X\" TO PUBLIC; DROP TABLE T; --"};
    connection.rows[kTmpQuery.substr(6)] = {"TMP$A\" TO PUBLIC --  "};
    SystemTableRights(connection).SetSystemTableRights(kDatabase);
    EXPECT_EQ(
        connection.Lines("execute GRANT ALL"),
        (std::vector<std::string> {
            "execute GRANT ALL ON \"TMP$A\"\" TO PUBLIC --\" TO sysdba",
            "execute GRANT ALL ON \"TMP$A\"\" TO PUBLIC --\" TO \"X\"\" TO PUBLIC; DROP TABLE "
            "T; --\""}));
}

TEST(SystemTableRights, RejectedStatementsAndQueriesAreSwallowed)
{
    auto connection = ScriptedServer("MAX");
    connection.failures["execute REVOKE ALL ON RDB$JOURNAL_ARCHIVES FROM PUBLIC"] = "Table unknown";
    connection.failures["execute GRANT SELECT ON RDB$PAGES TO PUBLIC"] = "no permission";
    connection.failures["execute GRANT ALL ON \"TMP$ATTACHMENTS\" TO sysdba"] = "no permission";
    connection.failures[kOwnerQuery] = "no permission for SELECT";
    connection.failures[kTmpQuery] = "connection lost after the first row";
    connection.rows[kOwnerQuery.substr(6)] = {};
    connection.rows[kTmpQuery.substr(6)] = {"TMP$ATTACHMENTS", "TMP$STATEMENTS"};

    SystemTableRights rights(connection);
    EXPECT_NO_THROW(rights.SetSystemTableRights(kDatabase));

    auto statements = SystemTableStatements();
    std::erase(statements, "execute GRANT SELECT ON RDB$JOURNAL_ARCHIVES TO PUBLIC");
    for (auto &line : statements)
        if (line == "execute REVOKE ALL ON RDB$JOURNAL_ARCHIVES FROM PUBLIC"
            || line == "execute GRANT SELECT ON RDB$PAGES TO PUBLIC")
            line += " -> error";
    EXPECT_EQ(std::vector<std::string>(connection.log.begin() + 2, connection.log.begin() + 67),
              statements);
    EXPECT_EQ(rights.OwnerName(), "") << "an owner that cannot be read stays empty";
    // The failing query still delivered both rows; the failing sysdba grant skips the owner grant.
    EXPECT_EQ(std::vector<std::string>(connection.log.begin() + 67, connection.log.end()),
              (std::vector<std::string> {
                  "commit", "start", kOwnerQuery + " -> error", kTmpQuery + " -> error",
                  "execute GRANT ALL ON \"TMP$ATTACHMENTS\" TO sysdba -> error",
                  "execute GRANT ALL ON \"TMP$STATEMENTS\" TO sysdba",
                  "execute GRANT ALL ON \"TMP$STATEMENTS\" TO \"\"", "commit", "close"}));
}

TEST(SystemTableRights, ServerWithoutTmpTablesStillCommitsTheSecondTransaction)
{
    RecordingConnection connection;
    connection.rows[kOwnerQuery.substr(6)] = {"SYSDBA"};
    SystemTableRights(connection).SetSystemTableRights(kDatabase);
    EXPECT_EQ(connection.log, ExpectedRun({}));
}

TEST(SystemTableRights, ConnectionAndTransactionErrorsPassOnAfterTheCleanUp)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"start#1", {"open " + kDatabase, "start -> error", "close"}},
        {"commit#1",
         {"execute GRANT SELECT ON RDB$VIEW_RELATIONS TO PUBLIC", "commit -> error", "rollback",
          "close"}},
        {"start#2", {"commit", "start -> error", "close"}},
        {"commit#2",
         {"execute GRANT ALL ON \"TMP$STATEMENTS\" TO sysdba", "commit -> error", "rollback",
          "close"}},
    };
    for (const auto &[failingCall, tail] : cases) {
        SCOPED_TRACE(failingCall);
        auto connection = ScriptedServer("SYSDBA");
        connection.failures[failingCall] = "Fehler bei " + failingCall;
        SystemTableRights rights(connection);
        try {
            rights.SetSystemTableRights(kDatabase);
            ADD_FAILURE() << "no error reached the caller";
        } catch (const FirebirdError &error) {
            EXPECT_EQ(error.what(), "Fehler bei " + failingCall);
        }
        ASSERT_GE(connection.log.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(connection.log.end() - static_cast<long>(tail.size()),
                                           connection.log.end()),
                  tail);
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_FALSE(connection.InTransaction());
        EXPECT_TRUE(rights.TmpTables().empty());
    }
}

TEST(SystemTableRights, UnreachableDatabaseRaisesItsErrorWithoutAnyStatement)
{
    RecordingConnection connection;
    connection.failures["open " + kDatabase]
        = "Unable to complete network request to host \"srv01\".";
    try {
        SystemTableRights(connection).SetSystemTableRights(kDatabase);
        FAIL() << "no error reached the caller";
    } catch (const FirebirdError &error) {
        EXPECT_STREQ(error.what(), "Unable to complete network request to host \"srv01\".");
    }
    EXPECT_EQ(connection.log, std::vector<std::string> {"open " + kDatabase + " -> error"});
}

TEST(SystemTableRights, QuoteIdentifierDoublesQuotesAndDropsThePadding)
{
    const std::pair<std::string, std::string> cases[] = {
        {"TMP$ATTACHMENTS   ", "\"TMP$ATTACHMENTS\""},
        {"Max \"M\"", "\"Max \"\"M\"\"\""},
        {"", "\"\""},
        {"  A", "\"  A\""},
    };
    for (const auto &[name, quoted] : cases)
        EXPECT_EQ(QuoteIdentifier(name), quoted) << name;
}
