// Server logs at the edges: NUL bytes inside entries, and a single line of 100 MiB, as header and
// as message. The summary reads them to the end, keeps every byte of the texts it shows, and counts
// what it should.
#include "logview/LogFileSummary.h"
#include "logview/LogSummarizer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr std::size_t kHundredMebibytes = std::size_t(100) << 20;

class BadLogs : public ::testing::Test
{
protected:
    std::string writeLog(const std::string &bytes)
    {
        const std::string path = folder.File("firebird.log");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    TempFolder folder;
};

TEST_F(BadLogs, NulBytesStayInTheTextsAndTheirEntriesCountApart)
{
    using namespace std::string_literals;
    const std::string log = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n"
                            "\tDatabase: /daten/a\0b.fdb\n"
                            "\tPage 4711 is dam\0aged\n"
                            "SRV1 (Server)\tTue Jan 02 10:11:13 2007\n"
                            "\tDatabase: /daten/a\0b.fdb\n"
                            "\tPage 815 is dam\0aged\n"
                            "SRV1 (Server)\tTue Jan 02 10:11:14 2007\n"
                            "\tPage 815 is dam\0\0aged\n"
                            "\0\0\0\n"s;
    SummaryOptions byDatabase;
    byDatabase.ignoreDatabase = false;
    const LogFileSummary summary = SummarizeLogFile(writeLog(log), byDatabase);

    ASSERT_EQ(summary.status, LogFileSummary::Status::eDone);
    EXPECT_EQ(summary.lines, 9u);
    ASSERT_EQ(summary.rows.Size(), 2u);
    EXPECT_EQ(summary.rows[0].Error(), "Page # is dam\0aged "s);
    EXPECT_EQ(summary.rows[0].Database(), " /daten/a\0b.fdb"s);
    EXPECT_EQ(summary.rows[0].Count(), 2u);
    EXPECT_EQ(summary.rows[1].Error(), "Page # is dam\0\0aged "s);
    EXPECT_EQ(summary.rows[1].Count(), 1u);
}

TEST_F(BadLogs, ASingleLineOfAHundredMebibytesIsOneEntry)
{
    const LogFileSummary summary = SummarizeLogFile(writeLog(std::string(kHundredMebibytes, 'x')));
    ASSERT_EQ(summary.status, LogFileSummary::Status::eDone);
    EXPECT_EQ(summary.lines, 1u);
    ASSERT_EQ(summary.rows.Size(), 1u);
    EXPECT_EQ(summary.rows[0].Error(), "");
    EXPECT_EQ(summary.rows[0].Count(), 1u);
}

TEST_F(BadLogs, AMessageLineOfAHundredMebibytesIsKeptWhole)
{
    std::string log = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\t";
    log.append(kHundredMebibytes, 'y');
    log += "\nSRV1 (Server)\tTue Jan 02 10:11:13 2007\n\tPage 12 is damaged\n";
    const LogFileSummary summary = SummarizeLogFile(writeLog(log));

    ASSERT_EQ(summary.status, LogFileSummary::Status::eDone);
    EXPECT_EQ(summary.lines, 4u);
    ASSERT_EQ(summary.rows.Size(), 2u);
    EXPECT_EQ(summary.rows[0].Error().size(), kHundredMebibytes + 1);
    EXPECT_EQ(summary.rows[0].Error().find_first_not_of('y'), kHundredMebibytes);
    EXPECT_EQ(summary.rows[1].Error(), "Page # is damaged ");
}

} // namespace
