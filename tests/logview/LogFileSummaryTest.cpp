/*
 * Holds the different ways of summarising a log against each other: a file read in small pieces, a
 * file or document split into parts, and a document worked through in steps with a callback. The
 * measure is mostly SummarizeText on the whole text, whose rows and line count the other ways must
 * reproduce. The LogDocument tests check the line index those steps rely on, the status of files
 * that are missing or cannot be read, and loading piece by piece.
 */
#include "logview/LogFileSummary.h"
#include "SummaryTestSupport.h"
#include "logview/DocumentSummary.h"
#include "logview/LogDocument.h"
#include "logview/LogLines.h"
#include "logview/LogSummarizer.h"
#include "support/FileContents.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Without WK_SOURCE_DIR the path is relative to the working directory, so the tests then have to
// be started from the source folder to find the fixtures.
std::string FixturePath(const std::string &name)
{
    const char *source = std::getenv("WK_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/fixtures/logview/" + name;
}

} // namespace

// A log as this machine's Firebird 3 server writes it.
TEST(LogFileSummary, Firebird3LogGivesOneRowPerDistinctError)
{
    const auto summary = SummarizeLogFile(FixturePath("firebird3.log"));
    ASSERT_EQ(summary.status, LogFileSummary::Status::eDone);
    // Type, error and count are compared; database, date and key are left out.
    std::vector<std::pair<std::string, std::uint64_t>> rows;
    for (const RowValues &row : Values(summary.rows))
        rows.emplace_back(std::string(EntryTypeText(row.type)) + " | " + row.error, row.count);
    // Page and record numbers and the counts of orphan backversions have become #, so entries
    // differing in them share a row. The relation number and the error counts of a validation
    // stay, which is why "0 errors" and "3 errors" are two rows.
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
    const std::string text = ReadWholeFile(path);
    // With an empty text the comparisons below would prove nothing.
    ASSERT_FALSE(text.empty());
    // The second set turns off grouping and keeps database and date, so numbers and keys are
    // compared in full as well.
    for (const SummaryOptions options : {SummaryOptions {}, SummaryOptions {false, false, false}}) {
        const auto whole = Values(SummarizeText(text, options));
        // Pieces of one byte put a break inside every header, label and "\r\n" there is, while
        // 4096 bytes hold many lines at once.
        for (std::size_t pieceSize : {1u, 7u, 64u, 4096u}) {
            const auto summary = SummarizeLogFile(path, options, pieceSize);
            EXPECT_EQ(Values(summary.rows), whole) << "piece size " << pieceSize;
            EXPECT_EQ(summary.lines, CountLines(text));
        }
    }
}

