#pragma once

#include "server/FirebirdLibrary.h"

#include <optional>
#include <string>

class ParameterBlock;

// One attachment to a server's service manager that runs a verbose backup or restore and hands its
// output over line by line. Detached in every case when destroyed.
class FirebirdService
{
public:
    explicit FirebirdService(FirebirdLibrary &library);
    ~FirebirdService();
    FirebirdService(const FirebirdService &) = delete;
    FirebirdService &operator=(const FirebirdService &) = delete;

    // Attaches to the service manager of the server, given by its name ("srv01") or as the prefix
    // of a database name ("srv01:", "[::1]:", "inet://srv01/"), or to the local one (the embedded
    // engine where no server runs) when the server is empty.
    void Attach(const std::string &server, const std::string &user, const std::string &password);
    bool IsAttached() const { return m_service != 0; }
    // Detaches; throws FirebirdError when the server reports an error (the attachment is gone
    // anyway).
    void Detach();

    void StartBackup(const std::string &database, const std::string &backupFile);
    // Restores with replace and create: an existing database file is overwritten.
    void StartRestore(const std::string &backupFile, const std::string &database);

    // The next line of the running service's output, or nothing once the output has ended.
    std::optional<std::string> NextLine();

private:
    void start(const ParameterBlock &request);
    void requireAttached() const;

    FirebirdLibrary &m_library;
    isc_svc_handle m_service = 0;
};
