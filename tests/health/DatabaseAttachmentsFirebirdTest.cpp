/*
 * Tests listing, ending and cancelling against the local Firebird server, with a real isql session
 * as the other side. Each test gets a fresh database, and where a session is needed it is opened
 * first, so that it is the one user attachment a reading should find. The id or statement id from
 * that reading then goes into EndAttachment or CancelStatement, and a further reading shows what
 * is left. Some tests keep a DatabaseAttachments object open, others use the free functions that
 * take the login and the path.
 */
#include "health/AttachmentColumns.h"
#include "health/DatabaseAttachments.h"
#include "health/HealthReader.h"
#include "server/FirebirdLibrary.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

namespace {

// Used with regex_match, so the whole text must be date and time to the second, with no fraction
// or time zone behind it.
const std::regex kServerTime(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");

class DatabaseAttachmentsFirebirdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a stopped server shows up
        // as this one message.
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
        firebird_test::GiveToServer(m_folder.Path().string());
        m_path = firebird_test::CreateDatabase(m_folder.File("verbindungen.fdb"), 3);
    }

    std::vector<AttachmentInfo> Read()
    {
        // The checks here are not fatal: after a failed reading the rows are still returned, and
        // the callers stop at their own assertion on the missing attachment.
        const AttachmentsReading reading = ReadAttachments(m_library, "SYSDBA", m_password, m_path);
        EXPECT_EQ(reading.error, "");
        EXPECT_EQ(reading.served, "localhost:" + m_path);
        return reading.attachments;
    }

    // The one user attachment of the reading (the isql session's); fails when there is not
    // exactly one.
    std::optional<AttachmentInfo> OnlyUserAttachment(const std::vector<AttachmentInfo> &rows)
    {
        std::optional<AttachmentInfo> found;
        for (const AttachmentInfo &row : rows) {
            if (row.system)
                continue;
            // With several user attachments the last one is returned, but the test has already
            // failed by then.
            EXPECT_FALSE(found) << "a second user attachment: " << row.id;
            found = row;
        }
        EXPECT_TRUE(found) << "no user attachment";
        return found;
    }

    static bool Listed(const std::vector<AttachmentInfo> &rows, std::int64_t id)
    {
        return std::any_of(rows.begin(), rows.end(),
                           [id](const AttachmentInfo &row) { return row.id == id; });
    }

    TempFolder m_folder;
    std::string m_path;
    std::string m_password = firebird_test::SysdbaPassword();
    FirebirdLibrary m_library;
};

} // namespace

TEST_F(DatabaseAttachmentsFirebirdTest, RowsNameTheIsqlAttachmentWithItsTransactionButNotTheOwn)
{
    firebird_test::IsqlSession isql("localhost:" + m_path);
    ASSERT_TRUE(isql.Answered()) << isql.Output();

    DatabaseAttachments attachments(m_library, "SYSDBA", m_password);
    attachments.Open(m_path);
    // The object is attached while it reads, so its own id would be among the rows if the reading
    // did not leave it out.
    const std::int64_t own = attachments.OwnAttachmentId();
    const std::vector<AttachmentInfo> rows = attachments.Read();
    EXPECT_FALSE(Listed(rows, own));

    const std::optional<AttachmentInfo> session = OnlyUserAttachment(rows);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->database, m_path);
    EXPECT_EQ(session->user, "SYSDBA");
    // Only the start is compared, since the client's port after the slash differs from run to run.
    EXPECT_EQ(session->remoteAddress.rfind("127.0.0.1/", 0), 0u) << session->remoteAddress;
    // The process the server names is the running isql itself.
    ASSERT_TRUE(session->remotePid);
    EXPECT_EQ(
        std::filesystem::read_symlink("/proc/" + std::to_string(*session->remotePid) + "/exe"),
        std::filesystem::path(session->remoteProcess));
    EXPECT_EQ(std::filesystem::path(session->remoteProcess).filename(), "isql-fb");
    EXPECT_TRUE(std::regex_match(session->since, kServerTime)) << session->since;
    // The session holds a transaction open but runs nothing at the moment, so it counts as idle
    // and names no statement.
    EXPECT_FALSE(session->active);
    EXPECT_FALSE(session->statementId);
    EXPECT_EQ(session->statement, "");

    // Its open snapshot is the transaction the health figures name as the oldest active one.
    HealthReader reader(m_library, "SYSDBA", m_password);
    // This compares two independent readings. It relies on the isql snapshot being the oldest
    // transaction still active in a database created just for this test.
    const DatabaseHealth health = reader.Read(m_path);
    ASSERT_TRUE(health.figures) << health.error;
    ASSERT_TRUE(session->oldestTransaction);
    EXPECT_EQ(static_cast<std::uint64_t>(*session->oldestTransaction),
              health.figures->oldestActive);
    EXPECT_EQ(session->isolation, "snapshot");
    EXPECT_TRUE(std::regex_match(session->transactionSince, kServerTime))
        << session->transactionSince;

    // The server's own attachments are listed as such, without a transaction or a process.
    const auto system = std::find_if(rows.begin(), rows.end(),
                                     [](const AttachmentInfo &row) { return row.system; });
    // The iterator is dereferenced below, so an empty result has to stop the test here.
    ASSERT_NE(system, rows.end()) << "the server lists no attachment of its own";
    EXPECT_EQ(system->remoteProcess, "");
}

