/*
 * Compares what HealthReader reads through a running local Firebird server with what the command
 * line tools say about the same database. The fixture creates a fresh database for each of its
 * tests, Gfix changes its state, ReadAndJudge reads and judges it, and FbstatHeader gives the
 * independent second view. These tests need the server, the SYSDBA password and the programs gfix
 * and fbstat. The last test checks only how connection names are formed and opens no database.
 */
#include "health/HealthReader.h"
#include "health/HealthVerdict.h"
#include "operations/LocalServer.h"
#include "server/FirebirdLibrary.h"
#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

// What a command prints on standard output and standard error together.
std::string ShellOutput(const std::string &command)
{
    std::string output;
    // Standard error is merged in because Gfix recognises a failure by the printed text and not by
    // an exit status.
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer {};
    // The buffer is not terminated by a zero, so exactly the number of bytes read is appended.
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), read);
    ::pclose(pipe);
    return output;
}

// The header page as fbstat -h prints it: "Page size" -> "8192", "Sweep interval:" -> ...
std::map<std::string, std::string> FbstatHeader(const std::string &path)
{
    std::map<std::string, std::string> header;
    std::istringstream lines(ShellOutput("fbstat -h '" + path + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        // A line of interest is indented and has a tab between key and value. In "\tSweep
        // interval:\t\t4711" the key starts at 1, the gap is at 16, and the value follows the run
        // of tabs. Headings and blank lines lack that second tab and are skipped.
        const size_t tab = line.find_first_not_of("\t ");
        const size_t gap = line.find('\t', tab);
        if (tab == std::string::npos || gap == std::string::npos)
            continue;
        std::string key = line.substr(tab, gap - tab);
        if (!key.empty() && key.back() == ':')
            key.pop_back();
        const size_t value = line.find_first_not_of('\t', gap);
        // A key without a value still gets an entry, so at() finds Attributes even when no
        // attribute is listed.
        header[key] = value == std::string::npos ? "" : line.substr(value);
    }
    return header;
}

class HealthReaderFirebirdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp also keeps the test's body from running.
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
        // Connections through localhost open the file in the server's process, so that process
        // needs access to the folder.
        firebird_test::GiveToServer(m_folder.Path().string());
        m_path = firebird_test::CreateDatabase(m_folder.File("zustand.fdb"), 3);
    }

    // gfix through the server with the administrator's credentials in the environment.
    void Gfix(const std::string &arguments)
    {
        const std::string output = ShellOutput("ISC_USER=SYSDBA ISC_PASSWORD='" + m_password
                                               + "' gfix " + arguments + " localhost:" + m_path);
        // gfix prints nothing when it succeeds. The assertion leaves only this helper; the calling
        // test goes on.
        ASSERT_EQ(output, "") << arguments;
    }

    DatabaseHealth ReadAndJudge(const std::string &database)
    {
        HealthReader reader(m_library, "SYSDBA", m_password);
        DatabaseHealth health = reader.Read(database);
        // Judging fills in level and reasons, so callers get figures and verdict together,
        // measured at the default thresholds.
        JudgeHealth(health, HealthThresholds {});
        return health;
    }

    TempFolder m_folder;
    std::string m_path;
    std::string m_password = firebird_test::SysdbaPassword();
    FirebirdLibrary m_library;
};

} // namespace

TEST_F(HealthReaderFirebirdTest, FiguresOfAFreshDatabaseEqualTheHeaderFbstatPrints)
{
    // An unusual sweep interval shows that the value is really read. It is set before the first
    // header is taken, so that this change does not fall between the two headers.
    Gfix("-h 4711");
    const auto before = FbstatHeader(m_path);
    const DatabaseHealth health = ReadAndJudge(m_path);
    const auto after = FbstatHeader(m_path);

    ASSERT_TRUE(health.figures) << health.error;
    const DatabaseFigures &figures = *health.figures;
    EXPECT_EQ(std::to_string(figures.pageSize), before.at("Page size"));
    EXPECT_EQ(OdsText(figures), before.at("ODS version"));
    EXPECT_EQ(figures.sweepInterval, 4711u);
    EXPECT_EQ(before.at("Sweep interval"), "4711");
    EXPECT_TRUE(figures.forcedWrites);
    EXPECT_NE(before.at("Attributes").find("force write"), std::string::npos);
    // The reading starts transactions of its own: its counters lie between the two headers.
    const std::uint64_t nextBefore = std::stoull(before.at("Next transaction"));
    const std::uint64_t nextAfter = std::stoull(after.at("Next transaction"));
    EXPECT_GE(figures.nextTransaction, nextBefore);
    EXPECT_LE(figures.nextTransaction, nextAfter);
    // Bounds what one reading may cost: the counter advances by three transactions at most.
    EXPECT_LE(nextAfter - nextBefore, 3u);
    EXPECT_GE(figures.oldestActive, std::stoull(before.at("Oldest active")));
    EXPECT_LE(figures.oldestActive, std::stoull(after.at("Oldest active")));
    EXPECT_GE(figures.oldestTransaction, std::stoull(before.at("Oldest transaction")));
    EXPECT_LE(figures.oldestTransaction, std::stoull(after.at("Oldest transaction")));
    EXPECT_GE(figures.oldestSnapshot, std::stoull(before.at("Oldest snapshot")));
    EXPECT_LE(figures.oldestSnapshot, std::stoull(after.at("Oldest snapshot")));
    // Page count times page size must give the size of the file on disk.
    EXPECT_EQ(figures.SizeBytes(), std::filesystem::file_size(m_path));
    EXPECT_EQ(figures.shutdown, ShutdownMode::eOnline);
    EXPECT_EQ(figures.backup, BackupState::eNormal);
    EXPECT_EQ(figures.otherAttachments, 0);
    // The message is evaluated only when the check fails, and then there is an owner to
    // dereference.
    EXPECT_FALSE(figures.oldestActiveOwner) << OwnerText(*figures.oldestActiveOwner);
    EXPECT_EQ(health.level, HealthLevel::eOk) << ReasonsText(health);
    // The reading left nothing open behind it: the oldest active transaction moves on.
    EXPECT_EQ(FbstatHeader(m_path).at("Oldest active"), after.at("Oldest active"));
}

