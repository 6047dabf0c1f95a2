#pragma once

#include <string>

// Database names as they lead to a server: the server part of a name (server/ServerPrefix.h reads
// it), whether that server is this machine, and the name under which this machine's running server
// reaches a local database.

// The server part of a remote name including the separator after it; empty for a local name.
std::string GetServerPrefix(const std::string &database);

// Whether the server of a database name is this machine: a local name, or localhost, 127.0.0.1,
// ::1 or the machine's own name, with or without port and protocol ("localhost/3051:",
// "[::1]:", "inet://localhost/").
bool ServerIsThisMachine(const std::string &database);

// The name under which a database is reached through the running server on this machine: a local
// name becomes "localhost:" + its absolute path (an alias without a folder stays as it is); a
// remote name is returned unchanged.
std::string ThroughLocalServer(const std::string &database);
