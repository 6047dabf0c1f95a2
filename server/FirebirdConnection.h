#pragma once

#include "server/DatabaseConnection.h"
#include "server/FirebirdLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A DatabaseConnection through the Firebird client: the character set WIN1252, SQL dialect 3, and
// transactions with concurrency and nowait. Whatever is still open when it is destroyed is rolled
// back and closed.
class FirebirdConnection : public DatabaseConnection
{
public:
    FirebirdConnection(FirebirdLibrary &library, std::string user, std::string password);
    ~FirebirdConnection() override;
    FirebirdConnection(const FirebirdConnection &) = delete;
    FirebirdConnection &operator=(const FirebirdConnection &) = delete;

    // Connections opened after this let the database go at their close even when it has a linger
    // time: a look at a database that is about to be renamed or dropped leaves no engine holding
    // it.
    void LeaveWithoutLinger() { m_noLinger = true; }

    void Open(const std::string &database) override;
    bool IsOpen() const override { return m_database != 0; }
    void Close() override;
    // Drops the open database, file and all; throws FirebirdError (the connection stays open then).
    void Drop();

    void StartTransaction() override;
    bool InTransaction() const override { return m_transaction != 0; }
    void Commit() override;
    void Rollback() override;

    void Execute(const std::string &sql) override;
    void ForEachFirstColumn(const std::string &sql,
                            const std::function<void(const std::string &)> &row) override;

    // A transaction that only reads and sees what others committed, without a snapshot of its
    // own: the server counts it as committed from its start, so it never holds back the oldest
    // active transaction or the garbage collection.
    void StartReadOnlyTransaction();
    // The database information items asked for (isc_info_page_size, ...) as the server answers
    // them: the raw reply, items each with a two-byte length, ending in isc_info_end.
    std::vector<unsigned char> DatabaseInfo(const std::vector<unsigned char> &items);

    // One row of a query: every column as the server writes it as text, none where it is NULL.
    using Row = std::vector<std::optional<std::string>>;
    // Opens a query in the active transaction and hands every row to `row`.
    void ForEachRow(const std::string &sql, const std::function<void(const Row &)> &row);
    // The same with whole numbers for the statement's parameters (`?`), in their order: a value
    // goes to the server as a parameter, never as part of the statement's text.
    void ForEachRow(const std::string &sql, const std::vector<std::int64_t> &parameters,
                    const std::function<void(const Row &)> &row);
    // Runs a statement without a result in the active transaction, with whole numbers for its
    // parameters (`?`) in their order.
    void Execute(const std::string &sql, const std::vector<std::int64_t> &parameters);
    using DatabaseConnection::Execute;

private:
    void requireTransaction() const;
    void startTransaction(const char *parameters, unsigned short length);

    FirebirdLibrary &m_library;
    std::string m_user;
    std::string m_password;
    isc_db_handle m_database = 0;
    isc_tr_handle m_transaction = 0;
    bool m_noLinger = false;
};
