#include "health/HealthHistory.h"
#include "health/HealthColumns.h"
#include "health/HealthVerdict.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const char *const kStamp = "2026-12-16T20:05:00Z";
constexpr std::int64_t kStampTime = 1797451500;

// A database that was read: every figure differs from the others, the owner of the oldest active
// transaction is known, and the name and a reason hold what would break a line of the history.
DatabaseHealth ReadDatabase()
{
    DatabaseHealth health;
    health.database = "/data/kunde\t1.fdb";
    DatabaseFigures figures;
    figures.pageSize = 8192;
    figures.odsMajor = 12;
    figures.odsMinor = 0;
    figures.pages = 180;
    figures.nextTransaction = 250123;
    figures.oldestTransaction = 7;
    figures.oldestActive = 1000;
    figures.oldestSnapshot = 1001;
    figures.sweepInterval = 20000;
    figures.forcedWrites = false;
    figures.shutdown = ShutdownMode::eMulti;
    figures.otherAttachments = 2;
    TransactionOwner owner;
    owner.transaction = 1000;
    owner.user = "SYSDBA";
    owner.remoteAddress = "127.0.0.1";
    owner.remoteProcess = "/usr/bin/isql-fb";
    owner.start = "2026-12-16 10:00:00";
    figures.oldestActiveOwner = owner;
    health.figures = figures;
    health.level = HealthLevel::eWarning;
    health.reasons = {"Forced Writes ist ausgeschaltet", "zweiter\nGrund"};
    return health;
}

// A database that could not be read.
DatabaseHealth UnreadDatabase()
{
    DatabaseHealth health;
    health.database = "/data/fehlt.fdb";
    health.error = "I/O error";
    health.level = HealthLevel::eError;
    health.reasons = {"I/O error"};
    return health;
}

} // namespace

// What the writer writes, the reader reads back by the columns' names: every column of both kinds
// of database, as `wartung zustand --tsv` writes its cells.
TEST(HealthHistory, WhatTheWriterWritesTheReaderReadsBackInEveryColumn)
{
    const std::string text = HealthHistoryLines({ReadDatabase(), UnreadDatabase()}, kStamp);
    const struct
    {
        const char *column;
        const char *read;
        const char *unread;
    } expected[] = {
        {"Datenbank", "/data/kunde 1.fdb", "/data/fehlt.fdb"},
        {"Zustand", "Warnung", "Fehler"},
        {"Seitengroesse", "8192", ""},
        {"ODS", "12.0", ""},
        {"Groesse", "1474560", ""},
        {"Naechste", "250123", ""},
        {"OIT", "7", ""},
        {"OAT", "1000", ""},
        {"OST", "1001", ""},
        {"Abstand", "249123", ""},
        {"Sweep", "20000", ""},
        {"ForcedWrites", "aus", ""},
        {"Abschaltung", "multi", ""},
        {"Verbindungen", "2", ""},
        {"AeltesteTransaktion", "SYSDBA, 127.0.0.1, /usr/bin/isql-fb, 2026-12-16 10:00:00", ""},
        {"Gruende", "Forced Writes ist ausgeschaltet; zweiter Grund", "I/O error"},
    };
    ASSERT_EQ(std::size(expected), HealthColumns().size()) << "every column is expected";

    std::vector<HistoryLine> lines;
    std::size_t begin = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         begin = end + 1, end = text.find('\n', begin)) {
        const std::optional<HistoryLine> line = ReadHistoryLine(text.substr(begin, end - begin));
        ASSERT_TRUE(line.has_value()) << text;
        lines.push_back(*line);
    }
    ASSERT_EQ(begin, text.size()) << "every line ends with a line feed";
    ASSERT_EQ(lines.size(), 2u) << text;
    for (const HistoryLine &line : lines) {
        EXPECT_EQ(line.timeStamp, kStamp);
        EXPECT_EQ(line.cells.size(), HealthColumns().size());
    }
    for (const auto &column : expected) {
        SCOPED_TRACE(column.column);
        EXPECT_EQ(lines[0].Cell(column.column), column.read);
        EXPECT_EQ(lines[1].Cell(column.column), column.unread);
    }
    EXPECT_EQ(lines[0].Cell("Keine"), "") << "a name that is no column";

    // The chart's points of the database that was read; the one that could not be read has none.
    const std::vector<HistoryPoint> points = HistoryOf(text, "/data/kunde 1.fdb", 0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].time, kStampTime);
    EXPECT_EQ(points[0].nextTransaction, 250123u);
    EXPECT_EQ(points[0].oldestActive, 1000u);
    EXPECT_EQ(points[0].gap, 249123u);
    EXPECT_TRUE(HistoryOf(text, "/data/fehlt.fdb", 0).empty());
    EXPECT_TRUE(HistoryOf(text, "/data/kunde 1.fdb", kStampTime + 1).empty()) << "before since";
}

// Lines the reader does not understand are passed over, not misread.
TEST(HealthHistory, LinesThatAreNotTheWritersArePassedOver)
{
    const std::string good = HealthHistoryLines({ReadDatabase()}, kStamp);
    const std::string cut = good.substr(0, good.find("\t250123"));
    const std::string lines[] = {
        "",
        "kein Tabulator",
        cut,
        "gestern" + good.substr(good.find('\t')),
    };
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(HistoryOf(line + "\n", "/data/kunde 1.fdb", 0).empty());
    }
    EXPECT_FALSE(ReadHistoryLine("kein Tabulator").has_value());
    EXPECT_EQ(HistoryOf(lines[1] + "\n" + good + cut + "\n", "/data/kunde 1.fdb", 0).size(), 1u);
}
