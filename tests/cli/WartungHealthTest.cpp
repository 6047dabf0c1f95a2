#include "WartungFixture.h"

#include "cli/CommandLine.h"
#include "health/HealthColumns.h"

#include "platform/TextRules.h"
#include "server/FirebirdConnection.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The table's first line: the names of the health columns.
std::string Header()
{
    std::string header;
    for (const std::string &name : HealthColumnNames())
        header += (header.empty() ? "" : "\t") + name;
    return header;
}

// The cells of the table's line for one database.
std::vector<std::string> CellsOf(const std::string &table, const std::string &database)
{
    for (const std::string &line : platform::SplitLines(table)) {
        if (line.rfind(database + "\t", 0) == 0)
            return TabSeparatedCells(line);
    }
    return {};
}

// Commits `count` transactions that each change the database.
void CommitTransactions(const std::string &database, int count)
{
    FirebirdConnection connection(SharedFirebirdLibrary(), "SYSDBA",
                                  firebird_test::SysdbaPassword());
    connection.Open("localhost:" + database);
    for (int i = 0; i < count; ++i) {
        connection.StartTransaction();
        connection.Execute("update ITEMS set NAME = NAME where ID = 1");
        connection.Commit();
    }
}

} // namespace

TEST(WartungHealth, AnIsqlSessionHoldingATransactionMakesTheGapAndIsNamedAsItsOwner)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("offen.fdb"), 3);
    firebird_test::IsqlSession isql("localhost:" + database);
    // isql has started its transaction once the health look names it.
    std::vector<std::string> cells;
    for (int attempt = 0; attempt < 100; ++attempt) {
        cells = CellsOf(wartung.Run("zustand --tsv '" + database + "'").out, database);
        if (cells.size() == 16 && !cells[14].empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(cells.size(), 16u);
    ASSERT_THAT(cells[14], HasSubstr("isql")) << "the owner's process";
    CommitTransactions(database, 12);

    const auto result = wartung.Run("zustand --tsv --abstand 5 '" + database + "'");
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    EXPECT_THAT(result.out, StartsWith(Header() + "\n"));
    cells = CellsOf(result.out, database);
    ASSERT_EQ(cells.size(), 16u) << result.out;
    EXPECT_EQ(cells[1], "Warnung");
    const std::uint64_t next = std::stoull(cells[5]);
    const std::uint64_t oat = std::stoull(cells[7]);
    EXPECT_EQ(std::stoull(cells[9]), next - oat);
    EXPECT_GE(next - oat, 12u) << "the twelve commits after isql's transaction";
    EXPECT_EQ(cells[13], "1") << "isql's attachment";
    EXPECT_THAT(cells[14], StartsWith("SYSDBA, 127.0.0.1/")) << "address and port";
    EXPECT_THAT(cells[14], HasSubstr("isql"));
    EXPECT_THAT(cells[15], StartsWith("Abstand Nächste − OAT ist " + cells[9] + " (Schwelle 5)"));

    // With the default threshold of 100000 the same gap is fine.
    const auto relaxed = wartung.Run("zustand --tsv '" + database + "'");
    EXPECT_EQ(relaxed.status, 0) << relaxed.out << relaxed.err;
    EXPECT_EQ(CellsOf(relaxed.out, database).at(1), "OK");

    // Once isql has ended, nobody holds the transactions back any more: the server moves the
    // oldest active transaction on with the next transaction that starts.
    isql.End();
    CommitTransactions(database, 1);
    cells = CellsOf(wartung.Run("zustand --tsv --abstand 5 '" + database + "'").out, database);
    ASSERT_EQ(cells.size(), 16u);
    EXPECT_EQ(cells[1], "OK") << cells[15];
    EXPECT_EQ(cells[14], "");
}

TEST(WartungHealth, AnUnreadableDatabaseFailsTheCallBeforeAWarning)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("da.fdb"), 3);
    const std::string missing = folder.File("fehlt.fdb");
    folder.Write("liste.txt", database + "\n\n" + missing + "\n");

    auto result = wartung.Run("zustand --liste '" + folder.File("liste.txt") + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, StartsWith("Datenbank "));
    EXPECT_EQ(platform::SplitLines(result.out).size(), 3u) << result.out;

    result = wartung.Run("zustand --tsv --abstand 50 --liste '" + folder.File("liste.txt") + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    const auto cells = CellsOf(result.out, missing);
    ASSERT_EQ(cells.size(), 16u) << result.out;
    EXPECT_EQ(cells[1], "Fehler");
    EXPECT_THAT(cells[15], HasSubstr(missing));
    EXPECT_EQ(CellsOf(result.out, database).at(1), "OK") << "a fresh database has no gap";

    result = wartung.Run("zustand --abstand 0 '" + database + "'");
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("--abstand"));
}

TEST(WartungHealth, CommandLineTakesThresholdsForOneCallAndRefusesBadOnes)
{
    auto parsed = ParseCommandLine(
        {"zustand", "--tsv", "--abstand", "500", "--alter", "15", "a.fdb", "b.fdb"});
    ASSERT_TRUE(parsed.commandLine) << parsed.error;
    EXPECT_EQ(parsed.commandLine->command, CommandLine::Command::Health);
    EXPECT_TRUE(parsed.commandLine->tabSeparated);
    EXPECT_EQ(parsed.commandLine->gapThreshold, 500u);
    EXPECT_EQ(parsed.commandLine->ageThreshold, 15u);
    EXPECT_EQ(parsed.commandLine->databases, (std::vector<std::string> {"a.fdb", "b.fdb"}));

    const std::pair<std::vector<std::string>, const char *> refused[] = {
        {{"zustand"}, "Es muss eine Datenbank oder --liste angegeben werden"},
        {{"zustand", "--liste", "l.txt", "a.fdb"},
         "Datenbanken und --liste können nicht zusammen angegeben werden"},
        {{"zustand", "--abstand", "-3", "a.fdb"},
         "Der Wert von --abstand muss eine ganze Zahl über 0 sein"},
        {{"zustand", "--alter", "eine", "a.fdb"},
         "Der Wert von --alter muss eine ganze Zahl über 0 sein (Minuten)"},
        {{"zustand", "--alter"}, "Der Option --alter fehlt ihr Wert"},
        {{"zustand", "--ordner", "x", "a.fdb"}, "Unbekannte Option: --ordner"},
    };
    for (const auto &[arguments, error] : refused) {
        parsed = ParseCommandLine(arguments);
        EXPECT_FALSE(parsed.commandLine);
        EXPECT_EQ(parsed.error, error);
    }
}
