/*
 * Checks how log text becomes rows. The start of the first line that is not blank gives the host
 * prefix, and lines beginning with it are headers that open entries; the lines behind a header
 * supply the entry's text, database and type. The options decide what goes into an entry's key,
 * and entries with equal keys are counted in the row of the first one. Most tests compare whole
 * rows through Values; the later ones feed a LogSummarizer in pieces and merge the summaries of
 * several parts.
 */
#include "logview/LogSummarizer.h"
#include "SummaryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The three switches are, in order: group by putting # for numbers, ignore the database, ignore
// the date.
const SummaryOptions kAllTicked {true, true, true};
// Nothing is ignored or replaced, so the key is made of date, database and the unchanged text.
const SummaryOptions kAllOff {false, false, false};

// Error, database, date and key are all strings, so a swapped pair compiles and shows up just as a
// failing comparison.
RowValues Row(EntryType type, std::string error, std::string database, std::string date,
              std::string key, std::uint64_t count)
{
    return RowValues {type, std::move(error), std::move(database), std::move(date), std::move(key),
                      count};
}

std::vector<RowValues> Summarize(std::string_view text, SummaryOptions options)
{
    return Values(SummarizeText(text, options));
}

} // namespace

TEST(LogSummary, ExampleWithTheOptionsAViewerOpensWith)
{
    // Pages 4711 and 815 both become "Page #" and share the first row. Database and date are empty
    // because they are ignored. The error ends in the blank that follows each joined line, the key
    // does not.
    const std::vector<RowValues> expected {
        Row(EntryType::eDatabase, "Page # is damaged in table ORDERS ", "", "",
            "Page # is damaged in table ORDERS", 2),
        Row(EntryType::eINet, "INET/inet_error: connect failed ", "", "",
            "INET/inet_error: connect failed", 1),
        Row(EntryType::eDatabase, "Relation 128: # orphan backversions (# in use) ", "", "",
            "Relation 128: # orphan backversions (# in use)", 1),
    };
    EXPECT_EQ(Summarize(kExampleLog, kAllTicked), expected);
}

TEST(LogSummary, ExampleGroupedWithDatabaseAndDate)
{
    // The key is date, database and text set together without a separator. The blank in front of
    // the path is the one that follows "Database:" in the log. The INet entry names no database,
    // so its text follows the date directly.
    const std::vector<RowValues> expected {
        Row(EntryType::eDatabase, "Page # is damaged in table ORDERS ", " C:\\DATA\\SHOP.GDB",
            "Jan 02 2007", "Jan 02 2007 C:\\DATA\\SHOP.GDBPage # is damaged in table ORDERS", 2),
        Row(EntryType::eINet, "INET/inet_error: connect failed ", "", "Jan 03 2007",
            "Jan 03 2007INET/inet_error: connect failed", 1),
        Row(EntryType::eDatabase, "Relation 128: # orphan backversions (# in use) ",
            " C:\\DATA\\STOCK.GDB", "Jan 03 2007",
            "Jan 03 2007 C:\\DATA\\STOCK.GDBRelation 128: # orphan backversions (# in use)", 1),
    };
    EXPECT_EQ(Summarize(kExampleLog, {true, false, false}), expected);
}

TEST(LogSummary, ExampleUngroupedKeepsPageNumbersApart)
{
    // Without grouping the numbers stay, so the two page errors that share a row in the tests
    // above are two rows here.
    const std::vector<RowValues> rows = Summarize(kExampleLog, {false, true, true});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].error, "Page 4711 is damaged in table ORDERS ");
    EXPECT_EQ(rows[1].error, "Page 815 is damaged in table ORDERS ");
    EXPECT_EQ(rows[2].error, "INET/inet_error: connect failed ");
    EXPECT_EQ(rows[3].error, "Relation 128: 5 orphan backversions (2 in use) ");
    for (const RowValues &row : rows)
        EXPECT_EQ(row.count, 1u) << row.error;
}

TEST(LogSummary, EmptyLogGivesNoRows)
{
    EXPECT_TRUE(Summarize("", kAllTicked).empty());
    // Blank lines in front of the first entry belong to no entry and do not supply the host
    // prefix.
    EXPECT_TRUE(Summarize("\n\n  \n", kAllTicked).empty());
}

