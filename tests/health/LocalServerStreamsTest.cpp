/*
 * Checks how a database name is led to the files that a server process on this machine holds as
 * its standard streams. Two tables test the separate decisions: whether a descriptor's target
 * counts as an endangered file, and which local port a name reaches. The last test joins them
 * through LocalServerStreams, giving it a lambda in place of the real look at the system. The
 * lambda records the ports it is asked for and answers with made-up listeners, so no server has to
 * run. ReadFor goes first there, and the FilesFor calls behind it draw on what that one look
 * brought.
 */
#include "health/LocalServerStreams.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

platform::DescriptorTarget Closed()
{
    return {};
}

platform::DescriptorTarget Link(const std::string &link, bool regularFile = false)
{
    return {true, link, regularFile};
}

platform::DescriptorTarget File(const std::string &path)
{
    return Link(path, true);
}

// The order in, out, err matters: the position in this list is the descriptor number the tests
// expect later, so a file given as out is reported as 1 and one given as err as 2. The number 4711
// is the same for every listener and no check looks at it.
platform::ListeningProcess Listener(int port, platform::DescriptorTarget in,
                                    platform::DescriptorTarget out, platform::DescriptorTarget err)
{
    return {port, 4711, {in, out, err}};
}

} // namespace

TEST(LocalServerStreams, OnlyARegularFileOtherThanDevNullEndangersAFile)
{
    // Path and flag must both agree. "/dev/null" is harmless even when flagged as a regular file,
    // and "/dev/shm/sem.x" is harmless because the flag is off, though it looks like a path. A
    // name ending in " (deleted)" still counts as a file.
    const struct
    {
        platform::DescriptorTarget target;
        bool endangers;
    } cases[] = {
        {Closed(), false},
        {Link("/dev/null"), false},
        {File("/dev/null"), false},
        {Link("socket:[27445]"), false},
        {Link("pipe:[812]"), false},
        {Link("/dev/pts/0"), false},
        {Link("anon_inode:[eventpoll]"), false},
        {Link("/dev/shm/sem.x"), false}, // as the system says: not a regular file
        {File("/srv/firebird/kunde.fdb"), true},
        {File("/tmp/firebird/fb_init"), true},
        {File("/srv/firebird/alt.fdb (deleted)"), true},
        {File("/var/log/firebird.out"), true},
    };
    // The message adds the flag because "/dev/null" occurs twice and the link text alone would not
    // tell which row failed.
    for (const auto &streamCase : cases)
        EXPECT_EQ(StreamEndangersFile(streamCase.target), streamCase.endangers)
            << streamCase.target.link << (streamCase.target.regularFile ? " (file)" : "");
}

TEST(LocalServerStreams, ANameReachesThisMachinesServerOnItsPort)
{
    // A name without a host, or with a loopback host in whatever case, reaches this machine, and
    // 3050 applies when no port is given. There is no port for another host, even if the name
    // carries one, nor for the service name fbdienst, nor for 99999, which lies above the highest
    // TCP port, 65535.
    const struct
    {
        const char *database;
        std::optional<int> port;
    } cases[] = {
        {"/srv/firebird/kunde.fdb", 3050},
        {"kunde.fdb", 3050},
        {"localhost:kunden", 3050},
        {"localhost:/srv/firebird/kunde.fdb", 3050},
        {"LOCALHOST:/srv/firebird/kunde.fdb", 3050},
        {"127.0.0.1:/srv/firebird/kunde.fdb", 3050},
        {"localhost/3051:/srv/firebird/kunde.fdb", 3051},
        {"127.0.0.1/3052:kunden", 3052},
        {"[::1]/3053:/srv/firebird/kunde.fdb", 3053},
        {"[::1]:/srv/firebird/kunde.fdb", 3050},
        {"inet://localhost:3054//srv/firebird/kunde.fdb", 3054},
        {"inet://localhost//srv/firebird/kunde.fdb", 3050},
        {"localhost/gds_db:/srv/firebird/kunde.fdb", 3050},
        {"srv01:/srv/firebird/kunde.fdb", std::nullopt},
        {"srv01/3051:/srv/firebird/kunde.fdb", std::nullopt},
        {"localhost/fbdienst:/srv/firebird/kunde.fdb", std::nullopt},
        {"localhost/99999:/srv/firebird/kunde.fdb", std::nullopt},
    };
    for (const auto &nameCase : cases)
        EXPECT_EQ(LocalServerPort(nameCase.database), nameCase.port) << nameCase.database;
}