TEST_F(DatabaseAttachmentsFirebirdTest, EndingTheIsqlAttachmentMakesItGone)
{
    firebird_test::IsqlSession isql("localhost:" + m_path);
    ASSERT_TRUE(isql.Answered()) << isql.Output();
    const std::optional<AttachmentInfo> session = OnlyUserAttachment(Read());
    ASSERT_TRUE(session);

    const AttachmentEnding ending
        = EndAttachment(m_library, "SYSDBA", m_password, m_path, session->id);
    EXPECT_TRUE(ending.ended) << ending.conclusion;
    // Between these two parts stand the start time and a duration in seconds that no test can
    // foretell, so the conclusion is compared only at its beginning and its end.
    const std::string begin = "Die Verbindung " + std::to_string(session->id) + " (SYSDBA, "
                              + session->remoteAddress + ", " + session->remoteProcess + ", seit ";
    const std::string end = " Sek.) zu " + m_path + " wurde beendet.";
    EXPECT_EQ(ending.conclusion.rfind(begin, 0), 0u) << ending.conclusion;
    // Without this check a conclusion shorter than the expected end would make the unsigned
    // subtraction below wrap around, and substr would throw.
    ASSERT_GE(ending.conclusion.size(), end.size());
    EXPECT_EQ(ending.conclusion.substr(ending.conclusion.size() - end.size()), end);
    EXPECT_FALSE(Listed(Read(), session->id));

    // isql learns it at its next statement.
    isql.Send("select count(*) from ITEMS;\n");
    // The session is ended before its output is searched, so that the answer to the last statement
    // is in it.
    isql.End();
    EXPECT_NE(isql.Output().find("shutdown"), std::string::npos) << isql.Output();
}

