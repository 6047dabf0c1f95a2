/*
 * Drives the isql-fb command line tool to build and query databases. CreateDatabase and QueryValue
 * each compose a script and hand it to runIsql, which logs in with the password from
 * SysdbaPassword and turns a failing exit status into an exception carrying the tool's output.
 * CreateDatabase then passes the new file to the server's user. ServerRunning stands apart and
 * just tries a TCP connection.
 */
#include "support/FirebirdTestDatabase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace firebird_test {
namespace {

const char *const kPasswordFile = "/etc/firebird/3.0/SYSDBA.password";

// Runs isql-fb with a script on standard input; returns everything it printed.
std::string runIsql(const std::string &arguments, const std::string &script)
{
    // The process id keeps test programs running side by side from overwriting each other's
    // script.
    const auto scriptFile = std::filesystem::temp_directory_path()
                            / ("wk-isql-" + std::to_string(::getpid()) + ".sql");
    {
        // The inner block closes the stream, so the whole script is on disk before the shell opens
        // it.
        std::ofstream out(scriptFile, std::ios::trunc);
        out << script;
    }
    // The login travels in the environment of this one command. Error output is merged into
    // standard output so that the exception below can quote it.
    const std::string command = "ISC_USER=SYSDBA ISC_PASSWORD='" + SysdbaPassword()
                                + "' isql-fb -q " + arguments + " < '" + scriptFile.string()
                                + "' 2>&1";
    std::string output;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("isql-fb cannot be started");
    std::array<char, 4096> buffer {};
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), read);
    // pclose waits for the command to end and gives its exit status, so the script can be removed
    // afterwards.
    const int status = ::pclose(pipe);
    std::filesystem::remove(scriptFile);
    if (status != 0)
        throw std::runtime_error("isql-fb failed: " + output);
    return output;
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string SysdbaPassword()
{
    std::ifstream in(kPasswordFile);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "ISC_PASSWORD=";
        // The key must start the line. One pair of surrounding quotes is dropped:
        // ISC_PASSWORD="abc" gives abc. A file that cannot be opened yields no lines and ends in
        // the exception below.
        if (line.rfind(key, 0) == 0) {
            std::string value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    throw std::runtime_error(std::string("Firebird: no SYSDBA password in ") + kPasswordFile
                             + " (is firebird3.0-server installed? run scripts/test)");
}

bool ServerRunning()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(3050);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected
        = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string CreateDatabase(const std::string &path, int rows)
{
    // isql refuses to create a database over an existing file; removing a missing one is no error.
    std::filesystem::remove(path);
    std::ostringstream script;
    // The block contains semicolons, so the terminator is switched to ^ around it; otherwise isql
    // would cut the block at its first semicolon. With rows = 3 the table gets IDs 1 to 3, named
    // "Eintrag 1" to "Eintrag 3"; with 0 it stays empty.
    script << "create database '" << path << "' default character set WIN1252;\n"
           << "create table ITEMS (ID integer not null primary key, NAME varchar(60));\n"
           << "commit;\n"
           << "set term ^;\n"
           << "execute block as declare i integer = 1; begin\n"
           << "  while (i <= " << rows << ") do begin\n"
           << "    insert into ITEMS values (:i, 'Eintrag ' || :i); i = i + 1; end\n"
           << "end^\n"
           << "set term ;^\n"
           << "commit;\n";
    runIsql("", script.str());
    // The embedded engine creates the file as the calling user, so ownership has to change before
    // the server can write to it.
    GiveToServer(path);
    return path;
}

std::string QueryValue(const std::string &database, const std::string &sql)
{
    // The semicolon is added here, so sql comes without one. isql pads its columns and prints
    // blank lines, which trimmed cuts off at both ends.
    const std::string output = runIsql("'" + database + "'", "set heading off;\n" + sql + ";\n");
    return trimmed(output);
}

void GiveToServer(const std::string &path)
{
    // A folder also needs the execute bits, or the server could not reach the files inside it.
    const char *mode = std::filesystem::is_directory(path) ? "0777" : "0666";
    const std::string command
        = "chown firebird:firebird '" + path + "' && chmod " + mode + " '" + path + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot give " + path + " to the server's user");
}

} // namespace firebird_test