// The server on 3050 holds a database file on standard output, the one on 3051 a log on standard
// error; each database gets the files of the server its name reaches, and one look at the system
// serves the whole run.
TEST(LocalServerStreams, EachDatabaseGetsTheFilesOfItsServerFromOneLook)
{
    TempFolder folder;
    const std::string held = folder.File("kunde.fdb");
    folder.Write("kunde.fdb", "");
    // The link gives the held file a second name, so comparing the path texts would not be enough
    // to recognise it.
    std::filesystem::create_symlink(held, folder.File("verweis.fdb"));
    // The log is just a path here; no such file is written, and its stream is reported all the
    // same.
    const std::string log = folder.File("server.log");

    // Filled by the lambda through a reference, so it is declared before the object that keeps
    // using the lambda.
    std::vector<std::vector<int>> looks;
    LocalServerStreams streams([&](const std::vector<int> &ports) {
        looks.push_back(ports);
        std::vector<platform::ListeningProcess> listeners;
        for (const int port : ports) {
            if (port == 3050)
                listeners.push_back(
                    Listener(3050, Link("socket:[27445]"), File(held), Link("/dev/null")));
            if (port == 3051)
                listeners.push_back(
                    Listener(3051, Link("/dev/null"), Link("/dev/null"), File(log)));
        }
        return listeners;
    });
    streams.ReadFor({held, "srv01:" + held, "localhost/3051:" + held, "localhost:" + held});
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0], (std::vector<int> {3050, 3051})) << "each port once, none for srv01";

    // The path is that of the stream, not of the name asked for: verweis.fdb yields the path of
    // kunde.fdb. A database such as lager.fdb, which was not among the names given to ReadFor,
    // still gets the file of its port's server, but with isTheDatabase false.
    const struct
    {
        std::string database;
        std::vector<ServerStreamFile> files;
    } cases[] = {
        {held, {{1, held, true}}},
        {"localhost:" + held, {{1, held, true}}},
        {"127.0.0.1:" + held, {{1, held, true}}},
        {folder.File("verweis.fdb"), {{1, held, true}}}, // the same file under another name
        {folder.File("lager.fdb"), {{1, held, false}}},
        {"localhost:kunden", {{1, held, false}}}, // an alias: the server alone knows its file
        {"localhost/3051:" + held, {{2, log, false}}},
        {"srv01:" + held, {}},
    };
    for (const auto &databaseCase : cases) {
        SCOPED_TRACE(databaseCase.database);
        const auto files = streams.FilesFor(databaseCase.database);
        // The loop indexes both lists, so unequal sizes have to end the test here.
        ASSERT_EQ(files.size(), databaseCase.files.size());
        for (size_t index = 0; index < files.size(); ++index) {
            EXPECT_EQ(files[index].descriptor, databaseCase.files[index].descriptor);
            EXPECT_EQ(files[index].path, databaseCase.files[index].path);
            EXPECT_EQ(files[index].isTheDatabase, databaseCase.files[index].isTheDatabase);
        }
    }
    EXPECT_EQ(looks.size(), 1u) << "no further look for ports already read";

    // A port not read before is read on its own, when it is first asked for, and nobody there
    // gives nothing.
    EXPECT_TRUE(streams.FilesFor("localhost/3052:" + held).empty());
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[1], std::vector<int> {3052});
}
