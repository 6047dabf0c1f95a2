#include "MainWindowFixture.h"

#include "runs/LocalRoute.h"
#include "support/FirebirdTestDatabase.h"
#include "support/OtherUser.h"

#include <QAction>
#include <QComboBox>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char *const kDatabaseVariable = "WK_ORDINARY_USER_DATABASE";
const char *const kPasswordVariable = "WK_ORDINARY_USER_PASSWORD";
const char *const kMessagesStart = "--- Meldungen ---";

// The main window of an administrator who is neither root nor in the server's group, checking one
// database with the password given in the environment. Started only by the test below, as that
// user, in a process of its own; it prints the messages list and the boxes for that test to judge.
class MainWindowAsOrdinaryUser : public MainWindowFixture
{
};

TEST_F(MainWindowAsOrdinaryUser, DISABLED_ChecksTheDatabaseAsThisUser)
{
    const char *database = std::getenv(kDatabaseVariable);
    const char *password = std::getenv(kPasswordVariable);
    ASSERT_TRUE(database && password) << "started without its database and password";
    ASSERT_NE(::getuid(), 0u) << "meant to run as an ordinary user";
    install("[interbase]\r\nOutputText=" + root.Folder() + "Output.Txt\r\nTempPath=" + root.Folder()
            + "\r\nPath=/usr/bin\r\nisVersion7=True\r\nAdminUser=SYSDBA\r\n"
            + "AdminPassword=" + password + "\r\n");
    auto window = open();
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoValidate")->trigger();

    std::string printed = std::string(kMessagesStart) + "\n";
    for (const std::string &line : window->Messages().Lines())
        printed += line + "\n";
    for (const auto &message : ui.messages)
        printed += "Box: " + message.text + "\n";
    std::fputs(printed.c_str(), stdout);
}

// What the window's check printed as the ordinary user `nobody` (no group of the server), run in
// a process of its own through setpriv; empty when that process did not end well.
std::string checkAsNobody(const std::string &database, const std::string &password)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    ::setenv(kDatabaseVariable, database.c_str(), 1);
    ::setenv(kPasswordVariable, password.c_str(), 1);
    const std::string command
        = "setpriv --reuid=" + std::to_string(kNobodyUser)
          + " --regid=" + std::to_string(kNobodyGroup)
          + " --clear-groups env HOME=/tmp QT_QPA_PLATFORM=offscreen '" + program
          + "' --gtest_also_run_disabled_tests"
            " --gtest_filter=MainWindowAsOrdinaryUser.DISABLED_ChecksTheDatabaseAsThisUser 2>&1";
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer {};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    const int status = pipe ? ::pclose(pipe) : -1;
    ::unsetenv(kDatabaseVariable);
    ::unsetenv(kPasswordVariable);
    EXPECT_EQ(status, 0) << output;
    const std::size_t start = output.find(kMessagesStart);
    return start == std::string::npos ? std::string() : output.substr(start);
}

// A database kept as the server's packages keep theirs (/var/lib/firebird/3.0/data): the folder
// the server's user's and group's alone, the file too (0660). The window's check by an ordinary
// user goes through the running server with the configured password; a wrong password ends with
// the German login line, before any tool runs.
TEST(MainWindowOrdinaryUser, ChecksAServerOwnedDatabaseThroughTheServerAndSaysARefusedLogin)
{
    TempFolder data;
    const std::string database = firebird_test::CreateDatabase(data.File("kunde.fdb"), 10);
    ASSERT_EQ(std::system(("chown -R firebird:firebird '" + data.Folder() + "' && chmod 0770 '"
                           + data.Folder() + "' && chmod 0660 '" + database + "'")
                              .c_str()),
              0);

    const std::string accepted = checkAsNobody(database, firebird_test::SysdbaPassword());
    EXPECT_NE(accepted.find(ServerRouteLine("localhost:" + database)), std::string::npos)
        << accepted;
    EXPECT_NE(accepted.find("Überprüfe " + database + "\nEs wurden keine Fehler gefunden"),
              std::string::npos)
        << accepted;
    EXPECT_EQ(accepted.find(kLoginRefused), std::string::npos) << accepted;

    const std::string refused = checkAsNobody(database, "falsch");
    EXPECT_NE(refused.find(kLoginRefused), std::string::npos) << refused;
    EXPECT_EQ(refused.find("Es wurden keine Fehler gefunden"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("Permission denied"), std::string::npos) << refused;
}

} // namespace
