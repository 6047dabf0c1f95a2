#include "platform/ListeningProcesses.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace platform {

namespace {

// The state of a listening socket in the kernel's socket tables.
constexpr const char *kListening = "0A";
constexpr const char *kSocketLink = "socket:[";

struct ListeningSocket
{
    int port = 0;
    unsigned long owner = 0; // the user who opened it
};

using SocketsByInode = std::map<unsigned long long, ListeningSocket>;

// "0100007F:0BEA" (address and port in hexadecimal) gives 3050.
int portOf(const std::string &address)
{
    const size_t colon = address.rfind(':');
    return colon == std::string::npos
               ? -1
               : static_cast<int>(std::strtol(address.c_str() + colon + 1, nullptr, 16));
}

// The listening sockets on the wanted ports from one of the tables /proc/net/tcp and tcp6:
//   sl  local_address rem_address   st tx_queue:rx_queue tr:tm->when retrnsmt   uid  timeout inode
//   0: 00000000:0BEA 00000000:0000 0A 00000000:00000000 00:00000000 00000000   108        0 27445
void readSocketTable(const char *path, const std::set<int> &ports, SocketsByInode &sockets)
{
    std::ifstream table(path);
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long owner = 0;
        long timeout = 0;
        unsigned long long inode = 0;
        if (!(words >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> owner
              >> timeout >> inode))
            continue;
        const int port = portOf(local);
        if (state == kListening && inode != 0 && ports.count(port) != 0)
            sockets.emplace(inode, ListeningSocket {port, owner});
    }
}

bool isNumber(const char *name)
{
    if (*name == '\0')
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// The running processes and the users they run as (the owner of their folder in /proc).
std::vector<std::pair<long, unsigned long>> runningProcesses()
{
    std::vector<std::pair<long, unsigned long>> processes;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return processes;
    while (const dirent *entry = ::readdir(proc)) {
        struct stat status
        {
        };
        if (isNumber(entry->d_name) && ::fstatat(::dirfd(proc), entry->d_name, &status, 0) == 0)
            processes.emplace_back(std::atol(entry->d_name), status.st_uid);
    }
    ::closedir(proc);
    return processes;
}

std::string processFolder(long processId)
{
    return "/proc/" + std::to_string(processId) + "/fd";
}

// Notes the process as the holder of each wanted socket among its descriptors that has none yet.
// A process whose descriptors may not be read is passed over.
void noteHeldSockets(long processId, const SocketsByInode &sockets, std::map<int, long> &holders)
{
    DIR *descriptors = ::opendir(processFolder(processId).c_str());
    if (!descriptors)
        return;
    char link[64];
    const size_t prefix = std::strlen(kSocketLink);
    while (const dirent *entry = ::readdir(descriptors)) {
        const ssize_t length
            = ::readlinkat(::dirfd(descriptors), entry->d_name, link, sizeof link - 1);
        if (length <= static_cast<ssize_t>(prefix) || std::strncmp(link, kSocketLink, prefix) != 0)
            continue;
        link[length] = '\0';
        const auto socket = sockets.find(std::strtoull(link + prefix, nullptr, 10));
        if (socket != sockets.end())
            holders.emplace(socket->second.port, processId);
    }
    ::closedir(descriptors);
}

DescriptorTarget targetOf(long processId, int descriptor)
{
    const std::string path = processFolder(processId) + "/" + std::to_string(descriptor);
    DescriptorTarget target;
    std::string link(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0)
        return target;
    link.resize(static_cast<size_t>(length));
    target.open = true;
    target.link = std::move(link);
    struct stat status
    {
    };
    target.regularFile = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    return target;
}

} // namespace

bool SomeoneListensOn(int port)
{
    SocketsByInode sockets;
    readSocketTable("/proc/net/tcp", {port}, sockets);
    readSocketTable("/proc/net/tcp6", {port}, sockets);
    return !sockets.empty();
}

std::vector<ListeningProcess> ProcessesListeningOn(const std::vector<int> &ports)
{
    const std::set<int> wanted(ports.begin(), ports.end());
    SocketsByInode sockets;
    readSocketTable("/proc/net/tcp", wanted, sockets);
    readSocketTable("/proc/net/tcp6", wanted, sockets);
    if (sockets.empty())
        return {};
    std::set<int> listenedPorts;
    std::set<unsigned long> owners;
    for (const auto &[inode, socket] : sockets) {
        listenedPorts.insert(socket.port);
        owners.insert(socket.owner);
    }

    // A server opens its socket as the user it runs as: that user's processes are looked through
    // first, the others only for a socket not found among them.
    const auto processes = runningProcesses();
    std::map<int, long> holders;
    for (const bool ownersProcesses : {true, false}) {
        for (const auto &[processId, user] : processes) {
            if (holders.size() == listenedPorts.size())
                break;
            if ((owners.count(user) != 0) == ownersProcesses)
                noteHeldSockets(processId, sockets, holders);
        }
    }

    std::vector<ListeningProcess> result;
    for (const int port : wanted) {
        const auto holder = holders.find(port);
        if (holder == holders.end())
            continue;
        ListeningProcess process;
        process.port = port;
        process.processId = holder->second;
        struct stat status
        {
        };
        if (::stat(("/proc/" + std::to_string(holder->second)).c_str(), &status) == 0) {
            process.userId = status.st_uid;
            process.groupId = status.st_gid;
        }
        for (int descriptor = 0; descriptor < 3; ++descriptor)
            process.standardDescriptors[static_cast<size_t>(descriptor)]
                = targetOf(holder->second, descriptor);
        result.push_back(std::move(process));
    }
    return result;
}

} // namespace platform