// Logs cut into parts at entry headers give the rows and lines of reading them whole, whatever the
// header form, however the cut points fall (on blank lines in front of the first entry, inside a
// long entry, behind the last header) and however many parts there are.
TEST(LogFileSummary, PartsGiveTheSameRowsAsTheWholeText)
{
    std::string repeated;
    for (int i = 0; i < 40; ++i)
        repeated += kExampleLog + "\n";
    // One header followed by 200 lines without another, so a cut that falls among them has to move
    // on to a later header.
    std::string longEntry = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n";
    for (int i = 0; i < 200; ++i)
        longEntry += "\tPage " + std::to_string(i) + " is bad\n";
    // Each of the three entries has 3056 bytes, 9168 together. An even share for seven parts is
    // about 1309 bytes, less than the 3034 characters of the first line, so several cuts fall into
    // the same header.
    const std::string longHost(3000, 'h');
    std::string longHeaders;
    for (int i = 0; i < 3; ++i)
        longHeaders += longHost + " (Server)\tTue Jan 02 10:11:12 2007\n\tPage 4 is bad\n\tmore\n";
    // In the log without prefix the first line begins with a parenthesis. The prefix is then empty
    // and matches every line, so a cut may fall at each of them. In "prefix found late" a line of
    // blanks comes first, and the prefix has to be taken from a line further on.
    const std::vector<std::pair<std::string, std::string>> logs {
        {"firebird3", ReadWholeFile(FixturePath("firebird3.log"))},
        {"classic", repeated},
        {"blank lines first", std::string(300, '\n') + repeated},
        {"one long entry, then more", longEntry + repeated},
        {"carriage returns, no last line feed",
         "SRV1\tTue Jan 02 10:11:12 2007\r\n\tPage 4 is bad\r\n\r\n"
         "SRV1\tTue Jan 02 10:11:13 2007\r\n\tPage 5 is bad\r\n\r\n"
         "SRV1\tWed Jan 03 10:11:13 2007\r\n\tPage 6 is bad"},
        {"no prefix: every line an entry", "(x)\nPage 1 bad\nPage 2 bad\n\nPage 3 bad\nother\n"},
        {"prefix found late", std::string(200, ' ') + "\n" + repeated},
        {"first line longer than a part", longHeaders},
    };
    TempFolder folder;
    for (const auto &[name, text] : logs) {
        folder.Write("log", text);
        LogDocument document;
        document.SetText(text);
        for (const SummaryOptions options :
             {SummaryOptions {}, SummaryOptions {false, false, false}}) {
            const auto whole = Values(SummarizeText(text, options));
            for (std::size_t parts : {2u, 3u, 7u}) {
                // Five bytes are fewer than a header has, so headers are put together from several
                // pieces within a part too.
                for (std::size_t pieceSize : {5u, 4096u}) {
                    const auto summary
                        = SummarizeLogFile(folder.File("log"), options, pieceSize, parts);
                    ASSERT_EQ(summary.status, LogFileSummary::Status::eDone);
                    EXPECT_EQ(Values(summary.rows), whole)
                        << name << ", " << parts << " parts, pieces of " << pieceSize;
                    EXPECT_EQ(summary.lines, CountLines(text)) << name;
                }
                // The callback adds up the lines it is told of and returns true as soon as the sum
                // is above zero, which lets the work go on. At the end the sum must be the line
                // count of the document, so no line is reported twice or left out between parts.
                std::size_t stepped = 0;
                const auto fromDocument = SummarizeDocument(
                    document, options, [&](std::size_t lines) { return (stepped += lines) > 0; }, 3,
                    parts);
                // The result is empty when the work was stopped, so it is checked before it is
                // dereferenced.
                ASSERT_TRUE(fromDocument);
                EXPECT_EQ(Values(*fromDocument), whole) << name << ", " << parts << " parts";
                EXPECT_EQ(stepped, document.LineCount()) << name;
            }
        }
    }
}

TEST(LogFileSummary, LastLineWithoutLineBreakAndCarriageReturns)
{
    TempFolder folder;
    folder.Write("crlf.log", "SRV1 (Server)\tTue Jan 02 10:11:12 2007\r\n\tPage 4 is bad\r\n"
                             "SRV1 (Server)\tTue Jan 02 10:11:13 2007\r\n\tPage 5 is bad");
    // These options group and ignore the database but keep the date. Pages 4 and 5 both become
    // "Page #" on the same day, hence one row with a count of 2. The last line has no line feed
    // and still counts, which makes four lines.
    const auto summary = SummarizeLogFile(folder.File("crlf.log"), {true, true, false}, 16);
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
    EXPECT_EQ(SummarizeLogFile(folder.File("none.log")).status, LogFileSummary::Status::eMissing);
    // A folder exists but cannot be read as a log.
    EXPECT_EQ(SummarizeLogFile(folder.Folder()).status, LogFileSummary::Status::eUnreadable);
}