// Firebird 3 and later: an empty first line, then headers of host, tab and time stamp.
TEST(LogSummary, Firebird3HeadersBeginEntries)
{
    const std::string log = "\n"
                            "vm\tWed Dec 16 04:51:53 2026\n"
                            "\t/usr/sbin/fbguard: guardian starting /usr/sbin/firebird\n"
                            "\n\n"
                            "vm\tWed Dec 16 05:11:15 2026\n"
                            "\tDatabase: /tmp/t1.fdb\n"
                            "\tValidation started\n"
                            "\n\n"
                            "vm\tThu Dec 17 05:11:15 2026\n"
                            "\tDatabase: /tmp/t2.fdb\n"
                            "\tValidation started\n";
    // With everything kept, the two "Validation started" entries differ in database and day and
    // have a row each. With all options ticked both differences drop out, leaving one row with a
    // count of 2 beside the guardian's.
    const std::vector<RowValues> expected {
        Row(EntryType::eOther, "/usr/sbin/fbguard: guardian starting /usr/sbin/firebird ", "",
            "Dec 16 2026", "Dec 16 2026/usr/sbin/fbguard: guardian starting /usr/sbin/firebird", 1),
        Row(EntryType::eDatabase, "Validation started ", " /tmp/t1.fdb", "Dec 16 2026",
            "Dec 16 2026 /tmp/t1.fdbValidation started", 1),
        Row(EntryType::eDatabase, "Validation started ", " /tmp/t2.fdb", "Dec 17 2026",
            "Dec 17 2026 /tmp/t2.fdbValidation started", 1),
    };
    EXPECT_EQ(Summarize(log, kAllOff), expected);
    const auto grouped = Summarize(log, kAllTicked);
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped[1].key, "Validation started");
    EXPECT_EQ(grouped[1].count, 2u);
}

TEST(LogSummary, WithoutParenthesisOrTabEveryLineIsAnEntry)
{
    // The first line has neither mark to end a host name, so the prefix is empty and matches every
    // line, the blank one in the middle included.
    const std::string log = "first line without marks\n"
                            "\tDatabase: /a.fdb\n"
                            "\n"
                            "another line\n";
    const auto byDate = Summarize(log, {true, true, false});
    // Each line is an entry of its own without text; only the dates cut from the lines differ.
    ASSERT_EQ(byDate.size(), 4u);
    for (const RowValues &row : byDate) {
        EXPECT_EQ(row.type, EntryType::eOther);
        EXPECT_EQ(row.error, "");
    }
    // Without a tab the date is counted from the start of the line: characters 4 to 10 of "first
    // line without marks" are "t line " and 20 to 23 are "arks". The second line is counted from
    // behind its tab, giving "base: /" and nothing more, as it ends before character 20.
    EXPECT_EQ(byDate[0].date, "t line arks");
    EXPECT_EQ(byDate[1].date, "base: /");
    EXPECT_EQ(byDate[2].date, "");
    EXPECT_EQ(byDate[3].date, "her lin");
    // With the date ignored too, the four entries have the same empty key and fall into one row.
    const auto oneRow = Summarize(log, kAllTicked);
    ASSERT_EQ(oneRow.size(), 1u);
    EXPECT_EQ(oneRow[0].count, 4u);
    EXPECT_EQ(oneRow[0].key, "");
}

TEST(LogSummary, FirstLineBeginningWithParenthesisGivesEmptyPrefix)
{
    // Nothing stands in front of the parenthesis, so the empty prefix makes "\tPage 1" an entry of
    // its own instead of text. Both entries have no text, hence one row with a count of 2.
    const auto rows = Summarize("(Server)\tTue Jan 02 10:11:12 2007\n\tPage 1\n", kAllTicked);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count, 2u);
}

TEST(LogSummary, LinesOfAnotherHostAreTextOfTheEntryBefore)
{
    // The prefix is "SRV1 ", compared with regard to case, so neither SRV2 nor the srv1 in small
    // letters opens an entry.
    const std::string log = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n"
                            "\tfirst\n"
                            "SRV2 (Server)\tTue Jan 02 10:11:13 2007\n"
                            "\tsecond\n"
                            "srv1 (Server)\tTue Jan 02 10:11:14 2007\n";
    const auto rows = Summarize(log, kAllTicked);
    ASSERT_EQ(rows.size(), 1u);
    // The lines are trimmed at their ends and joined with a blank, but a tab inside a line stays.
    EXPECT_EQ(rows[0].error, "first SRV2 (Server)\tTue Jan 02 10:11:13 2007 second "
                             "srv1 (Server)\tTue Jan 02 10:11:14 2007 ");
}

