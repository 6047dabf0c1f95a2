#include "MainWindowFixture.h"

#include "LiveUserInterface.h"
#include "runs/gui/ProgressWindow.h"
#include "server/gui/MessageWindowDialog.h"
#include "support/FirebirdTestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <set>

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
        firebird_test::GiveToServer(databases.Path().string());
        install("[interbase]\r\nOutputText=" + databases.Folder() + "Output.Txt\r\nTempPath="
                + databases.Folder() + "\r\nPath=/usr/bin\r\nisVersion7=" + isVersion7()
                + "\r\nAdminUser=SYSDBA\r\nAdminPassword=" + firebird_test::SysdbaPassword()
                + "\r\n[Buttons]\r\n1=acDoValidate\r\n2=acDoSweep\r\n");
        window = openWindow();
    }

    virtual std::unique_ptr<TfmMain> openWindow() { return open(); }

    // The shipped default: local names run gbak without the service manager.
    virtual std::string isVersion7() const { return "True"; }

    std::string CreateDatabase(const std::string &name)
    {
        return firebird_test::CreateDatabase(databases.File(name));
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
    const std::string first = CreateDatabase("erste.fdb");
    const std::string second = CreateDatabase("zweite.fdb");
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
    const std::string missing = databases.File("fehlt.fdb");
    const std::string present = CreateDatabase("da.fdb");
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
    const std::string database = CreateDatabase("neu.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoRestruct")->trigger();

    EXPECT_NE(shownMessages().find("Der Neuaufbau wurde erfolgreich abgeschlossen"),
              std::string::npos)
        << shownMessages();
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "10");
}

TEST_F(MainWindowRun, TheBackupButtonBacksTheComboDatabaseUp)
{
    const std::string database = CreateDatabase("sicher.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoBackup")->trigger();

    EXPECT_NE(shownMessages().find("Sicherung abgeschlossen"), std::string::npos)
        << shownMessages();
    EXPECT_TRUE(std::filesystem::exists(databases.File("sicher.Bak")));
}

TEST_F(MainWindowRun, ASingleRunRemembersTheTypedDatabase)
{
    const std::string database = CreateDatabase("einzeln.fdb");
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

namespace {

// The main window with the program's own event processing and progress window: the events of
// these tests reach it the way a user's would while a run lets them through.
class MainWindowLiveRun : public MainWindowRun
{
protected:
    LiveUserInterface live;

    std::unique_ptr<TfmMain> openWindow() override
    {
        auto opened = std::make_unique<TfmMain>(&live);
        live.SetParent(opened.get());
        opened->show();
        return opened;
    }

    QToolButton *toolbarButton(const char *action) const
    {
        for (QToolButton *button : window->findChildren<QToolButton *>())
            if (button->defaultAction() && button->defaultAction()->objectName() == action)
                return button;
        return nullptr;
    }

    std::string sweepInterval(const std::string &database) const
    {
        return firebird_test::QueryValue(database, "select MON$SWEEP_INTERVAL from MON$DATABASE");
    }
};

} // namespace

TEST_F(MainWindowLiveRun, AClickOnASecondActionDuringARunStartsNothing)
{
    const std::string first = CreateDatabase("eins.fdb");
    const std::string second = CreateDatabase("zwei.fdb");
    QToolButton *validate = toolbarButton("acDoValidate");
    ASSERT_NE(validate, nullptr);
    bool clicked = false;
    live.duringFirstWait = [&] {
        EXPECT_FALSE(validate->isEnabled());
        EXPECT_FALSE(window->findChild<QAction *>("acDoRestruct")->isEnabled());
        ASSERT_NE(ProgressWindow::Current(), nullptr);
        EXPECT_EQ(ProgressWindow::Current()->parentWidget(), window.get())
            << "the progress window belongs to the main window";
        QTest::mouseClick(validate, Qt::LeftButton);
        QTest::mouseClick(toolbarButton("acDoSweep"), Qt::LeftButton);
        QTest::keyClick(ProgressWindow::Current(), Qt::Key_Escape);
        EXPECT_TRUE(ProgressWindow::Current()->isVisible()) << "Esc does not hide it";
        clicked = true;
    };
    runOnList(first + "\n" + second, "acDoSweep");

    ASSERT_TRUE(clicked);
    ASSERT_EQ(live.messages.size(), 1u);
    EXPECT_EQ(live.messages[0].text, "2 Aktionen erfolgreich abgeschlossen");
    const std::string separator(61, '-');
    EXPECT_EQ(shownMessages(), "Sweeping " + first + " ... OK\n" + separator + "\nSweeping "
                                   + second + " ... OK\n" + separator);
    EXPECT_TRUE(validate->isEnabled()) << "the actions work again after the run";
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
}

TEST_F(MainWindowLiveRun, ACloseRequestDuringAListRunEndsTheProgramAfterTheCurrentOperation)
{
    const std::string first = CreateDatabase("eins.fdb");
    const std::string second = CreateDatabase("zwei.fdb");
    const std::string third = CreateDatabase("drei.fdb");
    live.duringFirstWait = [&] {
        window->close();
        EXPECT_TRUE(window->isVisible()) << "the window waits for the operation";
    };
    // The run starts in the program's event loop, which ends when the last window has closed.
    bool ended = true;
    QTimer::singleShot(0, [&] { runOnList(first + "\n" + second + "\n\n" + third, "AcSweepOff"); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        ended = false;
        QApplication::quit();
    });
    limit.start(120000);
    QApplication::exec();

    EXPECT_TRUE(ended) << "the program still ran two minutes later";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
    EXPECT_TRUE(live.messages.empty()) << "no summary box holds the program up";
    EXPECT_EQ(shownMessages(),
              "Automatischen Sweep für " + first + " deaktivieren\n" + std::string(61, '-')
                  + "\nDas Programm wird beendet: die übrigen Datenbanken werden übersprungen");
    EXPECT_EQ(sweepInterval(first), "0");
    EXPECT_EQ(sweepInterval(second), "20000");
    EXPECT_EQ(sweepInterval(third), "20000");

    // The program's end as main() has it: the window is destroyed and writes its settings.
    ASSERT_TRUE(std::filesystem::exists(databases.File("Output.Txt")));
    window.reset();
    EXPECT_EQ(SectionLines(sharedFile(), "Fensterpositionen").size(), 1u) << sharedFile();
    EXPECT_FALSE(std::filesystem::exists(databases.File("Output.Txt")));
}

TEST_F(MainWindowLiveRun, AServiceBackupShowsTheMessageWindowWithTheServersLines)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    const std::string database
        = "localhost:" + firebird_test::CreateDatabase(databases.File("dienst.fdb"), 300);
    std::set<std::string> captions;
    std::set<std::string> lines;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<MessageWindowDialog *>(widget);
                dialog && dialog->isVisible()) {
                captions.insert(dialog->windowTitle().toStdString());
                lines.insert(dialog->laMSG()->text().toStdString());
            }
    });
    watch.start();
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoBackup")->trigger();
    watch.stop();

    EXPECT_NE(shownMessages().find("Sicherung abgeschlossen"), std::string::npos)
        << shownMessages();
    EXPECT_EQ(captions, std::set<std::string> {"Interbase Backup"});
    const auto serverLines = std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
        return line.rfind("gbak:", 0) == 0;
    });
    EXPECT_GE(serverLines, 5) << "the window shows the server's lines as they come";
}
