/*
 * Reads one database's figures over a connection of its own and gives an error text in the result
 * when opening or reading fails. It opens the connection, decodes the database information item by
 * item, then runs one query on the monitoring tables in a read-only transaction. Both parts fill
 * the same DatabaseFigures, which reaches the result only at the end. The verdict is not formed
 * here.
 */
#include "health/HealthReader.h"

#include "health/OpenOnRoute.h"
#include "server/FirebirdConnection.h"

#include <utility>

namespace {

// The request and applyItem belong together: an item asked for here without a case there would be
// decoded and dropped. isc_info_end closes the list.
const std::vector<unsigned char> &infoItems()
{
    static const std::vector<unsigned char> items = {
        isc_info_page_size,     isc_info_ods_version,      isc_info_ods_minor_version,
        isc_info_allocation,    isc_info_next_transaction, isc_info_oldest_transaction,
        isc_info_oldest_active, isc_info_oldest_snapshot,  isc_info_sweep_interval,
        isc_info_forced_writes, isc_info_db_read_only,     isc_info_end,
    };
    return items;
}

// A number of the reply: little-endian, as long as its item says.
std::uint64_t replyNumber(const unsigned char *data, size_t length)
{
    std::uint64_t value = 0;
    // Byte i is shifted by 8 * i bits: 00 20 00 00 gives 0x20 << 8, which is 8192. Bytes after the
    // eighth are left out, since shifting a 64-bit value by 64 or more is undefined.
    for (size_t i = 0; i < length && i < 8; ++i)
        value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    return value;
}

void applyItem(DatabaseFigures &figures, unsigned char item, std::uint64_t value)
{
    switch (item) {
    case isc_info_page_size:
        figures.pageSize = static_cast<int>(value);
        break;
    case isc_info_ods_version:
        figures.odsMajor = static_cast<int>(value);
        break;
    case isc_info_ods_minor_version:
        figures.odsMinor = static_cast<int>(value);
        break;
    case isc_info_allocation:
        figures.pages = value;
        break;
    case isc_info_next_transaction:
        figures.nextTransaction = value;
        break;
    case isc_info_oldest_transaction:
        figures.oldestTransaction = value;
        break;
    case isc_info_oldest_active:
        figures.oldestActive = value;
        break;
    case isc_info_oldest_snapshot:
        figures.oldestSnapshot = value;
        break;
    case isc_info_sweep_interval:
        figures.sweepInterval = value;
        break;
    case isc_info_forced_writes:
        figures.forcedWrites = value != 0;
        break;
    case isc_info_db_read_only:
        figures.readOnly = value != 0;
        break;
    default:
        break;
    }
}

// The reply is a run of entries: one item byte, two length bytes with the low one first, then the
// value. A page size sent in four bytes takes seven in all, so position moves by 3 + 4.
void readInfoItems(FirebirdConnection &connection, DatabaseFigures &figures)
{
    const std::vector<unsigned char> reply = connection.DatabaseInfo(infoItems());
    size_t position = 0;
    while (position < reply.size() && reply[position] != isc_info_end) {
        const unsigned char item = reply[position];
        // Comes before the length is read, because the two markers stand for a cut or refused
        // answer and fewer than three bytes may be left. Throwing keeps figures with gaps from
        // passing as read.
        if (item == isc_info_truncated || item == isc_info_error || position + 3 > reply.size())
            throw FirebirdError("Die Datenbankinformationen konnten nicht gelesen werden");
        const size_t length = reply[position + 1] | (reply[position + 2] << 8);
        if (position + 3 + length > reply.size())
            throw FirebirdError("Die Datenbankinformationen konnten nicht gelesen werden");
        applyItem(figures, item, replyNumber(reply.data() + position + 3, length));
        position += 3 + length;
    }
}

// Null, text that is no number and numbers beyond 64 bits count as 0, so one odd column does not
// fail the whole reading.
std::int64_t wholeNumber(const std::optional<std::string> &text)
{
    if (!text)
        return 0;
    try {
        return std::stoll(*text);
    } catch (const std::exception &) {
        return 0;
    }
}

// Removes trailing blanks, the padding of fixed-length CHAR columns; null becomes an empty text.
std::string textOf(const std::optional<std::string> &text)
{
    std::string value = text.value_or(std::string());
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

// All the monitoring tables give in one statement, one round trip: the database's shutdown mode
// and nbackup state, the other user attachments, and the oldest transaction that holds the OAT
// back. Every transaction the monitoring tables list is active (running a statement or idle);
// read-only read-committed ones count as committed from their start and hold nothing back, nor
// does this reading's own.
const char *const kMonitoringQuery
    = "select d.mon$shutdown_mode, d.mon$backup_state, "
      "(select count(*) from mon$attachments a where a.mon$system_flag = 0 "
      "and a.mon$attachment_id <> current_connection), "
      "o.tid, o.usr, o.address, o.process, o.started, o.age "
      "from mon$database d left join ("
      "select first 1 t.mon$transaction_id tid, a.mon$user usr, a.mon$remote_address address, "
      "a.mon$remote_process process, "
      "substring(cast(t.mon$timestamp as varchar(24)) from 1 for 19) started, "
      "datediff(second from t.mon$timestamp to current_timestamp) age "
      "from mon$transactions t join mon$attachments a on a.mon$attachment_id = t.mon$attachment_id "
      "where t.mon$transaction_id <> current_transaction "
      "and not (t.mon$read_only = 1 and t.mon$isolation_mode in (2, 3)) "
      "order by t.mon$transaction_id) o on 1 = 1";

void readMonitoringTables(FirebirdConnection &connection, DatabaseFigures &figures)
{
    // The indexes 0 to 8 follow the query's select list, so a column added or moved there has to
    // be followed here.
    connection.ForEachRow(kMonitoringQuery, [&figures](const FirebirdConnection::Row &row) {
        // The mask keeps the number within 0 to 3 before the cast, the range of the shutdown
        // modes.
        figures.shutdown = static_cast<ShutdownMode>(wholeNumber(row.at(0)) & 3);
        const std::int64_t backup = wholeNumber(row.at(1));
        figures.backup = backup == 1   ? BackupState::eStalled
                         : backup == 2 ? BackupState::eMerge
                                       : BackupState::eNormal;
        figures.otherAttachments = static_cast<int>(wholeNumber(row.at(2)));
        // The left join keeps the database's row even when no transaction qualifies; the owner's
        // columns are then null and oldestActiveOwner stays unset.
        if (!row.at(3))
            return;
        TransactionOwner owner;
        owner.transaction = static_cast<std::uint64_t>(wholeNumber(row.at(3)));
        owner.user = textOf(row.at(4));
        owner.remoteAddress = textOf(row.at(5));
        owner.remoteProcess = textOf(row.at(6));
        owner.start = textOf(row.at(7));
        owner.ageSeconds = wholeNumber(row.at(8));
        figures.oldestActiveOwner = owner;
    });
}

} // namespace

HealthReader::HealthReader(FirebirdLibrary &library, std::string user, std::string password)
    : m_library(library), m_user(std::move(user)), m_password(std::move(password))
{
}

DatabaseHealth HealthReader::Read(const std::string &database)
{
    DatabaseHealth health;
    health.database = database;
    FirebirdConnection connection(m_library, m_user, m_password);
    try {
        // Set before any figure is read, so the value is kept when a later step throws.
        health.served = OpenOnRoute(connection, m_user, m_password, database);
        // Kept local until everything is read and the connection is closed. After a failure
        // health.figures stays unset, by which the columns and the gauges recognize an unread
        // database.
        DatabaseFigures figures;
        readInfoItems(connection, figures);
        connection.StartReadOnlyTransaction();
        readMonitoringTables(connection, figures);
        connection.Commit();
        connection.Close();
        health.figures = figures;
    } catch (const std::exception &error) {
        health.error = error.what();
        // what() may be empty; the fallback makes sure that a failed reading carries a text.
        if (health.error.empty())
            health.error = "Die Datenbank konnte nicht gelesen werden";
    }
    return health;
}
