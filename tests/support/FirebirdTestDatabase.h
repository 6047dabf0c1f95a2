#pragma once

#include <string>

// Real Firebird databases for suites: created with isql-fb through the embedded engine (local
// paths, no server needed as root) and reachable through the local server as "localhost:" + path.
namespace firebird_test {

// The SYSDBA password of the local server, read from the server's password file. Fails the calling
// test loudly (by throwing) when the file cannot be read.
std::string SysdbaPassword();

// True when the local server answers on 127.0.0.1:3050.
bool ServerRunning();

// Creates a database at path (replacing a file there) holding table ITEMS (ID, NAME) with the given
// number of rows, readable and writable by the server's user, and returns path. Throws with isql's
// output on failure.
std::string CreateDatabase(const std::string &path, int rows = 10);

// Runs one SQL query through isql-fb (embedded for a local path) and returns its trimmed output
// without headers, e.g. "select count(*) from ITEMS" gives "10". Throws on failure.
std::string QueryValue(const std::string &database, const std::string &sql);

// Gives a file or folder to the server's user so that the local server can open and write it.
void GiveToServer(const std::string &path);

} // namespace firebird_test
