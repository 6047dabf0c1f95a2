#pragma once

#include <string>

// A short look at a database through the Firebird client, as a restore needs it to prove its work:
// the database opens, and what its header says. The connection never leaves the database held
// open behind it (no linger), so the file may be renamed or dropped right after.

struct DatabaseHeader
{
    std::string creationTime; // when the database was created (a restore creates it anew)
    int shutdownMode = -1; // 0 online, 1 multi-user, 2 single-user, 3 full shutdown
};

// Opens the database (a remote name through its server, a path through the engine of this
// process) and reads its header; throws FirebirdError with the server's text when it cannot.
DatabaseHeader ReadDatabaseHeader(const std::string &database, const std::string &user,
                                  const std::string &password);

// Drops the database through the client, which removes its file on the server; throws
// FirebirdError when it cannot.
void DropDatabase(const std::string &database, const std::string &user,
                  const std::string &password);

// Without the client library: true when the file at the path begins with a database header page
// (page type 1, a page size of 1024 to 32768 bytes that is a power of two).
bool HasDatabaseHeaderPage(const std::string &path);

// True when the client library cannot be loaded, so that no database can be opened through it.
bool ClientLibraryMissing();

// True when the error text says that the database file is not there.
bool IsMissingFile(const std::string &errorText);

// True when the error text says that no server answered at the address, as opposed to a server
// that answered with a refusal.
bool IsNoServerAnswer(const std::string &errorText);