struct ContinuationCase
{
    // Becomes part of the test's name, so it must be unique and may hold just letters, digits and
    // underscores.
    const char *name;
    std::string lines; // continuation lines of one entry
    std::string text;
    std::string database;
    EntryType type;
};

class ContinuationLines : public testing::TestWithParam<ContinuationCase>
{
};

TEST_P(ContinuationLines, FillTextDatabaseAndType)
{
    const ContinuationCase &c = GetParam();
    // All options are off because an ignored database would come out empty and grouping could
    // change the text.
    const auto rows = Summarize("SRV1 (Server)\tTue Jan 02 10:11:12 2007\n" + c.lines, kAllOff);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].error, c.text);
    EXPECT_EQ(rows[0].database, c.database);
    EXPECT_EQ(rows[0].type, c.type);
}

// Blanks, tabs, carriage returns and other control characters are cut from both ends of a line,
// and a line with nothing left adds nothing. A "Database:" line sets the database and does not
// enter the text; the last one counts, and the blank behind the colon is kept. The label must be
// written exactly so. For the type, WNET/ or INET/ in capitals decides before a database does,
// wherever the two stand in the entry; without either of them a "Database:" line gives Database,
// even when no path follows.
INSTANTIATE_TEST_SUITE_P(
    LogSummary, ContinuationLines,
    testing::Values(
        ContinuationCase {"Trimmed", "  \t one \r\n\x01two\t \n", "one two ", "",
                          EntryType::eOther},
        ContinuationCase {"EmptyLinesSkipped", "\n \t\none\n\n", "one ", "", EntryType::eOther},
        ContinuationCase {"NoLines", "", "", "", EntryType::eOther},
        ContinuationCase {"LastDatabaseCounts", "\tDatabase: /a\nx\n\tDatabase: /b\n", "x ", " /b",
                          EntryType::eDatabase},
        ContinuationCase {"DatabaseWithoutBlank", "Database:/a\n", "", "/a", EntryType::eDatabase},
        ContinuationCase {"DatabaseLabelOnly", "Database:\n", "", "", EntryType::eDatabase},
        ContinuationCase {"DatabaseInCapitals", "DATABASE: /a\n", "DATABASE: /a ", "",
                          EntryType::eOther},
        ContinuationCase {"WNetFirst", "WNET/wnet_error: x\n\tDatabase: /a\n",
                          "WNET/wnet_error: x ", " /a", EntryType::eWNet},
        ContinuationCase {"INet", "INET/inet_error: read errno = 104\n",
                          "INET/inet_error: read errno = 104 ", "", EntryType::eINet},
        ContinuationCase {"INetOnlyInCapitals", "inet/inet_error\n", "inet/inet_error ", "",
                          EntryType::eOther},
        ContinuationCase {"INetDecidesBeforeDatabase", "Database: /a\nINET/x\n", "INET/x ", " /a",
                          EntryType::eINet},
        ContinuationCase {"CarriageReturnLineBreaks", "\tDatabase: /a\r\n\tone\r\n", "one ", " /a",
                          EntryType::eDatabase}),
    [](const testing::TestParamInfo<ContinuationCase> &info) { return info.param.name; });

struct HeaderDateCase
{
    const char *name;
    std::string header;
    std::string date;
};

class HeaderDates : public testing::TestWithParam<HeaderDateCase>
{
};

// The date is characters 4 to 10 and 20 to 23 behind the first tab. For "Tue Jan 02 10:11:12 2007"
// these are "Jan 02 " and "2007", which leaves out weekday and time.
TEST_P(HeaderDates, AreCutAtFixedPlacesBehindTheTab)
{
    const HeaderDateCase &c = GetParam();
    // The date is kept by the third option; if it were ignored the field would be empty.
    const auto rows = Summarize(c.header + "\n\tx\n", {true, true, false});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date, c.date);
}

