#include "WartungFixture.h"

#include "runs/LocalRoute.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::Not;

// Local names are reached the way the server's users reach them: through the running server where
// it opens the file, the program's own engine only where it cannot, and neither where nobody can.
namespace {

void setSettingsValue(const WartungRun &wartung, const std::string &key, const std::string &value)
{
    const std::string path = wartung.Folder().File("Setting.Ini");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = std::regex_replace(text, std::regex(key + "=[^\n]*"), key + "=" + value);
    std::ofstream(path, std::ios::trunc) << text;
}

void makeRootsOnly(const std::string &path)
{
    ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
}

} // namespace

// A login the server refuses stops the run before any step, as a settings error, in German and
// with the server's own line; an empty password too. The health figures say the same.
TEST(LocalRoute, ARefusedLoginStopsTheRunWithExitTwoBeforeAnyStep)
{
    WartungRun wartung;
    const std::string database = firebird_test::CreateDatabase(wartung.Folder().File("k.fdb"), 3);
    for (const std::string password : {"falsch", ""}) {
        SCOPED_TRACE("password '" + password + "'");
        setSettingsValue(wartung, "AdminPassword", password);
        const auto check = wartung.Run("pruefen '" + database + "'");
        EXPECT_EQ(check.status, 2) << check.out << check.err;
        EXPECT_THAT(check.out, HasSubstr(std::string(kLoginRefused)
                                         + "\nYour user name and "
                                           "password are not defined"));
        EXPECT_THAT(check.out, Not(HasSubstr("Überprüfe")));
        const auto health = wartung.Run("zustand '" + database + "'");
        EXPECT_EQ(health.status, 2) << health.out << health.err;
        EXPECT_THAT(health.err, HasSubstr(kLoginRefused));
    }
}

// A file of root's that the server's user may not open: the check and the health figures both use
// the program's own engine and agree; nothing goes through the server.
TEST(LocalRoute, CheckAndHealthOfAFileTheServerCannotOpenBothUseTheOwnEngine)
{
    WartungRun wartung;
    const std::string database = firebird_test::CreateDatabase(wartung.Folder().File("k.fdb"), 4);
    makeRootsOnly(database);
    const auto check = wartung.Run("pruefen '" + database + "'");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_THAT(check.out, HasSubstr("Es wurden keine Fehler gefunden"));
    EXPECT_THAT(check.out, Not(HasSubstr(ServerRouteLine(""))));
    const auto health = wartung.Run("zustand --tsv '" + database + "'");
    EXPECT_EQ(health.status, 0) << health.out << health.err;
    EXPECT_THAT(health.out, HasSubstr(database + "\tOK\t"));
}

// Neither the server's user nor this one may open the file: refused before any tool runs, with the
// line that names who lacks access to what.
TEST(LocalRoute, AFileNeitherCanOpenIsRefusedNamingWhoLacksAccess)
{
    WartungRun wartung;
    const std::string database = firebird_test::CreateDatabase(wartung.Folder().File("k.fdb"), 4);
    makeRootsOnly(database);
    // The settings of an ordinary user: readable by it, its own output file.
    const std::string settings = wartung.Folder().File("andere");
    std::filesystem::create_directories(settings);
    for (const char *file : {"Setting.Ini", "wartungskonsole.ini"})
        std::filesystem::copy_file(wartung.Folder().File(file), settings + "/" + file);
    ASSERT_EQ(::chown(settings.c_str(), 65534, 65534), 0);
    for (const char *file : {"", "/Setting.Ini", "/wartungskonsole.ini"})
        ASSERT_EQ(::chown((settings + file).c_str(), 65534, 65534), 0);
    std::ifstream in(settings + "/Setting.Ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = std::regex_replace(text, std::regex("OutputText=[^\n]*"),
                              "OutputText=" + settings + "/Output.Txt");
    std::ofstream(settings + "/Setting.Ini", std::ios::trunc) << text;
    wartung.UseSettingsFolder(settings);

    const auto check = wartung.Run("pruefen '" + database + "'", {},
                                   "setpriv --reuid=nobody --regid=nogroup --clear-groups");
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_THAT(check.out, HasSubstr("Die Datenbank " + database
                                     + " ist nicht zu erreichen: der Benutzer firebird des "
                                       "laufenden Firebird-Servers darf die Datei oder ihren "
                                       "Ordner nicht öffnen, und dieser Benutzer (nobody) darf "
                                       "die Datei nicht lesen und schreiben. Abhilfe: "));
    EXPECT_THAT(check.out, Not(HasSubstr("Überprüfe"))) << "no tool ran";
}

// The nightly backup of an idle database goes through the server, so its users connect all the
// while, with the flag on and off.
class BackupWhileUsersConnect : public ::testing::TestWithParam<bool>
{
};

TEST_P(BackupWhileUsersConnect, AnIsqlConnectionThroughTheServerSucceedsWhileTheBackupRuns)
{
    WartungRun wartung(GetParam());
    const std::string database
        = firebird_test::CreateDatabase(wartung.Folder().File("gross.fdb"), 300000);
    const auto started = wartung.Start("sichern '" + database + "'");
    // The backup is under way once its line is out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        std::ifstream out(started.out);
        const std::string text((std::istreambuf_iterator<char>(out)),
                               std::istreambuf_iterator<char>());
        writing = text.find("Beginne Sicherung") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(writing) << "the backup did not start";
    firebird_test::IsqlSession user("localhost:" + database);
    EXPECT_TRUE(user.Answered()) << user.Output();
    EXPECT_EQ(::kill(started.pid, 0), 0) << "the backup still runs";
    user.Send("select count(*) from ITEMS;\n");
    user.End();
    EXPECT_THAT(user.Output(), HasSubstr("300000"));
    EXPECT_THAT(user.Output(), Not(HasSubstr("Statement failed")));
    const auto result = wartung.Finish(started);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr(ServerRouteLine("localhost:" + database)));
}

INSTANTIATE_TEST_SUITE_P(IsVersion7, BackupWhileUsersConnect, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "On" : "Off"; });
