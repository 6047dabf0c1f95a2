#include "server/FirebirdConnection.h"

#include "platform/TextRules.h"
#include "server/ParameterBlock.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

const unsigned short kDialect = 3;
const char *const kCharacterSet = "WIN1252";
const ISC_STATUS kEndOfCursor = 100;
// Room for the first column as text, whatever its type.
const short kMinimumTextLength = 64;

// One entry of the transaction list that isc_start_multiple takes.
struct TransactionEntry
{
    isc_db_handle *database;
    int parameterLength;
    const char *parameters;
};

// A prepared statement, dropped in every case.
class Statement
{
public:
    Statement(FirebirdLibrary &library, isc_db_handle &database) : m_library(library)
    {
        ISC_STATUS_ARRAY status {};
        m_library.allocateStatement(status, &database, &m_handle);
        m_library.Check(status);
    }
    ~Statement()
    {
        ISC_STATUS_ARRAY status {};
        m_library.freeStatement(status, &m_handle, DSQL_drop);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    isc_stmt_handle *Handle() { return &m_handle; }

private:
    FirebirdLibrary &m_library;
    isc_stmt_handle m_handle = 0;
};

// The output area of a query: one buffer and null indicator per column; the first column is asked
// for as text so that any type reads as the server writes it.
class OutputArea
{
public:
    explicit OutputArea(short columns) { Allocate(columns); }

    XSQLDA *Descriptor() { return reinterpret_cast<XSQLDA *>(m_descriptor.data()); }

    void Allocate(short columns)
    {
        m_descriptor.assign(XSQLDA_LENGTH(std::max<short>(columns, 1)), 0);
        Descriptor()->version = SQLDA_VERSION1;
        Descriptor()->sqln = std::max<short>(columns, 1);
    }

    // Binds the columns; the first one, or with allAsText every one, is asked for as text.
    void Bind(bool allAsText)
    {
        XSQLDA *descriptor = Descriptor();
        m_buffers.assign(static_cast<size_t>(descriptor->sqld), {});
        m_nulls.assign(static_cast<size_t>(descriptor->sqld), 0);
        for (short i = 0; i < descriptor->sqld; ++i) {
            XSQLVAR &column = descriptor->sqlvar[i];
            if (i == 0 || allAsText) {
                column.sqltype = SQL_VARYING + 1;
                column.sqllen = std::max(column.sqllen, kMinimumTextLength);
            }
            const int base = column.sqltype & ~1;
            const size_t size = static_cast<size_t>(column.sqllen) + (base == SQL_VARYING ? 2 : 0);
            m_buffers[static_cast<size_t>(i)].assign(std::max<size_t>(size, 1) + 8, 0);
            column.sqldata = m_buffers[static_cast<size_t>(i)].data();
            column.sqlind = &m_nulls[static_cast<size_t>(i)];
            column.sqltype = static_cast<short>(column.sqltype | 1);
        }
    }

    std::string FirstColumnText() const { return ColumnText(0).value_or(std::string()); }

    // The text of a column bound as text; none when it is NULL.
    std::optional<std::string> ColumnText(size_t index) const
    {
        if (index >= m_nulls.size() || m_nulls[index] != 0)
            return std::nullopt;
        const char *data = m_buffers[index].data();
        const auto length = static_cast<unsigned short>(
            static_cast<unsigned char>(data[0]) | (static_cast<unsigned char>(data[1]) << 8));
        return std::string(data + 2, length);
    }

    size_t Columns() const { return m_nulls.size(); }

private:
    std::vector<char> m_descriptor;
    std::vector<std::vector<char>> m_buffers;
    std::vector<short> m_nulls;
};

// The input area of a statement's parameters: whole numbers of 64 bits, none of them NULL.
class NumberParameters
{
public:
    explicit NumberParameters(const std::vector<std::int64_t> &values) : m_values(values)
    {
        const auto count = static_cast<short>(m_values.size());
        m_descriptor.assign(XSQLDA_LENGTH(std::max<short>(count, 1)), 0);
        auto *descriptor = reinterpret_cast<XSQLDA *>(m_descriptor.data());
        descriptor->version = SQLDA_VERSION1;
        descriptor->sqln = std::max<short>(count, 1);
        descriptor->sqld = count;
        for (short i = 0; i < count; ++i) {
            XSQLVAR &parameter = descriptor->sqlvar[i];
            parameter.sqltype = SQL_INT64;
            parameter.sqlscale = 0;
            parameter.sqllen = sizeof(std::int64_t);
            parameter.sqldata = reinterpret_cast<char *>(&m_values[static_cast<size_t>(i)]);
            parameter.sqlind = nullptr;
        }
    }