// Headers of another shape are cut at the same places without complaint. "NoTab" counts from the
// start of the line and gets " (Serve" and "n 02". "ShortHeader" gets the three letters that are
// there, and "TabAtEnd" an empty date.
INSTANTIATE_TEST_SUITE_P(
    LogSummary, HeaderDates,
    testing::Values(
        HeaderDateCase {"Classic", "SRV1 (Server)\tTue Jan 02 10:11:12 2007", "Jan 02 2007"},
        HeaderDateCase {"Firebird3", "vm\tWed Dec 16 04:51:53 2026", "Dec 16 2026"},
        HeaderDateCase {"SecondTabIgnored", "SRV1 (Server)\tTue Jan 02\t10:11:12 2007",
                        "Jan 02\t2007"},
        HeaderDateCase {"NoTab", "SRV1 (Server) Tue Jan 02 10:11:12 2007", " (Serven 02"},
        HeaderDateCase {"ShortHeader", "SRV1 (Server)\tTue Jan", "Jan"},
        HeaderDateCase {"TabAtEnd", "SRV1 (Server)\t", ""}),
    [](const testing::TestParamInfo<HeaderDateCase> &info) { return info.param.name; });

TEST(LogSummary, AllOptionsOffGroupsOnlyEqualEntries)
{
    // The first two entries differ in the time alone, which is no part of the date, so they share
    // a row. Each of the others differs from them in one thing that counts: the case of a letter,
    // the database, the day.
    const std::string log = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\tDatabase: /a\n\tPage 1\n"
                            "SRV1 (Server)\tTue Jan 02 11:00:00 2007\n\tDatabase: /a\n\tPage 1\n"
                            "SRV1 (Server)\tTue Jan 02 11:00:00 2007\n\tDatabase: /a\n\tpage 1\n"
                            "SRV1 (Server)\tTue Jan 02 11:00:00 2007\n\tDatabase: /b\n\tPage 1\n"
                            "SRV1 (Server)\tTue Jan 03 11:00:00 2007\n\tDatabase: /a\n\tPage 1\n";
    const auto rows = Summarize(log, kAllOff);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].count, 2u);
    EXPECT_EQ(rows[1].error, "page 1 ");
    EXPECT_EQ(rows[2].database, " /b");
    EXPECT_EQ(rows[3].date, "Jan 03 2007");
}

TEST(LogSummary, IgnoredDatabaseKeepsTheTypeOfTheFirstEntry)
{
    // The type is no part of the key. Both shutdown entries share a row although just the first
    // names a database, and the row is Database; the startup entries come the other way round, and
    // their row is Other.
    const std::string log = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\tDatabase: /a\n\tshutdown\n"
                            "SRV1 (Server)\tTue Jan 02 10:11:13 2007\n\tshutdown\n"
                            "SRV1 (Server)\tTue Jan 02 10:11:14 2007\n\tstartup\n"
                            "SRV1 (Server)\tTue Jan 02 10:11:15 2007\n\tDatabase: /b\n\tstartup\n";
    const auto rows = Summarize(log, kAllTicked);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, EntryType::eDatabase);
    EXPECT_EQ(rows[0].database, "");
    EXPECT_EQ(rows[0].count, 2u);
    EXPECT_EQ(rows[1].type, EntryType::eOther);
    EXPECT_EQ(rows[1].count, 2u);
}

TEST(LogSummary, PageAtTheEndOfAMessageLine)
{
    const std::string lastLine = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\terror on page\n";
    // Nothing follows "page " in the joined text, yet # is put in the number's place, so the error
    // ends in # and not in the usual blank.
    EXPECT_EQ(Summarize(lastLine, kAllTicked).at(0).error, "error on page #");
    const std::string innerLine
        = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\terror on page\n\t4711 of table X\n";
    // The lines are joined before numbers are replaced, so 4711 is recognised although "page"
    // stands on the line above it.
    EXPECT_EQ(Summarize(innerLine, kAllTicked).at(0).error, "error on page # of table X ");
}

TEST(LogSummary, FeedingInPiecesOrTwiceGivesTheSameRows)
{
    const auto whole = Summarize(kExampleLog, kAllTicked);
    LogSummarizer summarizer(kAllTicked);
    std::size_t lines = 0;
    std::size_t start = 0;
    // Hands over one line at a time with its line feed. The text has to end in a line feed:
    // otherwise find would return npos, end + 1 would wrap round to 0 and the loop would start
    // over without end.
    while (start < kExampleLog.size()) {
        const std::size_t end = kExampleLog.find('\n', start);
        lines += summarizer.AddText(std::string_view(kExampleLog).substr(start, end + 1 - start));
        start = end + 1;
    }
    EXPECT_EQ(lines, 14u);
    EXPECT_EQ(Values(summarizer.Finish()), whole);
    // Finish must leave the summarizer ready for a new log. If rows of the first run remained, the
    // counts would come out doubled.
    summarizer.AddText(kExampleLog);
    EXPECT_EQ(Values(summarizer.Finish()), whole);
}

