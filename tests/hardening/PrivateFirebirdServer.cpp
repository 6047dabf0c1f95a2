#include "hardening/PrivateFirebirdServer.h"

#include "support/FirebirdTestDatabase.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char **environ;

namespace {

const char *const kServerProgram = "/usr/sbin/firebird";
const char *const kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";
const char *const kMessageFile = "/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg";
const char *const kConfigurationFolder = "/etc/firebird/3.0/";

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port of 127.0.0.1 that nobody listens on now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("no free port for a second Firebird server");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool connected
        = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

void copyFile(const std::string &from, const std::filesystem::path &to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void writeText(const std::filesystem::path &path, const std::string &text)
{
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file || std::fputs(text.c_str(), file) < 0 || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

PrivateFirebirdServer::PrivateFirebirdServer(Streams streams)
    : m_streams(streams), m_port(freePort())
{
    writeConfiguration();
    Start();
}

PrivateFirebirdServer::PrivateFirebirdServer(const std::string &standardOutputFile)
    : m_streams(Streams::eClosedAsDaemon),
      m_standardOutputFile(standardOutputFile),
      m_port(freePort())
{
    writeConfiguration();
    Start();
}

PrivateFirebirdServer::~PrivateFirebirdServer()
{
    if (Running())
        Stop(SIGKILL);
}

std::string PrivateFirebirdServer::Prefix() const
{
    return "localhost/" + std::to_string(m_port) + ":";
}

void PrivateFirebirdServer::writeConfiguration() const
{
    const std::filesystem::path root = m_root.Path();
    std::filesystem::create_directories(root / "lock");
    std::filesystem::create_directories(root / "intl");
    copyFile(kMessageFile, root / "firebird.msg");
    copyFile(std::string(kConfigurationFolder) + "plugins.conf", root / "plugins.conf");
    copyFile(std::string(kConfigurationFolder) + "fbintl.conf", root / "intl" / "fbintl.conf");
    // The character sets' module as a file of its own: through a link to the system's module the
    // server knows no character set beyond the built-in ones ("CHARACTER SET WIN1252 is not
    // defined").
    copyFile("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so",
             root / "intl" / "libfbintl.so");
    // A copy, because one database file must never be opened by two servers at once.
    copyFile(kSecurityDatabase, root / "security3.fdb");
    writeText(root / "firebird.conf",
              "RemoteServicePort = " + std::to_string(m_port)
                  + "\nRemoteBindAddress = localhost\nServerMode = Super\nUdfAccess = None\n"
                    "SecurityDatabase = "
                  + (root / "security3.fdb").string() + "\n");
    writeText(root / "databases.conf", "");
    std::vector<std::filesystem::path> owned {root};
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        owned.push_back(entry.path());
    for (const auto &path : owned) {
        if (!std::filesystem::is_symlink(path))
            firebird_test::GiveToServer(path.string());
    }
}

void PrivateFirebirdServer::Start()
{
    if (Running())
        return;
    const passwd *user = ::getpwnam("firebird");
    if (!user)
        throw std::runtime_error("the server's user firebird does not exist");

    // Everything the child needs is prepared before fork: after it only system calls are made.
    std::vector<std::string> variables {"FIREBIRD=" + m_root.Path().string(),
                                        "FIREBIRD_LOCK=" + (m_root.Path() / "lock").string()};
    for (char **entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (text.rfind("FIREBIRD=", 0) != 0 && text.rfind("FIREBIRD_LOCK=", 0) != 0)
            variables.push_back(text);
    }
    std::vector<char *> envp;
    for (auto &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The server closes every descriptor but 2 as it starts, unless it runs with -d (which changes
    // nothing else for a SuperServer): streams the suite chose are kept with it.
    char program[] = "/usr/sbin/firebird";
    char keepStreams[] = "-d";
    char *argv[]
        = {program,
           m_streams == Streams::eClosedAsDaemon && m_standardOutputFile.empty() ? nullptr
                                                                                 : keepStreams,
           nullptr};
    // The server writes its own messages to firebird.log in its folder.
    const std::string log = (m_root.Path() / "firebird.log").string();
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const bool closeStreams = m_streams == Streams::eClosedAsDaemon;
    const int heldOutput = m_standardOutputFile.empty()
                               ? -1
                               : ::open(m_standardOutputFile.c_str(), O_RDWR | O_CLOEXEC);
    if (!m_standardOutputFile.empty() && heldOutput < 0)
        throw std::runtime_error("cannot open " + m_standardOutputFile);
    const std::string rootText = m_root.Path().string();

    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
            if (closeStreams)
                ::close(stream);
            else if (null >= 0)
                ::dup2(null, stream);
        }
        if (heldOutput >= 0)
            ::dup2(heldOutput, STDOUT_FILENO);
        if (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0
            || ::setuid(user->pw_uid) != 0 || ::chdir(rootText.c_str()) != 0)
            ::_exit(126);
        ::execve(kServerProgram, argv, envp.data());
        ::_exit(127);
    }
    if (null >= 0)
        ::close(null);
    if (heldOutput >= 0)
        ::close(heldOutput);
    if (pid < 0)
        throw std::runtime_error("the second Firebird server cannot be started");
    m_pid = pid;

    for (int attempt = 0; attempt < 100; ++attempt) {
        if (answers(m_port))
            return;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("the second Firebird server ended at its start; see " + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Stop(SIGKILL);
    throw std::runtime_error("the second Firebird server does not answer on port "
                             + std::to_string(m_port));
}

void PrivateFirebirdServer::Stop(int signal)
{
    if (!Running())
        return;
    ::kill(m_pid, signal);
    for (int attempt = 0; attempt < 200; ++attempt) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}
