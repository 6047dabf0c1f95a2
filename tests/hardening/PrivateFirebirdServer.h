#pragma once

#include "support/TempFolder.h"

#include <string>

#include <sys/types.h>

// A second local Firebird server of its own, for suites that stop it or pull it away in the middle
// of a run: the same server program as the local server, run as the server's user on a free port
// of 127.0.0.1, with its own configuration, lock folder and a copy of the security database (so
// SYSDBA has the local server's password). Stopping it never disturbs the local server on 3050
// that every other suite uses. The server is started by the constructor and stopped, whatever
// happened, by the destructor.
class PrivateFirebirdServer
{
public:
    PrivateFirebirdServer();
    ~PrivateFirebirdServer();
    PrivateFirebirdServer(const PrivateFirebirdServer &) = delete;
    PrivateFirebirdServer &operator=(const PrivateFirebirdServer &) = delete;

    // Starts the server and waits until it answers; throws when it does not within ten seconds.
    void Start();
    // Ends the server with the signal (SIGTERM: an orderly stop; SIGKILL: it disappears) and waits
    // until it has gone.
    void Stop(int signal);
    bool Running() const { return m_pid > 0; }

    int Port() const { return m_port; }
    // The server part of a database name on this server: "localhost/<port>:".
    std::string Prefix() const;

private:
    void writeConfiguration() const;

    TempFolder m_root;
    int m_port = 0;
    pid_t m_pid = -1;
};
