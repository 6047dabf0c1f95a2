// The least that reading the figures of databases through the running server costs: every
// database of the list is opened through the local server and closed again, in as many parallel
// connections as `wartung zustand` uses, without asking anything. The administrator's password
// comes from ISC_PASSWORD, never from the command line.
//
// Usage: attach-only USER LIST-FILE   (one database path per line)
#include "platform/ProcessEnd.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdLibrary.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kParallelConnections = 8;

std::vector<std::string> readList(const char *path)
{
    std::vector<std::string> databases;
    std::ifstream list(path);
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            databases.push_back("localhost:" + line);
    return databases;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *password = std::getenv("ISC_PASSWORD");
    if (argc != 3 || password == nullptr) {
        std::cerr << "Aufruf: ISC_PASSWORD=... attach-only BENUTZER LISTE\n";
        return 2;
    }
    const std::vector<std::string> databases = readList(argv[2]);
    SharedFirebirdLibrary(); // loaded once, before the connections share it
    std::atomic<std::size_t> next {0};
    std::atomic<int> failures {0};
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < std::min(kParallelConnections, databases.size()); ++i)
        workers.emplace_back([&] {
            for (std::size_t index = next++; index < databases.size(); index = next++) {
                try {
                    FirebirdConnection connection(SharedFirebirdLibrary(), argv[1], password);
                    connection.Open(databases[index]);
                    connection.Close();
                } catch (const std::exception &error) {
                    std::cerr << databases[index] << ": " << error.what() << '\n';
                    ++failures;
                }
            }
        });
    for (std::thread &worker : workers)
        worker.join();
    std::cout << databases.size() - failures << " Datenbanken geöffnet und geschlossen\n";
    std::cout.flush();
    // Ends like wartung does when no engine runs in it.
    platform::EndProcessNow(failures == 0 ? 0 : 1);
}