    // None where there are no parameters.
    XSQLDA *Descriptor()
    {
        return m_values.empty() ? nullptr : reinterpret_cast<XSQLDA *>(m_descriptor.data());
    }

private:
    std::vector<std::int64_t> m_values;
    std::vector<char> m_descriptor;
};

// Prepares and opens the query with its parameters and hands each fetched row's output area to
// `row`.
void fetchRows(FirebirdLibrary &library, isc_db_handle &database, isc_tr_handle &transaction,
               const std::string &sql, bool allAsText, const std::vector<std::int64_t> &parameters,
               const std::function<void(const OutputArea &)> &row)
{
    NumberParameters input(parameters);
    Statement statement(library, database);
    OutputArea output(1);
    ISC_STATUS_ARRAY status {};
    library.prepare(status, &transaction, statement.Handle(), 0, sql.c_str(), kDialect,
                    output.Descriptor());
    library.Check(status);
    const short columns = output.Descriptor()->sqld;
    if (columns > output.Descriptor()->sqln) {
        output.Allocate(columns);
        library.describe(status, statement.Handle(), SQLDA_VERSION1, output.Descriptor());
        library.Check(status);
    }
    output.Bind(allAsText);
    library.execute(status, &transaction, statement.Handle(), SQLDA_VERSION1, input.Descriptor());
    library.Check(status);
    if (columns == 0)
        return;
    while (true) {
        const ISC_STATUS result
            = library.fetch(status, statement.Handle(), SQLDA_VERSION1, output.Descriptor());
        if (result == kEndOfCursor)
            return;
        library.Check(status);
        row(output);
    }
}

} // namespace

FirebirdConnection::FirebirdConnection(FirebirdLibrary &library, std::string user,
                                       std::string password)
    : m_library(library), m_user(std::move(user)), m_password(std::move(password))
{
}

FirebirdConnection::~FirebirdConnection()
{
    Close();
}

void FirebirdConnection::Open(const std::string &database)
{
    m_library.RequireLoaded();
    Close();
    ParameterBlock parameters;
    // Every text of the block, the database's file name included, is UTF-8: the library then
    // passes it on as it is instead of reading it in the locale's character set. A user name or
    // password that is not UTF-8 is one written by the Windows program, in code page 1252.
    parameters.Tag(isc_dpb_version1)
        .ShortText(isc_dpb_utf8_filename, "")
        .ShortText(isc_dpb_user_name, platform::AsUtf8(m_user))
        .ShortText(isc_dpb_password, platform::AsUtf8(m_password))
        .ShortText(isc_dpb_lc_ctype, kCharacterSet)
        .SizedNumber(isc_dpb_sql_dialect, kDialect);
    if (m_noLinger)
        parameters.Tag(isc_dpb_nolinger).Tag(0);
    if (database.size() > 32767)
        throw FirebirdError("Der Datenbankname ist zu lang");
    ISC_STATUS_ARRAY status {};
    m_library.attachDatabase(status, static_cast<short>(database.size()), database.data(),
                             &m_database, static_cast<short>(parameters.Size()), parameters.Data());
    if (status[0] == 1 && status[1] != 0)
        m_database = 0;
    m_library.Check(status);
}

void FirebirdConnection::Drop()
{
    Rollback();
    if (!m_database)
        throw FirebirdError("Keine Verbindung zur Datenbank");
    ISC_STATUS_ARRAY status {};
    m_library.dropDatabase(status, &m_database);
    m_library.Check(status);
    m_database = 0;
}

