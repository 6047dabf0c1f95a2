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
    // Where the server's standard input, output and error point.
    enum class Streams {
        eDevNull, // /dev/null, as a service manager starts "firebird -d", which keeps them
        eClosedAsDaemon, // closed, as the server (started by fbguard, or without -d) leaves them:
                         // its listening socket and its first files take descriptors 0, 1 and 2
    };

    explicit PrivateFirebirdServer(Streams streams = Streams::eDevNull);
    // Closed streams as eClosedAsDaemon, except that descriptor 1 holds this file open for reading
    // and writing at offset 0: the state of a daemon whose first file after closing its streams was
    // this database (which of its files it is depends on the order of its opens, so the suites
    // choose it).
    explicit PrivateFirebirdServer(const std::string &standardOutputFile);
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
    // The server's process while it runs, else -1.
    pid_t Pid() const { return m_pid; }

private:
    void writeConfiguration() const;

    TempFolder m_root;
    Streams m_streams;
    std::string m_standardOutputFile;
    int m_port = 0;
    pid_t m_pid = -1;
};
