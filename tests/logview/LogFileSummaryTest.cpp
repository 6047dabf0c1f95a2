#include "logview/LogFileSummary.h"
#include "SummaryTestSupport.h"
#include "logview/LogLines.h"
#include "logview/LogSummarizer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace logview;

namespace {

std::string FixturePath(const std::string &name)
{
    const char *source = std::getenv("WK_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/fixtures/logview/" + name;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// A log as this machine's Firebird 3 server writes it.
TEST(LogFileSummary, Firebird3LogGivesOneRowPerDistinctError)
{
    const auto summary = SummarizeLogFile(FixturePath("firebird3.log"));
    ASSERT_EQ(summary.status, LogFileSummary::Status::eDone);
    std::vector<std::pair<std::string, std::uint64_t>> rows;
    for (const RowValues &row : Values(summary.rows))
        rows.emplace_back(std::string(EntryTypeText(row.type)) + " | " + row.error, row.count);
    const std::vector<std::pair<std::string, std::uint64_t>> expected {
        {"Other | /usr/sbin/fbguard: guardian starting /usr/sbin/firebird ", 2},
        {"Other | setsockopt: error setting IPV6_V6ONLY to 0 ", 2},
        {"Database | Validation started ", 2},
        {"Database | Validation finished: 0 errors, 0 warnings, 0 fixed ", 1},
        {"INet | INET/inet_error: read errno = 104, client host = WS-0042, address = "
         "192.168.17.42/51234, user = ANNA ",
         2},
        {"Database | Page # wrong type (expected data encountered index B-tree) ", 3},
        {"Database | Validation finished: 3 errors, 0 warnings, 0 fixed ", 1},
        {"Database | Relation 131 (ORDERS): # orphan backversions (# in use) ", 2},
        {"Database | Record # is wrong length in table ORDERS (131) ", 1},
        {"Other | Authentication error No matching plugins on server ", 1},
        {"Other | Shutting down the server with 1 active connection(s) to 1 database(s), 0 active "
         "service(s) ",
         1},
    };
    EXPECT_EQ(rows, expected);
}

TEST(LogFileSummary, SmallPiecesGiveTheSameRowsAsTheWholeText)
{
    const std::string path = FixturePath("firebird3.log");
    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty());
    for (const SummaryOptions options : {SummaryOptions {}, SummaryOptions {false, false, false}}) {
        const auto whole = Values(SummarizeText(text, options));
        for (std::size_t pieceSize : {1u, 7u, 64u, 4096u}) {
            const auto summary = SummarizeLogFile(path, options, pieceSize);
            EXPECT_EQ(Values(summary.rows), whole) << "piece size " << pieceSize;
            EXPECT_EQ(summary.lines, CountLines(text));
        }
    }
}

TEST(LogFileSummary, LastLineWithoutLineBreakAndCarriageReturns)
{
    TempFolder folder;
    folder.write("crlf.log", "SRV1 (Server)\tTue Jan 02 10:11:12 2007\r\n\tPage 4 is bad\r\n"
                             "SRV1 (Server)\tTue Jan 02 10:11:13 2007\r\n\tPage 5 is bad");
    const auto summary = SummarizeLogFile(folder.file("crlf.log"), {true, true, false}, 16);
    const auto rows = Values(summary.rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].error, "Page # is bad ");
    EXPECT_EQ(rows[0].date, "Jan 02 2007");
    EXPECT_EQ(rows[0].count, 2u);
    EXPECT_EQ(summary.lines, 4u);
}

TEST(LogFileSummary, MissingAndUnreadableFiles)
{
    TempFolder folder;
    EXPECT_EQ(SummarizeLogFile(folder.file("none.log")).status, LogFileSummary::Status::eMissing);
    // A folder exists but cannot be read as a log.
    EXPECT_EQ(SummarizeLogFile(folder.folder()).status, LogFileSummary::Status::eUnreadable);
}
