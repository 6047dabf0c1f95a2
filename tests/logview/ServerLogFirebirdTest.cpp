#include "SummaryTestSupport.h"
#include "logview/LogFileSummary.h"
#include "platform/ServerLogFile.h"
#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace {

// Validates a database through the local server, which writes "Validation started" and "Validation
// finished" entries naming the database into its log.
void ValidateThroughServer(const std::string &database)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    const std::string command = "ISC_USER=SYSDBA ISC_PASSWORD='" + firebird_test::SysdbaPassword()
                                + "' gfix -v -full 'localhost:" + database + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace

// The log of this machine's Firebird 3 server, summarised as the viewer does.
TEST(ServerLog, RealFirebird3LogGivesSensibleRows)
{
    TempFolder folder;
    firebird_test::GiveToServer(folder.Path().string());
    const std::string database = folder.File("protokolliert.fdb");
    firebird_test::CreateDatabase(database, 3);
    ValidateThroughServer(database);

    const std::string logFile = platform::DefaultServerLogFile("/usr/bin/");
    const auto withDatabase = SummarizeLogFile(logFile, {true, false, true});
    ASSERT_EQ(withDatabase.status, LogFileSummary::Status::eDone) << logFile;
    const auto rows = Values(withDatabase.rows);
    auto rowOf = [&](const std::string &error) {
        return std::find_if(rows.begin(), rows.end(), [&](const RowValues &row) {
            return row.database == " " + database && row.error == error;
        });
    };
    const auto started = rowOf("Validation started ");
    ASSERT_NE(started, rows.end()) << "no validation of " << database << " in " << logFile;
    EXPECT_EQ(started->type, EntryType::eDatabase);
    EXPECT_EQ(started->count, 1u);
    const auto finished = rowOf("Validation finished: 0 errors, 0 warnings, 0 fixed ");
    ASSERT_NE(finished, rows.end());
    EXPECT_GT(finished, started);

    // Every entry has a date of the server's time stamp; no header line ended up in a text.
    const auto withDate = SummarizeLogFile(logFile, {true, true, false});
    const std::regex date("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}");
    for (const RowValues &row : Values(withDate.rows)) {
        EXPECT_TRUE(std::regex_match(row.date, date)) << "date \"" << row.date << "\"";
        EXPECT_EQ(row.error.find('\t'), std::string::npos) << row.error;
        EXPECT_FALSE(row.error.empty());
    }
}
