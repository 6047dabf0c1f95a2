/*
 * Checks that the log facility sends messages over TCP, keeps working when nobody listens, and
 * writes a log file only while that is switched on. A small loopback server stands in for the
 * receiver: the facility connects to its port, sends, and is destroyed before the server reads.
 * The remaining checks compare the facility's description of its outputs and the log file's text.
 */
#include "settings/Logging.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A log dispatcher on 127.0.0.1 at a free port, reading what one connection sends.
class Dispatcher
{
public:
    Dispatcher()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        // The port stays zero from the initialisation, so the system picks a free one. getsockname
        // can report it only after bind, hence the order of the calls below.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || listen(m_listener, 1) != 0
            || getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
    }
    ~Dispatcher() { close(m_listener); }

    int Port() const { return m_port; }

    // What the first connection sent before the sender closed it.
    std::string Received()
    {
        // The sender may already have closed: the connection waits in the listen queue with its
        // data until it is accepted here.
        const int connection = accept(m_listener, nullptr, nullptr);
        std::string text;
        char buffer[1024];
        ssize_t count = 0;
        // read returns 0 only once the sender has closed its end, so calling this while the sender
        // is still connected would block.
        while ((count = read(connection, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(count));
        close(connection);
        return text;
    }

private:
    int m_listener = -1;
    int m_port = 0;
};

TEST(LogFacility, SendsToTheDispatcherOverTcp)
{
    Dispatcher dispatcher;
    {
        // The inner scope destroys the facility and so ends its connection, which Received() needs
        // in order to return.
        LogFacility facility;
        facility.SetEnabled(true);
        facility.ConnectToDispatcher(dispatcher.Port());
        EXPECT_TRUE(facility.ConnectedToDispatcher());
        EXPECT_EQ(facility.DescribeOutputs(),
                  "Aktiv: Ja; LiveViewer: Nein; LogFile: Nein (); Verbindung: TCP 127.0.0.1:"
                      + std::to_string(dispatcher.Port()));
        facility.LogMessage("Nachricht", "Wert");
    }
    EXPECT_NE(dispatcher.Received().find("Nachricht = Wert"), std::string::npos);
}

TEST(LogFacility, AMissingDispatcherLeavesTheProgramRunning)
{
    int port = 0;
    {
        // Taking a port and closing its listener at once gives a number on which nothing is
        // expected to listen.
        Dispatcher closed;
        port = closed.Port();
    }
    LogFacility facility;
    facility.SetEnabled(true);
    facility.ConnectToDispatcher(port);
    EXPECT_FALSE(facility.ConnectedToDispatcher());
    EXPECT_NE(facility.DescribeOutputs().find("(nicht erreichbar)"), std::string::npos);
    // Logging after a failed connection must stay harmless to the caller.
    EXPECT_NO_THROW(facility.LogMessage("Nachricht", "Wert"));
}

TEST(LogFacility, WritesTheLogFileWhereItIsTold)
{
    TempFolder folder;
    LogFacility facility;
    facility.SetEnabled(true);
    facility.SetLogFileActive(true);
    facility.SetLogFile(folder.Folder(), "prog.csl");
    EXPECT_EQ(facility.DescribeOutputs(), "Aktiv: Ja; LiveViewer: Nein; LogFile: Ja ("
                                              + folder.File("prog.csl") + "); Verbindung: lokal");
    facility.LogMessage("Eins", "1");
    facility.LogMessage("Zwei", "2");
    // Read while the facility is alive, so each message must have reached the file when LogMessage
    // returns. Finding both shows that the second does not replace the first.
    const std::string log = folder.Read("prog.csl");
    EXPECT_NE(log.find("Eins = 1\n"), std::string::npos);
    EXPECT_NE(log.find("Zwei = 2\n"), std::string::npos);

    // Switching the file off must stop the output even though the path is still set, so the text
    // has to equal the earlier copy exactly.
    facility.SetLogFileActive(false);
    facility.LogMessage("Drei", "3");
    EXPECT_EQ(folder.Read("prog.csl"), log);
}

} // namespace
