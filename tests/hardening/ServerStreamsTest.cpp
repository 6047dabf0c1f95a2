// The standard descriptors of a Firebird server as the health look sees them: a second server of
// the suite's own, started the way Debian starts one (its streams closed, so that its first files
// take their numbers) or with them on /dev/null, and the local server on 3050 as scripts/test
// starts it.
#include "cli/WartungFixture.h"
#include "hardening/PrivateFirebirdServer.h"
#include "platform/ListeningProcesses.h"
#include "platform/TextRules.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const char *const kOverwritten = ": eine Wiederherstellung über den Dienst aus einer "
                                 "unvollständigen Sicherung würde sie überschreiben";
const char *const kRemedy = "Abhilfe: den Firebird-Server mit der systemd-Ergänzung "
                            "/usr/share/wartungskonsole/firebird3.0.service.d/"
                            "wartungskonsole-stdio.conf starten";

// Where descriptor `descriptor` of the process leads, as the system shows it; "(geschlossen)"
// when it is closed.
std::string DescriptorLink(pid_t process, int descriptor)
{
    const std::string path
        = "/proc/" + std::to_string(process) + "/fd/" + std::to_string(descriptor);
    std::array<char, 4096> link {};
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    return length < 0 ? std::string("(geschlossen)") : std::string(link.data(), length);
}

bool IsRegularFile(pid_t process, int descriptor)
{
    const std::string path
        = "/proc/" + std::to_string(process) + "/fd/" + std::to_string(descriptor);
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The cells of the --tsv line of one database.
std::vector<std::string> CellsOf(const std::string &table, const std::string &database)
{
    for (const std::string &line : platform::SplitLines(table))
        if (line.rfind(database + "\t", 0) == 0)
            return TabSeparatedCells(line);
    return {};
}

// Two databases of the suite's own, reachable through `server`; the first held open by an
// application (isql) the whole time.
class ServerStreams : public ::testing::Test
{
protected:
    WartungRun wartung;
    std::string held = firebird_test::CreateDatabase(wartung.Folder().File("gehalten.fdb"), 3);
    std::string other = firebird_test::CreateDatabase(wartung.Folder().File("andere.fdb"), 3);

    // `wartung zustand --tsv` on both databases through the server; the cells of each.
    void Look(const PrivateFirebirdServer &server, std::vector<std::string> &heldCells,
              std::vector<std::string> &otherCells)
    {
        const auto result = wartung.Run("zustand --tsv '" + server.Prefix() + held + "' '"
                                        + server.Prefix() + other + "'");
        heldCells = CellsOf(result.out, server.Prefix() + held);
        otherCells = CellsOf(result.out, server.Prefix() + other);
        ASSERT_EQ(heldCells.size(), 16u) << result.out << result.err;
        ASSERT_EQ(otherCells.size(), 16u) << result.out << result.err;
    }
};

} // namespace

// The state of a daemon whose first file after closing its streams was the database users work
// with: critical for that database, a warning for the other one the same server reaches, each
// with the remedy.
TEST_F(ServerStreams, TheDatabaseOnTheServersStandardOutputIsCriticalAndTheOthersAreWarned)
{
    PrivateFirebirdServer server(held);
    firebird_test::IsqlSession isql(server.Prefix() + held);
    ASSERT_TRUE(isql.Answered()) << isql.Output();
    ASSERT_EQ(DescriptorLink(server.Pid(), 1), held)
        << "descriptor 1 of the server is " << DescriptorLink(server.Pid(), 1);
    ASSERT_TRUE(IsRegularFile(server.Pid(), 1));

    std::vector<std::string> heldCells, otherCells;
    Look(server, heldCells, otherCells);
    const std::string reason
        = "Der Server hält " + held + " auf seiner Standardausgabe" + kOverwritten;
    // The remedy follows the most serious reason; the server's own file that took descriptor 2
    // is named as well, as a warning.
    EXPECT_EQ(heldCells[1], "Kritisch") << heldCells[15];
    EXPECT_EQ(heldCells[15].rfind(reason + "; " + kRemedy, 0), 0u) << heldCells[15];
    EXPECT_EQ(otherCells[1], "Warnung") << otherCells[15];
    EXPECT_EQ(otherCells[15].rfind(reason + "; ", 0), 0u) << otherCells[15];
    EXPECT_THAT(otherCells[15], HasSubstr(kRemedy));
}

// A server started as Debian starts it: what its standard output holds is a file of the server's
// own (Firebird 3.0 opens the files of its lock folder first), which a restore's question would
// overwrite as well; each database it reaches gets a warning that names it.
TEST_F(ServerStreams, AServerStartedAsADaemonIsNamedWithTheFileOnItsStandardOutput)
{
    PrivateFirebirdServer server(PrivateFirebirdServer::Streams::eClosedAsDaemon);
    firebird_test::IsqlSession isql(server.Prefix() + held);
    ASSERT_TRUE(isql.Answered()) << isql.Output();
    const std::string output = DescriptorLink(server.Pid(), 1);
    ASSERT_TRUE(IsRegularFile(server.Pid(), 1) && output != "/dev/null")
        << "descriptor 1 of the server started with closed streams is " << output;
    ASSERT_NE(output, held) << "a file of the server's own";

    std::vector<std::string> heldCells, otherCells;
    Look(server, heldCells, otherCells);
    const std::string reason
        = "Der Server hält " + output + " auf seiner Standardausgabe" + kOverwritten;
    for (const auto *cells : {&heldCells, &otherCells}) {
        EXPECT_EQ((*cells)[1], "Warnung") << (*cells)[15];
        EXPECT_THAT((*cells)[15], HasSubstr(reason));
        EXPECT_THAT((*cells)[15], HasSubstr(kRemedy));
    }
}

// Started with its streams on /dev/null the server endangers nothing, and the look says nothing
// about it.
TEST_F(ServerStreams, AServerWithItsStreamsOnDevNullIsNotMentioned)
{
    PrivateFirebirdServer server(PrivateFirebirdServer::Streams::eDevNull);
    firebird_test::IsqlSession isql(server.Prefix() + held);
    ASSERT_TRUE(isql.Answered()) << isql.Output();
    for (int descriptor = 0; descriptor < 3; ++descriptor)
        ASSERT_EQ(DescriptorLink(server.Pid(), descriptor), "/dev/null") << descriptor;

    std::vector<std::string> heldCells, otherCells;
    Look(server, heldCells, otherCells);
    for (const auto *cells : {&heldCells, &otherCells}) {
        EXPECT_EQ((*cells)[1], "OK") << (*cells)[15];
        EXPECT_THAT((*cells)[15], Not(HasSubstr("Der Server hält")));
    }
}

// scripts/test starts the local server with its standard input, output and error on /dev/null.
TEST(LocalServerStreams, TheLocalServerOn3050HasDevNullOnItsStandardDescriptors)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    const auto listeners = platform::ProcessesListeningOn({3050});
    ASSERT_EQ(listeners.size(), 1u) << "the process listening on 3050 (the suite runs as root)";
    const long server = listeners[0].processId;
    std::array<char, 256> program {};
    const std::string exe = "/proc/" + std::to_string(server) + "/exe";
    ASSERT_GT(::readlink(exe.c_str(), program.data(), program.size() - 1), 0);
    EXPECT_STREQ(program.data(), "/usr/sbin/firebird");
    for (int descriptor = 0; descriptor < 3; ++descriptor)
        EXPECT_EQ(DescriptorLink(static_cast<pid_t>(server), descriptor), "/dev/null")
            << "descriptor " << descriptor << " of the local server (process " << server << ")";
}