TEST_F(DatabaseAttachmentsFirebirdTest, TheOwnTheServersAndAnUnknownAttachmentAreRefusedAndStay)
{
    // One object stays open through all refusals, so that its own id remains valid and can be
    // compared again at the end.
    DatabaseAttachments attachments(m_library, "SYSDBA", m_password);
    attachments.Open(m_path);
    const std::int64_t own = attachments.OwnAttachmentId();
    const std::vector<AttachmentInfo> rows = attachments.Read();
    const auto system = std::find_if(rows.begin(), rows.end(),
                                     [](const AttachmentInfo &row) { return row.system; });
    ASSERT_NE(system, rows.end()) << "the server lists no attachment of its own";
    // Firebird hands out attachment ids in rising order, so an id 1000 above the newest one in
    // this fresh database belongs to nobody. It serves below as an unknown statement id as well.
    std::int64_t unknown = own + 1000;

    struct Case
    {
        std::int64_t id;
        std::string conclusion;
    };
    const std::vector<Case> cases = {
        {own, "Die Verbindung " + std::to_string(own)
                  + " ist die eigene Verbindung dieses Programms zu " + m_path
                  + "; sie wird nicht beendet."},
        {system->id, "Die Verbindung " + std::to_string(system->id) + " zu " + m_path
                         + " gehört dem Server selbst (" + system->user
                         + "); sie wird nicht beendet."},
        {unknown, "Eine Verbindung " + std::to_string(unknown) + " gibt es zu " + m_path
                      + " nicht; nichts wurde beendet."},
    };
    for (const Case &c : cases) {
        const AttachmentEnding ending = attachments.EndAttachment(c.id);
        EXPECT_FALSE(ending.ended) << c.id;
        EXPECT_EQ(ending.conclusion, c.conclusion);
    }
    // A refusal must have no effect: the own attachment still has the same id, and the server's is
    // still listed.
    EXPECT_EQ(attachments.OwnAttachmentId(), own);
    EXPECT_TRUE(Listed(attachments.Read(), system->id));

    const AttachmentEnding statement = attachments.CancelStatement(unknown);
    EXPECT_FALSE(statement.ended);
    EXPECT_EQ(statement.conclusion, "Eine Anweisung " + std::to_string(unknown) + " gibt es in "
                                        + m_path + " nicht; nichts wurde abgebrochen.");
}

TEST_F(DatabaseAttachmentsFirebirdTest, CancellingTheRunningStatementEndsItAndKeepsTheAttachment)
{
    firebird_test::IsqlSession isql("localhost:" + m_path);
    ASSERT_TRUE(isql.Answered()) << isql.Output();
    // Some hundred million rows: it runs for minutes unless it is cancelled.
    isql.Send("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d;\n");

    std::optional<AttachmentInfo> running;
    // Waits until the server lists the statement, for at least 10 seconds in 100 steps of 100 ms.
    // The optional is tested before its statementId, as it is empty on the first pass and whenever
    // a reading finds no user attachment.
    for (int attempt = 0; attempt < 100 && !(running && running->statementId); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        running = OnlyUserAttachment(Read());
    }
    ASSERT_TRUE(running && running->statementId) << "the long statement never ran";
    EXPECT_TRUE(running->active);
    // The semicolon is isql's terminator and is not sent to the server, so it is missing here.
    EXPECT_EQ(running->statement,
              "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
    EXPECT_TRUE(std::regex_match(running->statementSince, kServerTime)) << running->statementSince;

    const AttachmentEnding ending
        = CancelStatement(m_library, "SYSDBA", m_password, m_path, *running->statementId);
    EXPECT_TRUE(ending.ended) << ending.conclusion;
    EXPECT_EQ(ending.conclusion.rfind("Die Anweisung " + std::to_string(*running->statementId)
                                          + " der Verbindung " + std::to_string(running->id)
                                          + " (SYSDBA, ",
                                      0),
              0u)
        << ending.conclusion;
    EXPECT_NE(ending.conclusion.find(" in " + m_path
                                     + " wurde abgebrochen; die Verbindung bleibt bestehen."),
              std::string::npos)
        << ending.conclusion;

    // The same id as before proves that the session itself survived and did not merely connect
    // again.
    const std::optional<AttachmentInfo> after = OnlyUserAttachment(Read());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->id, running->id);
    EXPECT_FALSE(after->active);
    EXPECT_FALSE(after->statementId);

    // A second cancel finds nothing running.
    const AttachmentEnding again
        = CancelStatement(m_library, "SYSDBA", m_password, m_path, *running->statementId);
    // Here ended is true although nothing was cancelled: the statement is not running, which is
    // what was asked for. An id that does not exist gives false, as the refusal test shows.
    EXPECT_TRUE(again.ended) << again.conclusion;
    EXPECT_NE(again.conclusion.find("läuft nicht; es war nichts abzubrechen."), std::string::npos)
        << again.conclusion;

    // The session goes on working.
    isql.Send("select 'weiter' from rdb$database;\n");
    // One output must hold both the cancellation of the long statement and the result of the one
    // sent after it.
    isql.End();
    EXPECT_NE(isql.Output().find("cancelled"), std::string::npos) << isql.Output();
    EXPECT_NE(isql.Output().find("weiter"), std::string::npos) << isql.Output();
}