TEST_F(HealthReaderFirebirdTest, ForcedWritesOffAndAShutDownDatabaseAreWarningsWithTheirReasons)
{
    Gfix("-write async");
    DatabaseHealth health = ReadAndJudge(m_path);
    ASSERT_TRUE(health.figures) << health.error;
    EXPECT_FALSE(health.figures->forcedWrites);
    EXPECT_EQ(FbstatHeader(m_path).at("Attributes").find("force write"), std::string::npos);
    EXPECT_EQ(health.level, HealthLevel::eWarning);
    EXPECT_EQ(health.reasons, std::vector<std::string> {"Forced Writes ist ausgeschaltet"});

    // Takes back the first change, so that the second verdict has the shutdown as its only reason.
    Gfix("-write sync");
    // The multi mode still admits the administrator, which is why the reader can connect and
    // report it.
    Gfix("-shut multi -force 0");
    health = ReadAndJudge(m_path);
    // Back online before the assertions, since a failing one would leave the test with the
    // database still shut down.
    Gfix("-online");
    ASSERT_TRUE(health.figures) << health.error;
    EXPECT_EQ(health.figures->shutdown, ShutdownMode::eMulti);
    EXPECT_EQ(health.level, HealthLevel::eWarning);
    EXPECT_EQ(health.reasons, std::vector<std::string> {"Die Datenbank ist abgeschaltet (multi)"});
}

TEST_F(HealthReaderFirebirdTest, MissingDatabaseIsAnErrorWithTheServersMessage)
{
    const std::string missing = m_folder.File("fehlt.fdb");
    const DatabaseHealth health = ReadAndJudge(missing);
    EXPECT_FALSE(health.figures);
    EXPECT_EQ(health.level, HealthLevel::eError);
    ASSERT_EQ(health.reasons.size(), 1u);
    // The wording is the server's, so only the path is looked for in it.
    EXPECT_NE(health.reasons[0].find(missing), std::string::npos) << health.reasons[0];
}

// An absolute path is cleaned of its ".." and gets the prefix, a relative path with a slash is
// first resolved against the current directory, and a bare name passes as it is. A name that
// already has a host stays unchanged, even when a drive letter adds a second colon.
TEST(HealthConnectionNameTest, LocalNamesGoThroughTheLocalServerRemoteNamesStayAsGiven)
{
    EXPECT_EQ(ThroughLocalServer("/srv/db/kunde.fdb"), "localhost:/srv/db/kunde.fdb");
    EXPECT_EQ(ThroughLocalServer("/srv/db/../db/kunde.fdb"), "localhost:/srv/db/kunde.fdb");
    EXPECT_EQ(ThroughLocalServer("employee"), "localhost:employee"); // an alias
    EXPECT_EQ(ThroughLocalServer("db/kunde.fdb"),
              "localhost:" + (std::filesystem::current_path() / "db/kunde.fdb").string());
    EXPECT_EQ(ThroughLocalServer("srv01:/data/kunde.fdb"), "srv01:/data/kunde.fdb");
    EXPECT_EQ(ThroughLocalServer("localhost:/data/kunde.fdb"), "localhost:/data/kunde.fdb");
    EXPECT_EQ(ThroughLocalServer("srv01:C:\\Daten\\kunde.gdb"), "srv01:C:\\Daten\\kunde.gdb");
}
