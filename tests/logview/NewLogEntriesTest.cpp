#include "logview/NewLogEntries.h"
#include "SummaryTestSupport.h"
#include "logview/LogSummarizer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Every entry a row of its own, so that rows show exactly which entries were read.
const SummaryOptions kEveryEntry {false, false, false};

std::string Entry(const std::string &time, const std::string &database, const std::string &text)
{
    return "srv\tWed Dec 16 " + time + " 2026\n"
           + (database.empty() ? "" : "\tDatabase: " + database + "\n") + "\t" + text + "\n\n";
}

void Append(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Calls SummarizeNewLogEntries the way the daily job does, keeping the state between calls.
class DailyReader
{
public:
    explicit DailyReader(std::string path) : m_path(std::move(path)) { }

    NewLogEntries Read()
    {
        NewLogEntries entries = SummarizeNewLogEntries(m_path, m_state, kEveryEntry);
        if (entries.summary.status == LogFileSummary::Status::eDone)
            m_state = entries.state;
        return entries;
    }
    const std::optional<LogReadState> &State() const { return m_state; }

private:
    std::string m_path;
    std::optional<LogReadState> m_state;
};

} // namespace

// Three entries, two appended, none, a rotated log, a log emptied in place (shorter than what was
// read) and one emptied and written again past the old place: each call's rows are exactly the
// rows of the entries it had not read yet.
TEST(NewLogEntries, EachCallReadsExactlyTheEntriesNotReadBefore)
{
    TempFolder folder;
    const std::string log = folder.File("firebird.log");
    const std::string first = Entry("01:00:00", "/data/a.fdb", "Page 1 is damaged")
                              + Entry("02:00:00", "", "INET/inet_error: read errno = 104")
                              + Entry("03:00:00", "/data/b.fdb", "Page 2 is damaged");
    const std::string appended = Entry("04:00:00", "/data/c.fdb", "Page 3 is damaged")
                                 + Entry("05:00:00", "", "INET/inet_error: read errno = 32");
    const std::string rotated = Entry("06:00:00", "/data/d.fdb", "Page 4 is damaged");
    const std::string emptied = Entry("07:00:00", "", "guardian starting");
    const std::string rewritten = Entry("08:00:00", "/data/e.fdb", "Page 5 is damaged")
                                  + Entry("09:00:00", "/data/e.fdb", "Page 6 is damaged")
                                  + Entry("10:00:00", "/data/e.fdb", "Page 7 is damaged")
                                  + Entry("11:00:00", "/data/e.fdb", "Page 8 is damaged")
                                  + Entry("12:00:00", "/data/e.fdb", "Page 9 is damaged");

    DailyReader reader(log);
    folder.Write("firebird.log", first);
    const NewLogEntries one = reader.Read();
    EXPECT_TRUE(one.fromStart);
    EXPECT_EQ(Values(one.summary.rows), Values(SummarizeText(first, kEveryEntry)));

    Append(log, appended);
    const NewLogEntries two = reader.Read();
    EXPECT_FALSE(two.fromStart);
    EXPECT_EQ(Values(two.summary.rows), Values(SummarizeText(appended, kEveryEntry)));

    const NewLogEntries none = reader.Read();
    EXPECT_FALSE(none.fromStart);
    EXPECT_TRUE(none.summary.rows.Empty());

    std::filesystem::rename(log, folder.File("firebird.log.1"));
    folder.Write("firebird.log", rotated);
    const NewLogEntries afterRotation = reader.Read();
    EXPECT_TRUE(afterRotation.fromStart);
    EXPECT_EQ(Values(afterRotation.summary.rows), Values(SummarizeText(rotated, kEveryEntry)));

    // The same file, emptied and written again: shorter than what was read, then longer.
    std::filesystem::resize_file(log, 0);
    Append(log, emptied);
    const NewLogEntries shorter = reader.Read();
    EXPECT_TRUE(shorter.fromStart);
    EXPECT_EQ(Values(shorter.summary.rows), Values(SummarizeText(emptied, kEveryEntry)));
    std::filesystem::resize_file(log, 0);
    Append(log, rewritten);
    const NewLogEntries longer = reader.Read();
    EXPECT_TRUE(longer.fromStart);
    EXPECT_EQ(Values(longer.summary.rows), Values(SummarizeText(rewritten, kEveryEntry)));
}

// The server's log rotated by renaming (as logrotate does it for the server): what was written
// after the last look and before the rename is read from the renamed file, once, and then the new
// log from its start. Without the renamed file beside it, the new log alone is read.
TEST(NewLogEntries, AnEntryWrittenBeforeARenameRotationIsReportedOnce)
{
    TempFolder folder;
    const std::string log = folder.File("firebird.log");
    const std::string seen = Entry("01:00:00", "/data/a.fdb", "Page 1 is damaged");
    const std::string tail = Entry("02:00:00", "/data/b.fdb", "Page 2 is damaged")
                             + "srv\tWed Dec 16 02:30:00 2026\n\tINET/inet_error: read errno = 104";
    const std::string fresh = Entry("03:00:00", "/data/c.fdb", "Page 3 is damaged");
    struct Case
    {
        const char *what;
        const char *renamedTo; // nullptr: the old log is gone
        std::string expected;
    };
    const Case cases[] = {
        {"numbered", "firebird.log.1", tail + "\n" + fresh},
        {"dated", "firebird.log-20261216", tail + "\n" + fresh},
        {"deleted", nullptr, fresh},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
            std::filesystem::remove(entry.path());
        DailyReader reader(log);
        folder.Write("firebird.log", seen);
        EXPECT_EQ(Values(reader.Read().summary.rows), Values(SummarizeText(seen, kEveryEntry)));
        Append(log, tail);
        if (c.renamedTo)
            std::filesystem::rename(log, folder.File(c.renamedTo));
        else
            std::filesystem::remove(log);
        folder.Write("firebird.log", fresh);

        const NewLogEntries rotated = reader.Read();
        ASSERT_EQ(rotated.summary.status, LogFileSummary::Status::eDone);
        EXPECT_EQ(Values(rotated.summary.rows), Values(SummarizeText(c.expected, kEveryEntry)));
        EXPECT_TRUE(reader.Read().summary.rows.Empty()) << "reported once";
        Append(log, Entry("04:00:00", "", "guardian starting"));
        EXPECT_EQ(Values(reader.Read().summary.rows),
                  Values(SummarizeText(Entry("04:00:00", "", "guardian starting"), kEveryEntry)));
    }
}