TEST(LogSummary, ManyDistinctRowsKeepTheirOrder)
{
    std::string log;
    // Entry 2500 is "error 0" again, so the second half finds its rows among the 2500 already
    // there and adds to them without changing their order.
    for (int i = 0; i < 5000; ++i)
        log += "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\terror " + std::to_string(i % 2500)
               + "\n";
    const auto rows = Summarize(log, kAllTicked);
    ASSERT_EQ(rows.size(), 2500u);
    for (int i = 0; i < 2500; ++i) {
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].key, "error " + std::to_string(i));
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].count, 2u);
    }
}

// Summaries of consecutive parts of a log, merged in order, are the summary of the whole log:
// shared keys add up in the row of their first entry, new keys follow in order, and the merged
// summary still finds its rows by key. The parts are large enough for their rows to be looked up
// on several threads.
TEST(LogSummary, MergedPartsGiveTheRowsOfTheWholeLog)
{
    std::vector<std::string> parts(3);
    // Each part gets 20000 entries. The remainder makes later parts repeat errors of earlier ones,
    // such as entry 27000 repeating "error 0", and the quotient adds 1 from entry 50000 on. Entry
    // 53999 thus becomes "error 27000", a key that first turns up in the last part.
    for (int i = 0; i < 60000; ++i)
        parts[static_cast<std::size_t>(i / 20000)]
            += "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\terror "
               + std::to_string(i % 27000 + i / 50000) + "\n";
    std::vector<LogSummary> summaries;
    for (const std::string &part : parts) {
        LogSummarizer summarizer(kAllOff);
        // Each part is given the prefix a summary of the whole log would use, so all of them
        // recognise the same headers.
        summarizer.SetHostPrefix("SRV1 ");
        summarizer.AddText(part);
        summaries.push_back(summarizer.Finish());
    }
    LogSummary merged = LogSummary::FromParts(std::move(summaries));
    const std::string whole = parts[0] + parts[1] + parts[2];
    EXPECT_EQ(Values(merged), Summarize(whole, kAllOff));
    // Entry 26999 in the second part and entry 53998 in the third, as 26998 + 1, both give this
    // error, so its count of 2 shows that the parts were added up.
    const std::string key = "Jan 02 2007error 26999";
    ASSERT_NE(merged.Find(key, LogSummary::Hash(key)), nullptr);
    EXPECT_EQ(merged.Find(key, LogSummary::Hash(key))->Count(), 2u);
    const std::string newKey = "new";
    // A row added after the merge has to be findable as well, and it goes to the end.
    merged.Add(EntryType::eOther, newKey, " ", 0, 0, LogSummary::Hash(newKey));
    EXPECT_EQ(merged.Find(newKey, LogSummary::Hash(newKey)), &merged[merged.Size() - 1]);

    // Rows that merely carry a fixed text are not added up: the two notices stay separate with a
    // count of 1 each, and the empty summary between them contributes nothing.
    std::vector<LogSummary> unkeyed;
    unkeyed.push_back(NotLoadedSummary());
    unkeyed.push_back(LogSummary());
    unkeyed.push_back(NotLoadedSummary());
    const LogSummary withUnkeyed = LogSummary::FromParts(std::move(unkeyed));
    ASSERT_EQ(withUnkeyed.Size(), 2u);
    EXPECT_EQ(withUnkeyed[1].Count(), 1u);
}

TEST(LogSummary, FixedTexts)
{
    const std::vector<RowValues> notLoaded {
        Row(EntryType::eOther, "Das Logfile konnte nicht geladen werden", "", "", "", 1)};
    EXPECT_EQ(Values(NotLoadedSummary()), notLoaded);
    EXPECT_EQ(RowCountText(0), "Die Anzeige enthält 0 Einträge.");
    // The number is written without a thousands separator.
    EXPECT_EQ(RowCountText(1234), "Die Anzeige enthält 1234 Einträge.");
    EXPECT_EQ(EntryTypeText(EntryType::eWNet), "WNet");
    EXPECT_EQ(EntryTypeText(EntryType::eINet), "INet");
    EXPECT_EQ(EntryTypeText(EntryType::eDatabase), "Database");
}
