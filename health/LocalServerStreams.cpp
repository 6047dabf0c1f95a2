/*
 * Works out which files the Firebird servers of this machine hold on descriptors 0, 1 and 2, and
 * words the findings. A database name is reduced to a port, the injected reader lists the
 * processes listening on the ports, and FilesFor picks the endangering descriptors of the matching
 * processes. The ports already read and the processes found are kept in the object, so a ReadFor
 * over all databases beforehand lets the later FilesFor calls answer from memory.
 */
#include "health/LocalServerStreams.h"

#include "server/ServerNames.h"
#include "server/ServerPrefix.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr int kDefaultPort = 3050;
constexpr const char *kDefaultService = "gds_db";
constexpr const char *kNullDevice = "/dev/null";
constexpr const char *kLocalProtocol = "xnet://";

// The drop-in as the package installs it; README: "Der Firebird-Server und seine Standardkanäle".
constexpr const char *kDropIn
    = "/usr/share/wartungskonsole/firebird3.0.service.d/wartungskonsole-stdio.conf";

// The database's file as this machine names it: the path of a local name (made absolute) or of a
// name of this machine's server; empty for an alias, whose file only the server knows.
std::string databaseFile(const std::string &database)
{
    // An alias behind a server prefix does not start with a slash and gives an empty path. A local
    // name goes through absolute and lexically_normal, so "/db/../x.fdb" becomes "/x.fdb"; this is
    // done on the text alone and resolves no symbolic links.
    const std::string prefix = GetServerPrefix(database);
    const std::string path = database.substr(prefix.size());
    if (!prefix.empty())
        return path.starts_with('/') ? path : std::string();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

bool sameFile(const std::string &databaseFile, const std::string &streamFile)
{
    // An unknown path matches nothing, so a database named by alias is never marked as its own
    // file.
    if (databaseFile.empty())
        return false;
    if (databaseFile == streamFile)
        return true;
    // Compares the files themselves, which finds a match through a symbolic or hard link. The
    // error_code form keeps a missing file from throwing; it then counts as different.
    std::error_code error;
    return std::filesystem::equivalent(databaseFile, streamFile, error) && !error;
}

const char *streamName(int descriptor)
{
    switch (descriptor) {
    case 0:
        return "Standardeingabe";
    case 2:
        return "Standardfehlerausgabe";
    default:
        return "Standardausgabe";
    }
}

} // namespace

std::optional<int> LocalServerPort(const std::string &database)
{
    if (!ServerIsThisMachine(database))
        return std::nullopt;
    const std::string prefix = GetServerPrefix(database);
    if (prefix == kLocalProtocol)
        return std::nullopt; // the local protocol, no port at all
    const std::string port = ServerPortOf(prefix);
    if (port.empty() || port == kDefaultService)
        return kDefaultPort;
    // At most five digits get through, so stoi can neither throw nor overflow; "65536" passes here
    // and fails the range test below.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    const int number = std::stoi(port);
    if (number < 1 || number > 65535)
        return std::nullopt;
    return number;
}

bool StreamEndangersFile(const platform::DescriptorTarget &target)
{
    return target.open && target.regularFile && target.link != kNullDevice;
}

LocalServerStreams::LocalServerStreams(Reader reader) : m_reader(std::move(reader)) { }

void LocalServerStreams::ReadFor(const std::vector<std::string> &databases)
{
    std::vector<int> ports;
    for (const std::string &database : databases) {
        const auto port = LocalServerPort(database);
        // Three local names and one on port 3051 give the list 3050, 3051 and a single call of the
        // reader.
        if (port && m_readPorts.count(*port) == 0
            && std::find(ports.begin(), ports.end(), *port) == ports.end())
            ports.push_back(*port);
    }
    if (ports.empty())
        return;
    for (platform::ListeningProcess &process : m_reader(ports))
        m_processes.push_back(std::move(process));
    // Ports without any listener are noted too, so they are not looked up again. This comes after
    // the reader has returned: if it throws, the ports still count as unread.
    m_readPorts.insert(ports.begin(), ports.end());
}

std::vector<ServerStreamFile> LocalServerStreams::FilesFor(const std::string &database)
{
    const auto port = LocalServerPort(database);
    if (!port)
        return {};
    ReadFor({database});
    std::vector<ServerStreamFile> files;
    const std::string ownFile = databaseFile(database);
    // The list holds the processes of all ports read so far, hence the filter; several processes
    // on one port all contribute.
    for (const platform::ListeningProcess &process : m_processes) {
        if (process.port != *port)
            continue;
        for (int descriptor = 0; descriptor < 3; ++descriptor) {
            const auto &target = process.standardDescriptors[static_cast<size_t>(descriptor)];
            if (StreamEndangersFile(target))
                files.push_back({descriptor, target.link, sameFile(ownFile, target.link)});
        }
    }
    return files;
}

std::string ServerStreamReason(const ServerStreamFile &file)
{
    return "Der Server hält " + file.path + " auf seiner " + streamName(file.descriptor)
           + ": eine Wiederherstellung über den Dienst aus einer unvollständigen Sicherung würde "
             "sie überschreiben";
}

std::string ServerStreamRemedy()
{
    return std::string("Abhilfe: den Firebird-Server mit der systemd-Ergänzung ") + kDropIn
           + " starten, die seine Standardkanäle auf /dev/null legt (siehe README)";
}