TEST(LogDocument, LoadsLinesAndFindsThemAcrossTheSampledIndex)
{
    TempFolder folder;
    std::string text;
    // Every third line ends in "\r\n", the others in "\n"; Line must give both without their line
    // break, while Text keeps the bytes as they were.
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
    text += "last without break";
    folder.Write("log.txt", text);
    LogDocument document;
    ASSERT_EQ(document.Load(folder.File("log.txt")), LogDocument::Status::eLoaded);
    ASSERT_EQ(document.LineCount(), 301u);
    for (std::size_t i : {0u, 1u, 63u, 64u, 65u, 128u, 299u})
        EXPECT_EQ(document.Line(i), "line " + std::to_string(i));
    EXPECT_EQ(document.Line(300), "last without break");
    for (std::size_t i : {0u, 1u, 63u, 64u, 65u, 299u, 300u}) {
        EXPECT_EQ(document.LineAt(document.LineStart(i)), i);
        EXPECT_EQ(document.LineAt(document.LineStart(i + 1) - 1), i);
    }
    // The end of the text counts as the start of a line behind the last one. That makes
    // LineStart(i + 1) valid for the last line in the loop above.
    EXPECT_EQ(document.LineAt(text.size()), 301u);
    EXPECT_EQ(document.LineStart(301), text.size());
    EXPECT_EQ(document.Text(), text);
}

TEST(LogDocument, MissingUnreadableAndEmptyFiles)
{
    TempFolder folder;
    LogDocument document;
    // Gives the document a line first, so that the count of 0 after the failed Load shows that the
    // old text is gone.
    document.SetText("old");
    EXPECT_EQ(document.Load(folder.File("none.log")), LogDocument::Status::eMissing);
    EXPECT_EQ(document.LineCount(), 0u);
    EXPECT_EQ(document.Load(folder.Folder()), LogDocument::Status::eUnreadable);
    folder.Write("empty.log", "");
    EXPECT_EQ(document.Load(folder.File("empty.log")), LogDocument::Status::eLoaded);
    EXPECT_EQ(document.LineCount(), 0u);
    document.SetText("Die Logdatei /x wurde nicht gefunden");
    EXPECT_EQ(document.LineCount(), 1u);
}

TEST(DocumentSummary, SlicesGiveTheRowsOfTheWholeTextAndCanBeStopped)
{
    const std::string text = ReadWholeFile(FixturePath("firebird3.log"));
    LogDocument document;
    document.SetText(text);
    std::size_t stepped = 0;
    const auto summary = SummarizeDocument(
        document, {}, [&](std::size_t lines) { return (stepped += lines) > 0; }, 5);
    ASSERT_TRUE(summary);
    EXPECT_EQ(Values(*summary), Values(SummarizeText(text)));
    EXPECT_EQ(stepped, document.LineCount());

    // The callback returns true twice and false on its third call. The summary must then be empty
    // and the callback must not be called again, with one part as with three.
    for (std::size_t parts : {1u, 3u}) {
        std::size_t calls = 0;
        EXPECT_FALSE(SummarizeDocument(
            document, {}, [&](std::size_t) { return ++calls < 3; }, 5, parts));
        EXPECT_EQ(calls, 3u) << parts << " parts";
    }
}

TEST(LogDocument, ReadPieceByPieceGivesTheLinesOfTheWholeFile)
{
    const std::string path = FixturePath("firebird3.log");
    LogDocument whole;
    ASSERT_EQ(whole.Load(path), LogDocument::Status::eLoaded);
    LogDocument pieces;
    // Reads just the start of the file, so the document is usable but not complete.
    ASSERT_EQ(pieces.Open(path, 100), LogDocument::Status::eLoaded);
    EXPECT_FALSE(pieces.Complete());
    std::size_t shown = pieces.LineCount();
    EXPECT_LT(shown, whole.LineCount());
    // The lines shown so far must already equal the final ones, so a line the piece cuts off may
    // not be counted before its rest has been read.
    for (std::size_t line = 0; line < shown; ++line)
        EXPECT_EQ(pieces.Line(line), whole.Line(line));
    while (!pieces.Complete()) {
        ASSERT_EQ(pieces.ReadMore(7), LogDocument::Status::eLoaded);
        // Seven bytes often finish no line, so the count may stay the same, but it must not go
        // down.
        EXPECT_GE(pieces.LineCount(), shown);
        shown = pieces.LineCount();
    }
    EXPECT_EQ(pieces.Text(), whole.Text());
    // The loop asks both documents for the same line numbers, so the counts have to agree first.
    ASSERT_EQ(pieces.LineCount(), whole.LineCount());
    for (std::size_t line = 0; line < whole.LineCount(); ++line)
        EXPECT_EQ(pieces.Line(line), whole.Line(line));
}
