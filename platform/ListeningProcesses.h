#pragma once

#include <array>
#include <string>
#include <vector>

// The processes of this machine that listen on a TCP port, and where their standard descriptors
// point.
namespace platform {

// One descriptor of a process as the system shows it.
struct DescriptorTarget
{
    bool open = false; // false: the descriptor is closed
    // What the descriptor leads to: "/dev/null", "/dev/pts/0", "socket:[27445]", "pipe:[812]",
    // "/srv/firebird/kunde.fdb" (a file that was deleted meanwhile ends in " (deleted)").
    std::string link;
    bool regularFile = false; // it is open on a regular file
};

struct ListeningProcess
{
    int port = 0;
    long processId = 0;
    // Descriptors 0, 1 and 2: standard input, output and error.
    std::array<DescriptorTarget, 3> standardDescriptors;
    unsigned userId = 0; // the user and group the process runs as
    unsigned groupId = 0;
};

// For each of the ports, the process that listens on it (TCP over IPv4 or IPv6, on any address of
// this machine), with its standard descriptors. Looks once through the system's socket tables and
// the descriptors of the processes for all ports together. A port nobody listens on, or whose
// listener's descriptors this process may not read (it is neither root nor the listener's user),
// gives no entry.
std::vector<ListeningProcess> ProcessesListeningOn(const std::vector<int> &ports);

// Whether a process of this machine listens on the TCP port, whoever it runs as (the socket tables
// only; no descriptors are read).
bool SomeoneListensOn(int port);

} // namespace platform
