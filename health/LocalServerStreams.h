#pragma once

#include "health/DatabaseHealth.h"
#include "platform/ListeningProcesses.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The standard descriptors of this machine's Firebird server. Started the way Debian's unit and
// init script start it ("fbguard -daemon -forever": Firebird 3.0's guardian closes every
// descriptor, and the server closes standard input and output unless it runs with -d), the server
// gives the numbers 0, 1 and 2 to the first socket and files it opens. When one of them is a file,
// a restore through the server's service from a backup that ends too early writes gbak's question
// for the next volume into it, over its first bytes.

// The port of 127.0.0.1 on which the name reaches this machine's server: 3050 for a local name
// and for a server prefix of this machine without port, else the port it names ("localhost/3051:",
// "inet://localhost:3051/"; "gds_db" is 3050). None for a name of another machine or a port that
// is no number.
std::optional<int> LocalServerPort(const std::string &database);

// Whether the server's descriptor endangers a file: it is open on a regular file other than
// /dev/null. Sockets, pipes, terminals, /dev/null and a closed descriptor do not.
bool StreamEndangersFile(const platform::DescriptorTarget &target);

// What the health run knows of the servers it reaches on this machine: read from the system once
// for all databases of a port, not once for each database.
class LocalServerStreams
{
public:
    using Reader = std::function<std::vector<platform::ListeningProcess>(const std::vector<int> &)>;

    explicit LocalServerStreams(Reader reader = platform::ProcessesListeningOn);

    // Reads for all ports that the databases reach and that were not read yet, in one look.
    void ReadFor(const std::vector<std::string> &databases);

    // The files that the server reaching the database holds on its standard descriptors, each
    // marked when it is the database's own file (the same path, or the same file under another
    // name). Reads first when the database's port was not read yet. Empty for a database of
    // another machine, where no server listens, or where its descriptors may not be read.
    std::vector<ServerStreamFile> FilesFor(const std::string &database);

private:
    Reader m_reader;
    std::set<int> m_readPorts;
    std::vector<platform::ListeningProcess> m_processes;
};

// "Der Server hält <path> auf seiner Standardausgabe: eine Wiederherstellung über den Dienst aus
// einer unvollständigen Sicherung würde sie überschreiben" ("Standardeingabe" for descriptor 0,
// "Standardfehlerausgabe" for 2).
std::string ServerStreamReason(const ServerStreamFile &file);

// What to do about it: start the server with the systemd drop-in the package ships.
std::string ServerStreamRemedy();
