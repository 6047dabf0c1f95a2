/*
 * Builds nbackup command lines as plain text and reads backup state, history and engine version
 * over an open connection. The builders share NbackupProgram for the first word and start nothing
 * themselves. The three readers go through readRows, which wraps one query in one transaction, and
 * pick up their values in a callback. Numbers pass through numberOf, so a missing or malformed
 * value ends in a FirebirdError instead of a silent zero.
 */
#include "operations/PhysicalBackupCommands.h"

#include "platform/TextRules.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdError.h"

#include <charconv>

namespace {

std::string quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

std::string credentials(const MaintenanceState &state)
{
    return " -User " + state.adminUser + " -Password " + state.adminPassword;
}

// The whole trimmed text must be one number that fits the type: " 12 " gives 12, while null, "",
// "12a" and an overflowing value throw. For an unsigned type "-1" throws too, because from_chars
// takes no minus sign there.
template<typename Number>
Number numberOf(const std::optional<std::string> &text, const char *column)
{
    Number value {};
    const std::string trimmed = text ? platform::Trimmed(*text) : std::string();
    const auto [end, failure]
        = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || failure != std::errc() || end != trimmed.data() + trimmed.size())
        throw FirebirdError(std::string("Die Sicherungsgeschichte der Datenbank enthält in ")
                            + column + " keinen gültigen Wert");
    return value;
}

// Runs a query in a read-only transaction of its own.
void readRows(FirebirdConnection &connection, const std::string &sql,
              const std::function<void(const FirebirdConnection::Row &)> &row)
{
    connection.StartReadOnlyTransaction();
    try {
        connection.ForEachRow(sql, row);
    } catch (...) {
        // Errors thrown by the row callback, such as those of numberOf, arrive here as well. The
        // rollback ends the transaction before the error goes on, so the connection can start the
        // next one.
        connection.Rollback();
        throw;
    }
    connection.Commit();
}

} // namespace

std::string NbackupProgram(const MaintenanceState &state)
{
    // Folder and program name are joined without a separator, so a configured folder has to end
    // with a slash. An empty one gives "./nbackup".
    const std::string path
        = (state.toolsFolder.empty() ? std::string("./") : state.toolsFolder) + kNbackupFileName;
    return path.find_first_of(" \t") == std::string::npos ? path : quoted(path);
}

std::string NbackupBackupCommandLine(const MaintenanceState &state, int level,
                                     const std::string &database, const std::string &file)
{
    return NbackupProgram(state) + credentials(state) + " -B " + std::to_string(level) + " "
           + quoted(database) + " " + quoted(file);
}

std::string NbackupRestoreCommandLine(const MaintenanceState &state, const std::string &target,
                                      const std::vector<std::string> &files)
{
    // No credentials here: the restore works on files and logs in to no database. The files are
    // passed in the order given, which must be level 0 first and then each following level.
    std::string line = NbackupProgram(state) + " -R " + quoted(target);
    for (const std::string &file : files)
        line += " " + quoted(file);
    return line;
}

std::string NbackupUnlockCommandLine(const MaintenanceState &state, const std::string &database)
{
    return NbackupProgram(state) + credentials(state) + " -UN " + quoted(database);
}

bool NbackupReachesName(const std::string &database)
{
    if (database.empty())
        return false;
    if (database.front() == '/')
        return true;
    constexpr std::string_view kLocalhost = "localhost:";
    // "localhost:" has 10 characters, so "localhost:/" with 11 is refused and "localhost:/a" with
    // 12 passes. The size test also keeps the index below inside the text.
    return database.size() > kLocalhost.size() + 1
           && platform::EqualsIgnoringCase(std::string_view(database).substr(0, kLocalhost.size()),
                                           kLocalhost)
           && database[kLocalhost.size()] == '/';
}

PhysicalBackupState ReadBackupState(FirebirdConnection &connection)
{
    // Stays empty when the query gives no row or a null; numberOf then throws, so a missing state
    // is never taken for normal.
    std::optional<std::string> value;
    readRows(connection, "select MON$BACKUP_STATE from MON$DATABASE",
             [&value](const FirebirdConnection::Row &row) {
                 if (!row.empty())
                     value = row[0];
             });
    const std::optional<PhysicalBackupState> state
        = PhysicalBackupStateOf(numberOf<int>(value, "MON$BACKUP_STATE"));
    if (!state)
        throw FirebirdError("Die Datenbank meldet einen unbekannten Sicherungszustand ("
                            + value.value_or("") + ")");
    return *state;
}

std::vector<BackupHistoryRow> ReadBackupHistory(FirebirdConnection &connection)
{
    // A bad row throws out of the callback and the rows read so far are dropped: the caller gets
    // the complete history or an error.
    std::vector<BackupHistoryRow> rows;
    readRows(connection,
             "select RDB$BACKUP_ID, RDB$BACKUP_LEVEL, RDB$GUID, RDB$SCN, RDB$FILE_NAME "
             "from RDB$BACKUP_HISTORY order by RDB$BACKUP_ID",
             [&rows](const FirebirdConnection::Row &row) {
                 // Must precede the accesses to row[0] to row[4] below.
                 if (row.size() < 5)
                     throw FirebirdError(
                         "Die Sicherungsgeschichte der Datenbank ist unvollständig");
                 BackupHistoryRow read;
                 read.backupId = numberOf<std::int64_t>(row[0], "RDB$BACKUP_ID");
                 read.level = numberOf<int>(row[1], "RDB$BACKUP_LEVEL");
                 // A null GUID or file name becomes an empty text, whereas a null in one of the
                 // number columns throws.
                 read.guid = row[2] ? platform::Trimmed(*row[2]) : std::string();
                 read.scn = numberOf<std::uint32_t>(row[3], "RDB$SCN");
                 read.fileName = row[4] ? platform::Trimmed(*row[4]) : std::string();
                 rows.push_back(std::move(read));
             });
    return rows;
}

std::string ReadEngineVersion(FirebirdConnection &connection)
{
    // Remains empty when the server answers null, so callers have to expect an empty version.
    std::string version;
    readRows(connection, "select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from RDB$DATABASE",
             [&version](const FirebirdConnection::Row &row) {
                 if (!row.empty() && row[0])
                     version = platform::Trimmed(*row[0]);
             });
    return version;
}
