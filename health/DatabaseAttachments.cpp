/*
 * Lists who else is attached to a database through Firebird's monitoring tables, and ends an
 * attachment or cancels a statement by deleting its row there. Open comes first, since the other
 * methods of DatabaseAttachments use the connection it attaches. Read takes the attachments and
 * then adds to them the first matching transaction and statement, so the sort order of the queries
 * decides what is shown. The two ending methods look the target up, may refuse it, delete in a
 * transaction of its own and then poll for the effect. The free functions wrap one such object for
 * a single call.
 */
#include "health/DatabaseAttachments.h"

#include "health/OpenOnRoute.h"

#include <chrono>
#include <map>
#include <thread>
#include <utility>

namespace {

// The columns of an attachment, in the order attachmentOf reads them. The texts come as the
// server keeps them (UTF-8), whatever the connection's character set: a process or statement
// that this set cannot hold never fails the reading. The first column tells the own attachment.
const char *const kAttachmentColumns
    = "select iif(a.mon$attachment_id = current_connection, 1, 0), a.mon$attachment_id, "
      "cast(a.mon$user as varchar(252) character set octets), "
      "cast(a.mon$role as varchar(252) character set octets), "
      "cast(a.mon$remote_address as varchar(1020) character set octets), "
      "cast(a.mon$remote_process as varchar(1020) character set octets), "
      "a.mon$remote_pid, substring(cast(a.mon$timestamp as varchar(24)) from 1 for 19), "
      "datediff(second from a.mon$timestamp to current_timestamp), a.mon$state, "
      "a.mon$system_flag "
      "from mon$attachments a ";

// Per attachment first the transactions that hold the garbage collection back, oldest first;
// read-only read-committed ones count as committed from their start.
const char *const kTransactionsQuery
    = "select t.mon$attachment_id, t.mon$transaction_id, "
      "substring(cast(t.mon$timestamp as varchar(24)) from 1 for 19), t.mon$isolation_mode, "
      "iif(t.mon$read_only = 1 and t.mon$isolation_mode in (2, 3), 1, 0) "
      "from mon$transactions t where t.mon$attachment_id <> current_connection "
      "order by 5, 2";

// The running statements: active ones before those stalled between fetches, oldest first.
const char *const kStatementsQuery
    = "select s.mon$attachment_id, s.mon$statement_id, "
      "substring(cast(s.mon$timestamp as varchar(24)) from 1 for 19), "
      "cast(substring(s.mon$sql_text from 1 for 1000) as varchar(4000) character set octets) "
      "from mon$statements s where s.mon$attachment_id <> current_connection and s.mon$state <> 0 "
      "order by iif(s.mon$state = 1, 0, 1), s.mon$timestamp, s.mon$statement_id";

// Gives nothing for an absent value, for text that does not begin with a number and for a number
// beyond 64 bits. stoll stops at the first character that does not fit, so "12 " still gives 12.
std::optional<std::int64_t> numberOf(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    try {
        return std::stoll(*text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// For columns where an absent value may count as 0; a flag then reads as not set.
std::int64_t wholeNumber(const std::optional<std::string> &text)
{
    return numberOf(text).value_or(0);
}

// Drops trailing blanks but keeps leading ones, so "SYSDBA  " becomes "SYSDBA". An absent value
// becomes empty text.
std::string textOf(const std::optional<std::string> &text)
{
    std::string value = text.value_or(std::string());
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

// Carries the flag for the own attachment beside the info, which has no field for it.
// EndAttachment and CancelStatement need it to refuse; Read leaves the own attachment out in its
// query and takes just the info.
struct AttachmentRow
{
    bool own = false;
    AttachmentInfo info;
};

// Reads by position: the indexes 0 to 10 must follow the select list of kAttachmentColumns, and a
// column inserted there shifts those behind it. The transaction and statement fields stay empty
// here; Read fills them.
AttachmentRow attachmentOf(const FirebirdConnection::Row &row, const std::string &database)
{
    AttachmentRow result;
    result.own = wholeNumber(row.at(0)) == 1;
    AttachmentInfo &info = result.info;
    info.database = database;
    info.id = wholeNumber(row.at(1));
    info.user = textOf(row.at(2));
    info.role = textOf(row.at(3));
    info.remoteAddress = textOf(row.at(4));
    info.remoteProcess = textOf(row.at(5));
    // Stays empty where the server gives no process id, so that 0 is not taken for one.
    info.remotePid = numberOf(row.at(6));
    info.since = textOf(row.at(7));
    info.ageSeconds = wholeNumber(row.at(8));
    info.active = wholeNumber(row.at(9)) == 1;
    info.system = wholeNumber(row.at(10)) == 1;
    return result;
}

// The attachment with this id as the server lists it now, in a transaction of its own.
std::optional<AttachmentRow> findAttachment(FirebirdConnection &connection,
                                            const std::string &database, std::int64_t id)
{
    // Stays empty when the query yields no row, which the callers report as an id that does not
    // exist.
    std::optional<AttachmentRow> found;
    connection.StartReadOnlyTransaction();
    connection.ForEachRow(
        std::string(kAttachmentColumns) + "where a.mon$attachment_id = ?", {id},
        [&](const FirebirdConnection::Row &row) { found = attachmentOf(row, database); });
    connection.Commit();
    return found;
}

// Asks the server in fresh transactions (each sees the monitoring tables anew) until `gone` says
// so or `wait` milliseconds have passed.
bool readBackGone(FirebirdConnection &connection, const std::string &sql, std::int64_t id, int wait,
                  const std::function<bool(const FirebirdConnection::Row *)> &gone)
{
    // On the steady clock, so that setting the system's clock does not change the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    // The query comes before the deadline test, so the server is asked at least once even with a
    // wait of 0. The last query may start about 100 milliseconds after the deadline, and its own
    // duration comes on top.
    while (true) {
        std::optional<FirebirdConnection::Row> found;
        connection.StartReadOnlyTransaction();
        connection.ForEachRow(sql, {id},
                              [&found](const FirebirdConnection::Row &row) { found = row; });
        // Committed before the next round: the monitoring tables keep one picture for a whole
        // transaction, so asking again in the same one would show the old row until the time ran
        // out.
        connection.Commit();
        // A null pointer tells the predicate that the row is no longer there.
        if (gone(found ? &*found : nullptr))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Brings its own leading blank and brackets, so that a conclusion can append it directly and shows
// no empty brackets when nothing is known of the owner.
std::string withOwner(const AttachmentInfo &attachment)
{
    const std::string owner = AttachmentOwnerText(attachment);
    return owner.empty() ? std::string() : " (" + owner + ")";
}

// An empty error in AttachmentsReading means that the reading worked, so an exception without a
// text gets a general sentence instead.
std::string errorText(const std::exception &error)
{
    const std::string text = error.what();
    return text.empty() ? "Die Datenbank konnte nicht gelesen werden" : text;
}

} // namespace

// The connection is built from the members because the parameters have been moved from by then.
// This relies on m_user and m_password being declared before m_connection, as members are
// initialised in the order of their declaration.
DatabaseAttachments::DatabaseAttachments(FirebirdLibrary &library, std::string user,
                                         std::string password)
    : m_user(std::move(user)),
      m_password(std::move(password)),
      m_connection(library, m_user, m_password)
{
}

// Keeps the name as given for the rows and the conclusions, apart from the name the route yields,
// which goes into m_served.
void DatabaseAttachments::Open(const std::string &database)
{
    m_database = database;
    m_served = OpenOnRoute(m_connection, m_user, m_password, database);
}

// rdb$database holds a single row, so the query gives the id once.
std::int64_t DatabaseAttachments::OwnAttachmentId()
{
    std::int64_t id = 0;
    m_connection.StartReadOnlyTransaction();
    m_connection.ForEachRow(
        "select current_connection from rdb$database",
        [&id](const FirebirdConnection::Row &row) { id = wholeNumber(row.at(0)); });
    m_connection.Commit();
    return id;
}

std::vector<AttachmentInfo> DatabaseAttachments::Read()
{
    std::vector<AttachmentInfo> attachments;
    // From an attachment's id to its index in the vector: ids 5 and 9 give the indexes 0 and 1.
    // Indexes stay right when push_back moves the elements; pointers would not.
    std::map<std::int64_t, std::size_t> positions;
    // One transaction: the three tables are one picture of the same moment.
    m_connection.StartReadOnlyTransaction();
    m_connection.ForEachRow(
        std::string(kAttachmentColumns)
            + "where a.mon$attachment_id <> current_connection order by a.mon$attachment_id",
        [&](const FirebirdConnection::Row &row) {
            // Taken before the push_back, when the size is still the index that the new element
            // will get.
            positions[wholeNumber(row.at(1))] = attachments.size();
            attachments.push_back(attachmentOf(row, m_database).info);
        });
    m_connection.ForEachRow(kTransactionsQuery, [&](const FirebirdConnection::Row &row) {
        const auto position = positions.find(wholeNumber(row.at(0)));
        // A transaction whose attachment is not in the list has nothing to be added to.
        if (position == positions.end())
            return;
        AttachmentInfo &attachment = attachments[position->second];
        // The first row of an attachment wins, which is why the query's order matters. With
        // transaction 40 read-only read committed and 52 a snapshot, 52 is sorted first and 40 is
        // passed over, although it is older.
        if (attachment.oldestTransaction)
            return;
        attachment.oldestTransaction = wholeNumber(row.at(1));
        attachment.transactionSince = textOf(row.at(2));
        attachment.isolation = IsolationText(wholeNumber(row.at(3)));
    });
    m_connection.ForEachRow(kStatementsQuery, [&](const FirebirdConnection::Row &row) {
        const auto position = positions.find(wholeNumber(row.at(0)));
        if (position == positions.end())
            return;
        AttachmentInfo &attachment = attachments[position->second];
        // The first row wins here too: an active statement is kept over a stalled one, even when
        // the stalled one is older.
        if (attachment.statementId)
            return;
        attachment.statementId = wholeNumber(row.at(1));
        attachment.statementSince = textOf(row.at(2));
        // The limit matches the 1000 characters the query cuts at; the default of 200 would
        // shorten the text further.
        attachment.statement = StatementLine(textOf(row.at(3)), 1000);
    });
    m_connection.Commit();
    return attachments;
}

// The attachment is looked up before the delete, both for the refusals and because its owner can
// no longer be read once it is gone.
AttachmentEnding DatabaseAttachments::EndAttachment(std::int64_t id, int wait)
{
    const std::string name = "Die Verbindung " + std::to_string(id);
    try {
        const std::optional<AttachmentRow> found = findAttachment(m_connection, m_database, id);
        if (!found)
            return {false, "Eine Verbindung " + std::to_string(id) + " gibt es zu " + m_database
                               + " nicht; nichts wurde beendet."};
        if (found->own)
            return {false, name + " ist die eigene Verbindung dieses Programms zu " + m_database
                               + "; sie wird nicht beendet."};
        if (found->info.system)
            return {false, name + " zu " + m_database + " gehört dem Server selbst ("
                               + found->info.user + "); sie wird nicht beendet."};
        m_connection.StartTransaction();
        m_connection.Execute("delete from mon$attachments where mon$attachment_id = ?", {id});
        m_connection.Commit();
        const std::string which = name + withOwner(found->info) + " zu " + m_database;
        // The delete coming back without an error does not count as the end; the missing row does.
        if (readBackGone(m_connection,
                         "select a.mon$attachment_id from mon$attachments a "
                         "where a.mon$attachment_id = ?",
                         id, wait, [](const FirebirdConnection::Row *row) { return !row; }))
            return {true, which + " wurde beendet."};
        // Not ended as far as this call could see, though the request stands and the attachment
        // may still go after the return.
        return {false, which
                           + " wird noch beendet: der Server hat sie zum Beenden vorgemerkt, sie "
                             "ist aber noch angemeldet."};
    } catch (const std::exception &error) {
        // The error may have come in the middle of a transaction, which must not stay open for the
        // next call on this connection.
        m_connection.Rollback();
        return {false,
                name + " zu " + m_database + " konnte nicht beendet werden: " + errorText(error)};
    }
}

// Needs two look-ups: the statement's row gives just the id of its attachment, while the refusals
// and the owner's text come from the attachment's own row.
AttachmentEnding DatabaseAttachments::CancelStatement(std::int64_t id, int wait)
{
    const std::string name = "Die Anweisung " + std::to_string(id);
    try {
        std::optional<std::int64_t> attachmentId;
        bool running = false;
        m_connection.StartReadOnlyTransaction();
        m_connection.ForEachRow("select s.mon$attachment_id, s.mon$state from mon$statements s "
                                "where s.mon$statement_id = ?",
                                {id}, [&](const FirebirdConnection::Row &row) {
                                    attachmentId = wholeNumber(row.at(0));
                                    // State 0 is idle. Other states count as running, so a
                                    // statement stalled between fetches can be cancelled as well.
                                    running = wholeNumber(row.at(1)) != 0;
                                });
        m_connection.Commit();
        // Empty without a statement, and also when its attachment went away between the two
        // transactions; both lead to the answer that there is no such statement.
        const std::optional<AttachmentRow> found
            = attachmentId ? findAttachment(m_connection, m_database, *attachmentId) : std::nullopt;
        if (!found)
            return {false, "Eine Anweisung " + std::to_string(id) + " gibt es in " + m_database
                               + " nicht; nichts wurde abgebrochen."};
        if (found->own)
            return {false, name + " gehört zur eigenen Verbindung dieses Programms zu " + m_database
                               + "; sie wird nicht abgebrochen."};
        if (found->info.system)
            return {false, name + " in " + m_database + " gehört dem Server selbst ("
                               + found->info.user + "); sie wird nicht abgebrochen."};
        const std::string which = name + " der Verbindung " + std::to_string(found->info.id)
                                  + withOwner(found->info) + " in " + m_database;
        // Counts as success without a delete, as the wanted state is already there. It stands
        // after the refusals, so an idle statement of the own attachment is still refused.
        if (!running)
            return {true, which + " läuft nicht; es war nichts abzubrechen."};
        m_connection.StartTransaction();
        m_connection.Execute("delete from mon$statements where mon$statement_id = ?", {id});
        m_connection.Commit();
        if (readBackGone(m_connection,
                         "select s.mon$state from mon$statements s where s.mon$statement_id = ?",
                         id, wait, [](const FirebirdConnection::Row *row) {
                             // A cancelled statement may stay prepared on its attachment, so a row
                             // back in state 0 is as good as a missing one.
                             return !row || wholeNumber(row->at(0)) == 0;
                         }))
            return {true, which + " wurde abgebrochen; die Verbindung bleibt bestehen."};
        return {false, which + " wird noch abgebrochen: sie läuft noch."};
    } catch (const std::exception &error) {
        m_connection.Rollback();
        return {false, name + " in " + m_database
                           + " konnte nicht abgebrochen werden: " + errorText(error)};
    }
}

AttachmentsReading ReadAttachments(FirebirdLibrary &library, const std::string &user,
                                   const std::string &password, const std::string &database)
{
    AttachmentsReading reading;
    reading.database = database;
    try {
        DatabaseAttachments attachments(library, user, password);
        attachments.Open(database);
        // Set before Read, so the name is kept when the opening worked and the reading then
        // failed. An empty list without an error means that nobody else was listed.
        reading.served = attachments.Served();
        reading.attachments = attachments.Read();
    } catch (const std::exception &error) {
        reading.attachments.clear();
        reading.error = errorText(error);
    }
    return reading;
}

namespace {

// Opens the database with an object that lives for this one call and hands it to the step. The
// failure text is the start of a sentence and must end in a blank, as the server's message follows
// it directly.
template<typename Step>
AttachmentEnding onDatabase(FirebirdLibrary &library, const std::string &user,
                            const std::string &password, const std::string &database,
                            const std::string &failure, Step step)
{
    DatabaseAttachments attachments(library, user, password);
    try {
        attachments.Open(database);
    } catch (const std::exception &error) {
        return {false, failure + errorText(error)};
    }
    // Outside the try because the steps passed below put a server's error into their own
    // conclusion; the failure text is meant for Open.
    return step(attachments);
}

} // namespace

// Takes the method's default wait, so the caller can be held for five seconds and more while the
// server still lists the attachment.
AttachmentEnding EndAttachment(FirebirdLibrary &library, const std::string &user,
                               const std::string &password, const std::string &database,
                               std::int64_t id)
{
    return onDatabase(
        library, user, password, database,
        "Die Verbindung " + std::to_string(id) + " zu " + database
            + " konnte nicht beendet werden: ",
        [id](DatabaseAttachments &attachments) { return attachments.EndAttachment(id); });
}

// Holds the caller like EndAttachment while the statement goes on running.
AttachmentEnding CancelStatement(FirebirdLibrary &library, const std::string &user,
                                 const std::string &password, const std::string &database,
                                 std::int64_t id)
{
    return onDatabase(
        library, user, password, database,
        "Die Anweisung " + std::to_string(id) + " in " + database
            + " konnte nicht abgebrochen werden: ",
        [id](DatabaseAttachments &attachments) { return attachments.CancelStatement(id); });
}