void FirebirdConnection::Close()
{
    Rollback();
    if (!m_database)
        return;
    ISC_STATUS_ARRAY status {};
    m_library.detachDatabase(status, &m_database);
    m_database = 0;
}

void FirebirdConnection::StartTransaction()
{
    static const char parameters[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait};
    startTransaction(parameters, sizeof parameters);
}

void FirebirdConnection::StartReadOnlyTransaction()
{
    static const char parameters[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                      isc_tpb_rec_version, isc_tpb_nowait};
    startTransaction(parameters, sizeof parameters);
}

void FirebirdConnection::startTransaction(const char *parameters, unsigned short length)
{
    if (!m_database)
        throw FirebirdError("Keine Verbindung zur Datenbank");
    if (m_transaction)
        throw FirebirdError("Es ist bereits eine Transaktion aktiv");
    TransactionEntry entry {&m_database, length, parameters};
    ISC_STATUS_ARRAY status {};
    m_library.startMultiple(status, &m_transaction, 1, &entry);
    if (status[0] == 1 && status[1] != 0)
        m_transaction = 0;
    m_library.Check(status);
}

void FirebirdConnection::Commit()
{
    requireTransaction();
    ISC_STATUS_ARRAY status {};
    m_library.commitTransaction(status, &m_transaction);
    m_library.Check(status);
    m_transaction = 0;
}

void FirebirdConnection::Rollback()
{
    if (!m_transaction)
        return;
    ISC_STATUS_ARRAY status {};
    m_library.rollbackTransaction(status, &m_transaction);
    m_transaction = 0;
}

void FirebirdConnection::Execute(const std::string &sql)
{
    requireTransaction();
    ISC_STATUS_ARRAY status {};
    m_library.executeImmediate(status, &m_database, &m_transaction, 0, sql.c_str(), kDialect,
                               nullptr);
    m_library.Check(status);
}

void FirebirdConnection::ForEachFirstColumn(const std::string &sql,
                                            const std::function<void(const std::string &)> &row)
{
    requireTransaction();
    fetchRows(m_library, m_database, m_transaction, sql, false, {},
              [&row](const OutputArea &output) { row(output.FirstColumnText()); });
}

void FirebirdConnection::ForEachRow(const std::string &sql,
                                    const std::function<void(const Row &)> &row)
{
    ForEachRow(sql, {}, row);
}

void FirebirdConnection::Execute(const std::string &sql,
                                 const std::vector<std::int64_t> &parameters)
{
    requireTransaction();
    NumberParameters input(parameters);
    ISC_STATUS_ARRAY status {};
    m_library.executeImmediate(status, &m_database, &m_transaction, 0, sql.c_str(), kDialect,
                               input.Descriptor());
    m_library.Check(status);
}

void FirebirdConnection::ForEachRow(const std::string &sql,
                                    const std::vector<std::int64_t> &parameters,
                                    const std::function<void(const Row &)> &row)
{
    requireTransaction();
    fetchRows(m_library, m_database, m_transaction, sql, true, parameters,
              [&row](const OutputArea &output) {
                  Row columns;
                  for (size_t index = 0; index < output.Columns(); ++index)
                      columns.push_back(output.ColumnText(index));
                  row(columns);
              });
}

std::vector<unsigned char> FirebirdConnection::DatabaseInfo(const std::vector<unsigned char> &items)
{
    if (!m_database)
        throw FirebirdError("Keine Verbindung zur Datenbank");
    // Room for far more than the numbers asked for; a reply cut short ends in isc_info_truncated,
    // which the reader of the reply refuses.
    std::vector<unsigned char> reply(2048, 0);
    ISC_STATUS_ARRAY status {};
    m_library.databaseInfo(status, &m_database, static_cast<short>(items.size()),
                           reinterpret_cast<const char *>(items.data()),
                           static_cast<short>(reply.size()),
                           reinterpret_cast<char *>(reply.data()));
    m_library.Check(status);
    return reply;
}

void FirebirdConnection::requireTransaction() const
{
    if (!m_database)
        throw FirebirdError("Keine Verbindung zur Datenbank");
    if (!m_transaction)
        throw FirebirdError("Es ist keine Transaktion aktiv");
}
