#pragma once

#include <functional>
#include <string>

// A connection to one database with at most one transaction, as the access-rights step needs it.
// Failures are thrown as FirebirdError carrying the server's message text. The Firebird client
// implements it; suites record the statements through it.
class DatabaseConnection
{
public:
    virtual ~DatabaseConnection() = default;

    virtual void Open(const std::string &database) = 0;
    virtual bool IsOpen() const = 0;
    // Closes the connection; never throws (a connection the server already lost is simply dropped).
    virtual void Close() = 0;

    virtual void StartTransaction() = 0;
    virtual bool InTransaction() const = 0;
    virtual void Commit() = 0;
    // Rolls the active transaction back; never throws.
    virtual void Rollback() = 0;

    // Executes one statement in the active transaction.
    virtual void Execute(const std::string &sql) = 0;
    // Opens a query in the active transaction and hands the first column of each row, as text,
    // to row; rows already handed over stay handed over when a later fetch fails.
    virtual void ForEachFirstColumn(const std::string &sql,
                                    const std::function<void(const std::string &)> &row)
        = 0;
};
