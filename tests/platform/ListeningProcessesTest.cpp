#include "platform/ListeningProcesses.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

// A socket listening on a free port of the loopback address (IPv4 or IPv6); gives its port.
int listenOnLoopback(int family, int &port)
{
    const int fd = ::socket(family, SOCK_STREAM, 0);
    sockaddr_storage address {};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto &ipv4 = reinterpret_cast<sockaddr_in &>(address);
        ipv4.sin_family = AF_INET;
        ipv4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof ipv4;
    } else {
        auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(address);
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_addr = in6addr_loopback;
        length = sizeof ipv6;
    }
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    if (fd < 0 || ::bind(fd, generic, length) != 0 || ::listen(fd, 1) != 0
        || ::getsockname(fd, generic, &length) != 0)
        return -1;
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in &>(address).sin_port
                                   : reinterpret_cast<sockaddr_in6 &>(address).sin6_port);
    return fd;
}

// A child process that listens on an IPv4 and an IPv6 port with standard input closed, standard
// output on a regular file and standard error on /dev/null, as long as the test runs.
class ListeningChild
{
public:
    explicit ListeningChild(const std::string &outputFile)
    {
        int ports[2] = {0, 0};
        const int ipv4 = listenOnLoopback(AF_INET, ports[0]);
        const int ipv6 = listenOnLoopback(AF_INET6, ports[1]);
        const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        int ready[2] = {-1, -1};
        if (ipv4 < 0 || ipv6 < 0 || output < 0 || null < 0 || ::pipe(ready) != 0)
            throw std::runtime_error("the listening child cannot be prepared");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::close(STDIN_FILENO);
            const char done = 1;
            if (::write(ready[1], &done, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        for (const int fd : {ipv4, ipv6, output, null, ready[1]})
            ::close(fd);
        char done = 0;
        const bool arranged = m_pid > 0 && ::read(ready[0], &done, 1) == 1;
        ::close(ready[0]);
        if (!arranged) {
            if (m_pid > 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
            throw std::runtime_error("the listening child cannot be started");
        }
        m_ipv4Port = ports[0];
        m_ipv6Port = ports[1];
    }
    ~ListeningChild()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    ListeningChild(const ListeningChild &) = delete;
    ListeningChild &operator=(const ListeningChild &) = delete;

    pid_t Pid() const { return m_pid; }
    int Ipv4Port() const { return m_ipv4Port; }
    int Ipv6Port() const { return m_ipv6Port; }

private:
    pid_t m_pid = -1;
    int m_ipv4Port = 0;
    int m_ipv6Port = 0;
};

// A port of the loopback address that nobody listens on now.
int unusedPort()
{
    int port = 0;
    const int fd = listenOnLoopback(AF_INET, port);
    ::close(fd);
    return port;
}

} // namespace

TEST(ListeningProcesses, FindsTheListenerOfEachPortWithWhereItsStandardDescriptorsPoint)
{
    TempFolder folder;
    const std::string output = folder.File("ausgabe.txt");
    ListeningChild child(output);
    const int nobody = unusedPort();

    const auto found = platform::ProcessesListeningOn({child.Ipv4Port(), nobody, child.Ipv6Port()});
    ASSERT_EQ(found.size(), 2u) << "the IPv4 and the IPv6 port, not the one nobody listens on";
    for (const platform::ListeningProcess &process : found) {
        SCOPED_TRACE(process.port);
        EXPECT_TRUE(process.port == child.Ipv4Port() || process.port == child.Ipv6Port());
        EXPECT_EQ(process.processId, child.Pid());
        const auto &in = process.standardDescriptors[0];
        const auto &out = process.standardDescriptors[1];
        const auto &err = process.standardDescriptors[2];
        EXPECT_FALSE(in.open) << in.link;
        EXPECT_TRUE(out.open);
        EXPECT_EQ(out.link, output);
        EXPECT_TRUE(out.regularFile);
        EXPECT_TRUE(err.open);
        EXPECT_EQ(err.link, "/dev/null");
        EXPECT_FALSE(err.regularFile);
    }
    EXPECT_TRUE(platform::ProcessesListeningOn({nobody}).empty());
    EXPECT_TRUE(platform::ProcessesListeningOn({}).empty());
}

namespace {

TEST(SomeoneListensOn, ASocketOfThisProcessCountsUntilItIsClosed)
{
    for (const int family : {AF_INET, AF_INET6}) {
        int port = 0;
        const int fd = listenOnLoopback(family, port);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(platform::SomeoneListensOn(port)) << port;
        ::close(fd);
        EXPECT_FALSE(platform::SomeoneListensOn(port)) << port;
    }
}

} // namespace
