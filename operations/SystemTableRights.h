#pragma once

#include "server/DatabaseConnection.h"

#include <string>
#include <vector>

struct MaintenanceState;

// The rights on the system tables that newer servers want before a backup: PUBLIC keeps only read
// access to the classic system tables, and sysdba and the database's owner get all rights on the
// server's TMP$ tables. Single statements the server rejects cost only that table's rights.
class SystemTableRights
{
public:
    explicit SystemTableRights(DatabaseConnection &connection);

    // The system tables treated, in order.
    static const std::vector<std::string> &SystemTables();

    // Connects to the database and sets all rights in two transactions. Throws FirebirdError when
    // connecting, starting a transaction or committing fails; the connection and any transaction
    // are released in every case.
    void SetSystemTableRights(const std::string &database);

    void RevokeAndGrantSelect(const std::string &table);
    void ReadDatabaseOwner();
    void ListTmpTables();
    void GrantAllToOwner(const std::string &table);

    const std::string &OwnerName() const { return m_ownerName; }
    const std::vector<std::string> &TmpTables() const { return m_tmpTables; }

private:
    void run(const std::string &database);

    DatabaseConnection &m_connection;
    std::string m_ownerName;
    std::vector<std::string> m_tmpTables;
};

// Sets the system-table rights through the Firebird client with the administrator's credentials.
void SetSystemTableRights(const MaintenanceState &state, const std::string &database);

// A name read from the database written as an SQL identifier: in double quotes, inner double
// quotes doubled and the blanks that pad CHAR values dropped, so no name can change a statement.
std::string QuoteIdentifier(const std::string &name);
