#include "MainWindowFixture.h"

#include "support/FirebirdTestDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

using Kind = UserInterface::MessageKind;

// The main window on the real tools, with SYSDBA and the local server's password in its settings
// and a folder of databases that the server may use too.
class MainWindowRun : public MainWindowFixture
{
protected:
    TempFolder databases;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        firebird_test::GiveToServer(databases.path().string());
        install("[interbase]\r\nOutputText=" + databases.folder() + "Output.Txt\r\nTempPath="
                + databases.folder() + "\r\nPath=/usr/bin\r\nisVersion7=" + isVersion7()
                + "\r\nAdminUser=SYSDBA\r\nAdminPassword=" + firebird_test::SysdbaPassword()
                + "\r\n");
        window = open();
    }

    // The shipped default: local names run gbak without the service manager.
    virtual std::string isVersion7() const { return "True"; }

    std::string createDatabase(const std::string &name)
    {
        return firebird_test::CreateDatabase(databases.file(name));
    }

    void runOnList(const std::string &list, const char *action)
    {
        window->findChild<QToolButton *>("sbDatenbank")->click();
        window->findChild<QPlainTextEdit *>("meDBList")->setPlainText(QString::fromLocal8Bit(list));
        window->findChild<QAction *>(action)->trigger();
    }

    std::string shownMessages() const
    {
        return window->findChild<QPlainTextEdit *>("meInfo")->toPlainText().toStdString();
    }

    std::unique_ptr<TfmMain> window;
};

} // namespace

TEST_F(MainWindowRun, AListRunOfTwoDatabasesEndsWithTheSuccessBox)
{
    const std::string first = createDatabase("erste.fdb");
    const std::string second = createDatabase("zweite.fdb");
    runOnList(first + "\n" + second, "acDoSweep");

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Information);
    EXPECT_EQ(ui.messages[0].text, "2 Aktionen erfolgreich abgeschlossen");
    const std::string separator(61, '-');
    EXPECT_EQ(shownMessages(), "Sweeping " + first + " ... OK\n" + separator + "\nSweeping "
                                   + second + " ... OK\n" + separator);
}

TEST_F(MainWindowRun, AMissingDatabaseEndsTheListRunWithTheErrorBox)
{
    const std::string missing = databases.file("fehlt.fdb");
    const std::string present = createDatabase("da.fdb");
    runOnList(missing + "\n" + present, "acDoSweep");

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages[0].text, "Bei 1 von 2 Aktionen wurden Fehler festgestellt");
    EXPECT_NE(shownMessages().find("Sweeping " + missing + " ... Fehler"), std::string::npos);
    EXPECT_EQ(shownMessages().find(firebird_test::SysdbaPassword()), std::string::npos);
}

class MainWindowRebuild : public MainWindowRun
{
protected:
    std::string isVersion7() const override { return "False"; }
};

TEST_F(MainWindowRebuild, TheRebuildButtonRebuildsTheComboDatabase)
{
    const std::string database = createDatabase("neu.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoRestruct")->trigger();

    EXPECT_NE(shownMessages().find("Der Neuaufbau wurde erfolgreich abgeschlossen"),
              std::string::npos)
        << shownMessages();
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "10");
}

TEST_F(MainWindowRun, TheBackupButtonBacksTheComboDatabaseUp)
{
    const std::string database = createDatabase("sicher.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoBackup")->trigger();

    EXPECT_NE(shownMessages().find("Sicherung abgeschlossen"), std::string::npos)
        << shownMessages();
    EXPECT_TRUE(std::filesystem::exists(databases.file("sicher.Bak")));
}

TEST_F(MainWindowRun, ASingleRunRemembersTheTypedDatabase)
{
    const std::string database = createDatabase("einzeln.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("AcSweepOff")->trigger();

    EXPECT_TRUE(ui.messages.empty()) << "a single run shows no summary box";
    EXPECT_EQ(window->DatabaseEntries(), std::vector<std::string> {database});
    EXPECT_EQ(window->DatabaseText(), database);
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SWEEP_INTERVAL from MON$DATABASE"),
              "0");
    window.reset();
    EXPECT_EQ(SectionLines(programFile(), "Datenbanken"),
              std::vector<std::string> {"0=" + database});
}
