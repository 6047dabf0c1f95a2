#pragma once

#include "health/DatabaseHealth.h"

#include <string>

class FirebirdLibrary;

// Reads the health figures of databases through the Firebird client: the header's figures as
// database information items, the shutdown mode, nbackup state, attachments and the owner of the
// oldest active transaction from the monitoring tables. Never through a tool's text.
class HealthReader
{
public:
    HealthReader(FirebirdLibrary &library, std::string user, std::string password);

    // Attaches, reads the information items, reads the monitoring tables in one read-only
    // read-committed transaction that is committed at once, and detaches. A database that cannot
    // be opened or read gives no figures and the server's message as error. The verdict is not
    // set here (JudgeHealth).
    DatabaseHealth Read(const std::string &database);

private:
    FirebirdLibrary &m_library;
    std::string m_user;
    std::string m_password;
};
