#pragma once

#include "server/DatabaseConnection.h"
#include "server/FirebirdLibrary.h"

#include <string>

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

    void Open(const std::string &database) override;
    bool IsOpen() const override { return m_database != 0; }
    void Close() override;

    void StartTransaction() override;
    bool InTransaction() const override { return m_transaction != 0; }
    void Commit() override;
    void Rollback() override;

    void Execute(const std::string &sql) override;
    void ForEachFirstColumn(const std::string &sql,
                            const std::function<void(const std::string &)> &row) override;

private:
    void requireTransaction() const;

    FirebirdLibrary &m_library;
    std::string m_user;
    std::string m_password;
    isc_db_handle m_database = 0;
    isc_tr_handle m_transaction = 0;
};