// Only complete lines are read. An entry still being written is taken with its complete lines; what
// is appended to it later is read under its header as an entry of the next call, while an entry
// that begins with the appended text needs no header carried over.
TEST(NewLogEntries, AnEntryStillBeingWrittenIsContinuedNextTime)
{
    TempFolder folder;
    const std::string log = folder.File("firebird.log");
    const std::string header = "srv\tWed Dec 16 01:00:00 2026\n";
    DailyReader reader(log);

    folder.Write("firebird.log", header + "\tDatabase: /data/a.fdb\n\tPage 1 is da");
    const NewLogEntries begun = reader.Read();
    EXPECT_EQ(Values(begun.summary.rows),
              Values(SummarizeText(header + "\tDatabase: /data/a.fdb\n", kEveryEntry)));
    EXPECT_EQ(begun.summary.rows[0].Type(), EntryType::eDatabase);

    Append(log, "maged\n\tin table ORDERS\n");
    const NewLogEntries continued = reader.Read();
    EXPECT_EQ(
        Values(continued.summary.rows),
        Values(SummarizeText(header + "\tPage 1 is damaged\n\tin table ORDERS\n", kEveryEntry)));

    Append(log, "\n" + Entry("02:00:00", "", "INET/inet_error: read errno = 104"));
    const NewLogEntries next = reader.Read();
    EXPECT_EQ(Values(next.summary.rows),
              Values(SummarizeText(Entry("02:00:00", "", "INET/inet_error: read errno = 104"),
                                   kEveryEntry)));
    EXPECT_TRUE(reader.Read().summary.rows.Empty());
}

// Logs of older servers ("host (Server)" headers, here with carriage returns) are continued the
// same way.
TEST(NewLogEntries, OlderHeadersAndCarriageReturnsAreContinuedToo)
{
    std::string crlfLog;
    for (char c : kExampleLog)
        crlfLog += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::size_t client = crlfLog.find("SRV1 (Client)");
    const std::size_t afterHeader = crlfLog.find('\n', client) + 1;

    TempFolder folder;
    const std::string log = folder.File("interbase.log");
    DailyReader reader(log);
    folder.Write("interbase.log", crlfLog.substr(0, afterHeader));
    EXPECT_EQ(Values(reader.Read().summary.rows),
              Values(SummarizeText(crlfLog.substr(0, afterHeader), kEveryEntry)));

    Append(log, crlfLog.substr(afterHeader));
    EXPECT_EQ(Values(reader.Read().summary.rows),
              Values(SummarizeText(crlfLog.substr(client), kEveryEntry)));
}

// A log that cannot be read leaves nothing to keep; the next readable call goes on from the old
// state.
TEST(NewLogEntries, AnUnreadableLogIsReportedAndTheOldStateStillHolds)
{
    TempFolder folder;
    const std::string log = folder.File("firebird.log");
    DailyReader reader(log);
    folder.Write("firebird.log", Entry("01:00:00", "/data/a.fdb", "Page 1 is damaged"));
    reader.Read();
    const LogReadState before = *reader.State();

    std::filesystem::rename(log, folder.File("kept.log"));
    std::filesystem::create_directory(log);
    EXPECT_EQ(reader.Read().summary.status, LogFileSummary::Status::eUnreadable);
    std::filesystem::remove(log);
    EXPECT_EQ(reader.Read().summary.status, LogFileSummary::Status::eMissing);
    EXPECT_EQ(FormatLogReadState(*reader.State()), FormatLogReadState(before));

    std::filesystem::rename(folder.File("kept.log"), log);
    Append(log, Entry("02:00:00", "", "INET/inet_error: read errno = 104"));
    EXPECT_EQ(Values(reader.Read().summary.rows),
              Values(SummarizeText(Entry("02:00:00", "", "INET/inet_error: read errno = 104"),
                                   kEveryEntry)));
}

TEST(NewLogEntries, StateFileTextRoundTripsAndDamagedTextsAreRefused)
{
    const LogReadState state {
        "/var/log/firebird/fire=bird.log", {2049, 1234567}, 4096, 4000, 18446744073709551615ull};
    const auto parsed = ParseLogReadState(FormatLogReadState(state));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(FormatLogReadState(*parsed), FormatLogReadState(state));

    const std::string good = FormatLogReadState(state);
    for (const std::string &damaged :
         {std::string(), good.substr(0, good.size() / 2), std::string("Datei=/x\nGelesen=abc\n"),
          good + "kein Gleichheitszeichen\n",
          good.substr(0, good.find("Gelesen")) + "Gelesen=-1\n"}) {
        EXPECT_FALSE(ParseLogReadState(damaged)) << damaged;
    }
}
