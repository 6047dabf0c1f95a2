/*
 * Drives the main window through its actions against a real Firebird server and its tools, then
 * compares the messages list, the databases themselves and the settings files with what a user
 * should find. SetUp() writes the settings and opens the window through two virtual functions, so
 * a derived fixture changes the route or the user interface without a setup of its own. A test
 * puts a name into the combo box or the list and triggers an action, which returns when the run is
 * over. Whatever has to happen during the run, such as a click, a close request or an answer, is
 * therefore armed beforehand through a timer or a hook. Tests that read the saved settings destroy
 * the window first, because it writes them at its end.
 */
#include "MainWindowFixture.h"

#include "LiveUserInterface.h"
#include "operations/DisconnectQuestion.h"
#include "operations/RestoreShutdown.h"
#include "runs/LocalRoute.h"
#include "runs/RunDriver.h"
#include "runs/gui/ProgressWindow.h"
#include "server/gui/MessageWindowDialog.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace {

using Kind = UserInterface::MessageKind;

// The main window on the real tools, with SYSDBA and the local server's password in its settings
// and a folder of databases that the server may use too.
class MainWindowRun : public MainWindowFixture
{
protected:
    TempFolder databases;

    // The test framework calls this after construction, so isVersion7() and openWindow() reach the
    // overrides of the derived fixtures. From a constructor they would reach the versions of this
    // class.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Comes before any database is created, because the server opens the files behind
        // "localhost:" names itself.
        firebird_test::GiveToServer(databases.Path().string());
        // The settings must be in place before the window opens below. The two entries under
        // [Buttons] give the toolbar the buttons that the live tests click; other actions are
        // triggered by name and need no button.
        install("[interbase]\r\nOutputText=" + databases.Folder() + "Output.Txt\r\nTempPath="
                + databases.Folder() + "\r\nPath=/usr/bin\r\nisVersion7=" + isVersion7()
                + "\r\nAdminUser=SYSDBA\r\nAdminPassword=" + firebird_test::SysdbaPassword()
                + "\r\n[Buttons]\r\n1=acDoValidate\r\n2=acDoSweep\r\n");
        window = openWindow();
    }

    // Derived fixtures override this to give the window another user interface; this one leaves
    // the choice to open().
    virtual std::unique_ptr<TfmMain> openWindow() { return open(); }

    // The shipped default: local names run gbak without the service manager.
    virtual std::string isVersion7() const { return "True"; }

    // Gives the full name as the actions take it. The 10 rows are what later count(*) checks
    // compare with, to show that no data were lost.
    std::string CreateDatabase(const std::string &name, int rows = 10)
    {
        return firebird_test::CreateDatabase(databases.File(name), rows);
    }

    // Runs an action on several databases, one name per line. The click on sbDatenbank comes
    // first, so that the action works on the list and not on the combo box.
    void runOnList(const std::string &list, const char *action)
    {
        window->findChild<QToolButton *>("sbDatenbank")->click();
        window->findChild<QPlainTextEdit *>("meDBList")->setPlainText(QString::fromLocal8Bit(list));
        window->findChild<QAction *>(action)->trigger();
    }

    // The lines of the messages list, each whole (the list shows long ones broken).
    std::string shownMessages() const
    {
        std::string text;
        // The line break goes in front of every line but the first, so the text has none at its
        // end and the part after its last break is the last message.
        for (const std::string &line : window->Messages().Lines())
            text += (text.empty() ? "" : "\n") + line;
        return text;
    }

    // Starts the run in the program's event loop, which ends when the last window has closed;
    // false when it still ran two minutes later.
    static bool RunInEventLoop(const std::function<void()> &run)
    {
        // Stays true unless the time limit below strikes, so an event loop that ends because the
        // windows closed counts as success.
        bool ended = true;
        // Only queued here: the run starts once exec() below processes events, so a close request
        // during the run finds a running event loop that it can end.
        QTimer::singleShot(0, run);
        QTimer limit;
        limit.setSingleShot(true);
        // Capturing the locals by reference is possible because the timer is a local too and is
        // gone before they are.
        QObject::connect(&limit, &QTimer::timeout, [&] {
            ended = false;
            QApplication::quit();
        });
        limit.start(120000);
        // Blocks until the last visible window has closed or the limit calls quit().
        QApplication::exec();
        return ended;
    }
    // Declared after the folder of databases and so destroyed before it: the window can still
    // reach its files there when it ends. Tests that read the saved settings reset it earlier.
    std::unique_ptr<TfmMain> window;
};

} // namespace

// Nothing fails here, so the summary comes as information, and the messages are compared as a
// whole, which also rules out extra lines.
TEST_F(MainWindowRun, AListRunOfTwoDatabasesEndsWithTheSuccessBox)
{
    const std::string first = CreateDatabase("erste.fdb");
    const std::string second = CreateDatabase("zweite.fdb");
    runOnList(first + "\n" + second, "acDoSweep");

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Information);
    EXPECT_EQ(ui.messages[0].text, "2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen");
    // A line of 61 dashes closes the messages of each database in a list run.
    const std::string separator(61, '-');
    // The line about the route to the server stands once, before the first database, and is not
    // repeated for the second.
    EXPECT_EQ(shownMessages(), ServerRouteLine("localhost:" + first) + "\nSweeping " + first
                                   + " ... OK\nSweep von " + first + " beendet.\n" + separator
                                   + "\nSweeping " + second + " ... OK\nSweep von " + second
                                   + " beendet.\n" + separator);
}

// The missing database comes first on purpose: the count of one success shows that the list goes
// on after a failure, while that one failure is enough to turn the summary into an error.
TEST_F(MainWindowRun, AMissingDatabaseEndsTheListRunWithTheErrorBox)
{
    const std::string missing = databases.File("fehlt.fdb");
    const std::string present = CreateDatabase("da.fdb");
    runOnList(missing + "\n" + present, "acDoSweep");

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages[0].text, "1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
    EXPECT_NE(shownMessages().find("Die Datenbankdatei " + missing + " gibt es nicht"),
              std::string::npos)
        << shownMessages();
    // The run gets the password from the settings, so this makes sure that it does not reach the
    // messages.
    EXPECT_EQ(shownMessages().find(firebird_test::SysdbaPassword()), std::string::npos);
}

// The slips an administrator makes with a database name, through the window's check: each ends
// with its German line, and the in-use refusal never reads as damage.
TEST_F(MainWindowRun, BadNamesEndWithTheirGermanLine)
{
    const std::string database = CreateDatabase("ok.fdb");
    std::filesystem::create_directories(databases.File("ordner"));
    databases.Write("text.fdb", "kein Firebird\n");
    // Each expected line contains the name of its own case, so a message left by an earlier case
    // cannot satisfy a later one. The last case needs no preparation, as a newly created database
    // is online.
    const struct
    {
        std::string name;
        const char *action;
        std::string line;
    } cases[] = {
        {databases.File("ordner") + "/", "acDoValidate",
         databases.File("ordner") + "/ ist ein Ordner, keine Datenbankdatei"},
        {databases.File("text.fdb"), "acDoValidate",
         databases.File("text.fdb") + " ist keine Firebird-Datenbank"},
        {databases.File("fehlt.fdb"), "acDoValidate",
         "Die Datenbankdatei " + databases.File("fehlt.fdb") + " gibt es nicht"},
        {database, "acDoOnline", "Die Datenbank " + database + " war bereits online."},
    };
    // The name is typed into the edit field and not chosen from the entries, so it reaches the
    // check just as a user wrote it.
    auto *box = window->findChild<QComboBox *>("cbDatabase");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        box->setEditText(QString::fromLocal8Bit(c.name));
        window->findChild<QAction *>(c.action)->trigger();
        EXPECT_NE(shownMessages().find(c.line), std::string::npos) << shownMessages();
    }
    // A second program holds a connection while the check starts. Waiting for its answer makes
    // sure that it is attached before the count is taken; otherwise the expected "1 Verbindung"
    // could be missed.
    firebird_test::IsqlSession user("localhost:" + database);
    ASSERT_TRUE(user.Answered()) << user.Output();
    box->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoValidate")->trigger();
    EXPECT_NE(shownMessages().find("Die Datenbank wird benutzt (1 Verbindung)"), std::string::npos)
        << shownMessages();
    // Searches the whole messages list, so none of the earlier cases may have spoken of damage
    // either.
    EXPECT_EQ(shownMessages().find("beschädigt"), std::string::npos);
}

// Runs with the other value of isVersion7, which SetUp() writes into the settings before the
// window opens.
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
    // The rebuilt file must still hold the 10 rows it was created with; the success line alone
    // would not show that.
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "10");
}

TEST_F(MainWindowRebuild, ABlankPaddedNameIsRebuiltAndRememberedTrimmed)
{
    const std::string database = CreateDatabase("gepolstert.fdb");
    // Blanks on both sides and a tab among them: the trimming has to cope with more than one kind
    // of white space.
    window->findChild<QComboBox *>("cbDatabase")
        ->setEditText(QString::fromLocal8Bit("  " + database + " \t "));
    window->findChild<QAction *>("acDoRestruct")->trigger();

    EXPECT_NE(shownMessages().find("Der Neuaufbau wurde erfolgreich abgeschlossen"),
              std::string::npos)
        << shownMessages();
    // The line break directly behind the name proves that no blank is left at its end.
    EXPECT_NE(shownMessages().find("Beginne Neuaufbau von " + database + "\n"), std::string::npos);
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "10");
    EXPECT_EQ(window->DatabaseEntries(), std::vector<std::string> {database});
    // The window writes its settings when it is destroyed, so the file can be read only after
    // this. The name must be trimmed there as well as in the list of entries.
    window.reset();
    EXPECT_EQ(SectionLines(programFile(), "Datenbanken"),
              std::vector<std::string> {"0=" + database});
}

TEST_F(MainWindowRun, TheBackupButtonBacksTheComboDatabaseUp)
{
    const std::string database = CreateDatabase("sicher.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoBackup")->trigger();

    EXPECT_NE(shownMessages().find("Sicherung abgeschlossen"), std::string::npos)
        << shownMessages();
    // The backup lies beside the database, with the ending replaced: sicher.fdb gives sicher.Bak.
    EXPECT_TRUE(std::filesystem::exists(databases.File("sicher.Bak")));
}

// The counterpart to the list runs: a name from the combo box gives no summary, but it is added to
// the remembered databases and saved with them.
TEST_F(MainWindowRun, ASingleRunRemembersTheTypedDatabase)
{
    const std::string database = CreateDatabase("einzeln.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("AcSweepOff")->trigger();

    EXPECT_TRUE(ui.messages.empty()) << "a single run shows no summary box";
    EXPECT_EQ(window->DatabaseEntries(), std::vector<std::string> {database});
    EXPECT_EQ(window->DatabaseText(), database);
    // Asks the database itself and not the messages. An interval of 0 means that Firebird starts
    // no automatic sweep.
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
    // Takes the place of the recording interface: it notes the messages and gives prepared
    // answers, but lets events through during a run and offers a hook for the first wait.
    LiveUserInterface live;

    std::unique_ptr<TfmMain> openWindow() override
    {
        // The window needs the interface when it is built and the interface needs the window as
        // its parent, so the parent is set in a second step. The window is shown because clicks
        // and visibility checks need it on the screen.
        auto opened = std::make_unique<TfmMain>(&live);
        live.SetParent(opened.get());
        opened->show();
        return opened;
    }

    // Finds a button by the object name of its action. An action without a toolbar button gives
    // nullptr, so callers have to name one of those in the settings.
    QToolButton *toolbarButton(const char *action) const
    {
        for (QToolButton *button : window->findChildren<QToolButton *>())
            if (button->defaultAction() && button->defaultAction()->objectName() == action)
                return button;
        return nullptr;
    }

    // A new database reports 20000, Firebird's default, and one with the automatic sweep switched
    // off reports 0; the tests tell by this which databases a run has reached.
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
    // Shows that the hook ran to its end. An ASSERT inside the lambda leaves only the lambda, so
    // without this flag the test would go on as if the clicks had been made.
    bool clicked = false;
    // Called from inside the run, while it waits for a tool. At this point the actions must be
    // disabled and the progress window must exist.
    live.duringFirstWait = [&] {
        EXPECT_FALSE(validate->isEnabled());
        EXPECT_FALSE(window->findChild<QAction *>("acDoRestruct")->isEnabled());
        ASSERT_NE(ProgressWindow::Current(), nullptr);
        EXPECT_EQ(ProgressWindow::Current()->parentWidget(), window.get())
            << "the progress window belongs to the main window";
        // One click goes to another action and one to the action that is running; neither may
        // start now or be kept for later.
        QTest::mouseClick(validate, Qt::LeftButton);
        QTest::mouseClick(toolbarButton("acDoSweep"), Qt::LeftButton);
        clicked = true;
    };
    runOnList(first + "\n" + second, "acDoSweep");

    ASSERT_TRUE(clicked);
    ASSERT_EQ(live.messages.size(), 1u);
    EXPECT_EQ(live.messages[0].text, "2 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen");
    const std::string separator(61, '-');
    // The messages are the same as those of an undisturbed run over two databases, so the clicks
    // left no trace.
    EXPECT_EQ(shownMessages(), ServerRouteLine("localhost:" + first) + "\nSweeping " + first
                                   + " ... OK\nSweep von " + first + " beendet.\n" + separator
                                   + "\nSweeping " + second + " ... OK\nSweep von " + second
                                   + " beendet.\n" + separator);
    EXPECT_TRUE(validate->isEnabled()) << "the actions work again after the run";
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
}

TEST_F(MainWindowLiveRun, ACloseRequestDuringAListRunEndsTheProgramAfterTheCurrentOperation)
{
    const std::string first = CreateDatabase("eins.fdb");
    const std::string second = CreateDatabase("zwei.fdb");
    const std::string third = CreateDatabase("drei.fdb");
    std::string shownAtClose; // the operation that runs when the request comes
    // The text is taken before the request is made, because the request adds a line of its own.
    // close() returns with the window still open, as the operation has not ended yet.
    live.duringFirstWait = [&] {
        shownAtClose = shownMessages();
        window->close();
        EXPECT_TRUE(window->isVisible()) << "the window waits for the operation";
    };
    // The empty line between the second and the third name must not count as a database. The real
    // event loop is needed because the test is about the end of the program.
    const bool ended
        = RunInEventLoop([&] { runOnList(first + "\n" + second + "\n\n" + third, "AcSweepOff"); });

    EXPECT_TRUE(ended) << "the program still ran two minutes later";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
    ASSERT_EQ(live.messages.size(), 1u) << "no summary box holds the program up";
    EXPECT_EQ(live.messages[0].text, kCloseQuestion) << "answered No: the database is finished";
    EXPECT_EQ(live.messages[0].buttons, UserInterface::Buttons::YesNoCancel);
    // The first tool that runs long enough to wait for decides where the run stops.
    ASSERT_FALSE(shownAtClose.empty());
    // After the request come its own line, the end of the current operation with its separator,
    // and one line for all the databases that are skipped.
    EXPECT_EQ(shownMessages(),
              shownAtClose + "\n" + kCloseRequested + "\nAutomatischer Sweep für " + first
                  + " ist jetzt aus.\n" + std::string(61, '-')
                  + "\nDas Programm wird beendet: die übrigen Datenbanken werden übersprungen");
    // A database whose name was already shown at the time of the request has been dealt with and
    // has interval 0; the others keep 20000.
    for (const std::string &database : {first, second, third})
        EXPECT_EQ(sweepInterval(database),
                  shownAtClose.find(database) != std::string::npos ? "0" : "20000")
            << database;
    // Stated apart from the loop: the run must stop before the last database in any case, or the
    // request would have had no effect.
    EXPECT_EQ(sweepInterval(third), "20000");

    // The program's end as main() has it: the window is destroyed and writes its settings.
    ASSERT_TRUE(std::filesystem::exists(databases.File("Output.Txt")));
    // Destroying the window writes its position and removes the output file, which is why that
    // file is checked once before and once after.
    window.reset();
    EXPECT_EQ(SectionLines(sharedFile(), "Fensterpositionen").size(), 1u) << sharedFile();
    EXPECT_FALSE(std::filesystem::exists(databases.File("Output.Txt")));
}

TEST_F(MainWindowLiveRun, AServiceBackupShowsTheMessageWindowWithTheServersLines)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    // The "localhost:" in front of the name sends the backup through the server's service, and 300
    // rows give it something to report.
    const std::string database
        = "localhost:" + firebird_test::CreateDatabase(databases.File("dienst.fdb"), 300);
    // Sets, because the same caption and line are seen many times while the window stands; only
    // the different ones count.
    std::set<std::string> captions;
    std::set<std::string> lines;
    QTimer watch;
    // An interval of 0 fires each time the event loop has nothing else to do, so the window is
    // looked at as often as the run lets events through.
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
    // Comparing the whole set shows that the window appeared at least once and had no other
    // caption in between.
    EXPECT_EQ(captions, std::set<std::string> {"Interbase Backup"});
    // rfind() with position 0 tests the beginning of a line only, so "gbak:" further inside does
    // not count.
    const auto serverLines = std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
        return line.rfind("gbak:", 0) == 0;
    });
    // A lower limit and not an exact number, since a line that is replaced between two looks of
    // the timer goes unseen.
    EXPECT_GE(serverLines, 5) << "the window shows the server's lines as they come";
}

namespace {

// The main window with Qt's own message boxes, answered by clicks on their buttons.
class MainWindowWithBoxes : public MainWindowRun
{
protected:
    std::unique_ptr<TfmMain> openWindow() override
    {
        // Built without an interface of the test, so the questions come as real modal boxes.
        auto opened = std::make_unique<TfmMain>();
        opened->show();
        return opened;
    }

    // Clicks the button of the next modal box and notes the box's text.
    void AnswerNextBox(const QString &button)
    {
        // Must be called before the action that asks. The modal box runs an event loop of its own
        // and blocks the caller, so the queued call fires inside that loop, when the box is
        // already active.
        QTimer::singleShot(0, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxTexts.push_back(box->text().toStdString());
            // An empty text stands for a box without a default button.
            defaultButtons.push_back(box->defaultButton() ? box->defaultButton()->text() : "");
            // The captions are compared with their "&", which marks the shortcut key, so callers
            // have to pass "&Ja" and not "Ja".
            for (QAbstractButton *candidate : box->buttons())
                if (candidate->text() == button)
                    QTest::mouseClick(candidate, Qt::LeftButton);
        });
    }

    std::vector<std::string> boxTexts;
    QStringList defaultButtons;
};

} // namespace

TEST_F(MainWindowWithBoxes, ARestoreAsksFirstNoLeavesTheDatabaseAndYesRestores)
{
    const std::string database = CreateDatabase("zurueck.fdb");
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoBackup")->trigger();
    ASSERT_NE(shownMessages().find("Sicherung abgeschlossen"), std::string::npos)
        << shownMessages();
    // A row added after the backup tells the two states apart: 11 rows mean the database was left
    // alone, 10 mean the backup replaced it.
    firebird_test::QueryValue(database, "insert into ITEMS values (11, 'nach der Sicherung')");
    ASSERT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "11");

    // Armed before the trigger, as the question blocks until it is answered.
    AnswerNextBox(QStringLiteral("&Nein"));
    window->findChild<QAction *>("acDoRestore")->trigger();
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(defaultButtons, QStringList {QStringLiteral("&Nein")});
    const std::string backup = databases.File("zurueck.Bak");
    // The expected text stops after "vom " because the time of the backup follows, which differs
    // with each run.
    EXPECT_EQ(boxTexts[0].rfind(
                  "Die Datenbank " + database + " wird durch die Sicherung " + backup + " vom ", 0),
              0u)
        << boxTexts[0];
    EXPECT_NE(boxTexts[0].find("Alle Änderungen seit dieser Sicherung gehen verloren."),
              std::string::npos);
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "11");
    EXPECT_EQ(shownMessages().find("Wiederherstellung"), std::string::npos) << "nothing ran";

    // The same question again, now with the other answer; the count of boxes below shows that the
    // earlier refusal was not remembered.
    AnswerNextBox(QStringLiteral("&Ja"));
    window->findChild<QAction *>("acDoRestore")->trigger();
    ASSERT_EQ(boxTexts.size(), 2u);
    EXPECT_NE(shownMessages().find("Wiederherstellung abgeschlossen"), std::string::npos)
        << shownMessages();
    // The restore has written the database anew, so the file is handed to the server again before
    // it is queried.
    firebird_test::GiveToServer(database);
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "10");
}

namespace {

// Combines the live interface with the rebuild setting, so that a rebuild can be interrupted by
// events.
class MainWindowLiveRebuild : public MainWindowLiveRun
{
protected:
    std::string isVersion7() const override { return "False"; }
};

} // namespace

// A rebuild of a large database is cancelled in its backup step: gbak is stopped within seconds,
// the rest of the rebuild does not run, and every row is still there.
TEST_F(MainWindowLiveRebuild, AbbrechenStopsALongRebuildWithinSecondsAndKeepsEveryRow)
{
    // So many rows that the backup is still running when the watch below finds it.
    const int rows = 600000;
    const std::string database = firebird_test::CreateDatabase(databases.File("gross.fdb"), rows);
    // Old record versions that the backup collects make it run for a while.
    firebird_test::QueryValue(database, "update ITEMS set NAME = rpad(NAME, 60, '-')");
    // Set before the run starts, because the cancel question is answered from here without a
    // further event.
    live.answer = UserInterface::Answer::Yes;
    // The empty time point means that no click has happened yet; the check after the run relies on
    // it.
    std::chrono::steady_clock::time_point clicked;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Looked up anew at each tick, since the progress window comes into being only during the
        // run and may be gone again.
        ProgressWindow *progress = ProgressWindow::Current();
        if (!progress || !progress->isVisible()
            || progress->StepLabel()->text() != QStringLiteral("Die Sicherung wird erstellt"))
            return;
        // Stopped before the click: the question and the waiting behind it process events, and a
        // further tick would click a second time.
        watch.stop();
        // Taken before the click, so the measured time includes the question as well as the
        // stopping of the tool.
        clicked = std::chrono::steady_clock::now();
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    });
    watch.start();
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoRestruct")->trigger();
    const auto ended = std::chrono::steady_clock::now();

    ASSERT_NE(clicked, std::chrono::steady_clock::time_point()) << "the backup step was never seen";
    // Measured from the click to the return of the trigger, so it covers the stopping of gbak and
    // the return of the database to its online state.
    EXPECT_LT(ended - clicked, std::chrono::seconds(10));
    ASSERT_EQ(live.messages.size(), 1u);
    EXPECT_EQ(live.messages[0].text, kCancelQuestion);
    // The default is No, so a careless Return does not cancel a long run.
    EXPECT_EQ(live.messages[0].buttons, UserInterface::Buttons::YesNoDefaultNo);
    const std::string shown = shownMessages();
    // Should gbak have finished its backup in the very moment of the click, the full shutdown
    // before the restore is the step that no longer began.
    const std::string last = shown.substr(shown.rfind('\n') + 1);
    // Either way the stopped rebuild brings the database back online, as it found it.
    const std::set<std::string> lines {
        "Abgebrochen: \"Die Sicherung wird erstellt\" für " + database + " wurde gestoppt; "
            + kDatabaseUnchangedOnline,
        "Abgebrochen: \"" + std::string(kFullShutdownStep) + "\" für " + database
            + " wurde nicht mehr begonnen; " + kDatabaseUnchangedOnline};
    EXPECT_EQ(lines.count(last), 1u) << shown;
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
    EXPECT_TRUE(window->findChild<QAction *>("acDoRestruct")->isEnabled());
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"),
              std::to_string(rows));
    // Mode 0 is Firebird's value for a database that is online, so the shutdown at the start of
    // the rebuild has been undone.
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");
}

// A close request during a single rebuild is shown at once; answered Yes, the running step is the
// last one, and the program ends.
TEST_F(MainWindowLiveRebuild,
       ACloseRequestDuringASingleRebuildShowsItsLineAtOnceAndEndsAfterTheStep)
{
    const std::string database = CreateDatabase("schliessen.fdb");
    live.answer = UserInterface::Answer::Yes;
    live.duringFirstWait = [&] {
        QCloseEvent close;
        // The event goes to the native window's object, the way a click on the title bar arrives,
        // and not through close() on the widget.
        QApplication::sendEvent(window->windowHandle(), &close);
        EXPECT_NE(shownMessages().find(kCloseRequested), std::string::npos)
            << "the line is there before the step ends";
        EXPECT_TRUE(window->isVisible()) << "the window waits for the step";
    };
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    // The program has to end by itself once the step is over, so the run needs the event loop that
    // closing the window ends.
    const bool ended
        = RunInEventLoop([&] { window->findChild<QAction *>("acDoRestruct")->trigger(); });

    EXPECT_TRUE(ended) << "the program still ran two minutes later";
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(live.messages.size(), 1u);
    EXPECT_EQ(live.messages[0].text, kCloseQuestion);
    const std::string shown = shownMessages();
    // The step that ran when the request came was stopped, or had ended by itself: then the next
    // one did not begin. Either way the one line says so, and the data are all there.
    const std::string last = shown.substr(shown.rfind('\n') + 1);
    // Only the fixed parts of the line are compared: which step it names depends on how far the
    // rebuild had come when the request was made.
    EXPECT_EQ(last.rfind("Abgebrochen: \"", 0), 0u) << shown;
    EXPECT_NE(last.find("\" für " + database + " wurde "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Der Neuaufbau wurde erfolgreich abgeschlossen"), std::string::npos);
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "10");
}

namespace {

// Whether isql still answers a query within five seconds.
bool StillAnswers(firebird_test::IsqlSession &isql)
{
    // Counts the rules of equal signs that isql prints under its column headings. A long rule
    // counts several times, seven signs as three, which does no harm because only growth matters.
    const auto answers = [&isql] {
        const std::string output = isql.Output();
        std::size_t count = 0;
        for (std::size_t at = output.find("====="); at != std::string::npos;
             at = output.find("=====", at + 1))
            ++count;
        return count;
    };
    // Taken before the query is sent, so that a quick answer is not counted as an old one.
    const std::size_t before = answers();
    isql.Send("select count(*) from ITEMS;\n");
    // Fifty looks with a pause of 100 ms make the five seconds. A connection that was cut brings
    // no new heading, so the loop then runs to its end and the result is false.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (answers() > before)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Declared here because the fixture below uses them before their definitions further down, which
// lie in the same unnamed namespace.
QStringList CheckQuestionAboveProgress();
void ClickOnBox(const QString &caption);

class MainWindowRebuildWithBoxes : public MainWindowWithBoxes
{
protected:
    std::string isVersion7() const override { return "False"; }

    // Watches every 10 ms while `watch` runs: the first time the progress window shows and `ready`
    // holds for it, `ask` raises a question, which is answered with the button `answer` once its
    // buttons are noted in `seen`; `asked` tells that it happened.
    void AskOnceDuringTheRun(QTimer &watch, const std::function<bool(ProgressWindow &)> &ready,
                             const std::function<void(ProgressWindow &)> &ask,
                             const QString &answer, QStringList &seen, bool &asked)
    {
        watch.setInterval(10);
        // The three functions and values passed in are copied, as the callers hand over
        // temporaries that are gone before the first tick. `seen` and `asked` stay references, so
        // they must live longer than `watch`; callers declare them before it.
        QObject::connect(&watch, &QTimer::timeout, [&, ready, ask, answer] {
            ProgressWindow *progress = ProgressWindow::Current();
            // The timer goes on firing while the question is open, so without `asked` each tick
            // would raise another one.
            if (asked || !progress || !ready(*progress))
                return;
            // Set before anything is raised, because asking runs a nested event loop in which the
            // next tick may already come.
            asked = true;
            // Queued before the question is raised: `ask` does not return until the box is
            // answered, and the queued call then runs inside the box's event loop.
            QTimer::singleShot(0, [&, answer] {
                seen = CheckQuestionAboveProgress();
                ClickOnBox(answer);
            });
            ask(*progress);
        });
    }

    // Presses a key on the next modal box, or clicks the button with the caption.
    void AnswerNextBoxBy(const QString &button, Qt::Key key = Qt::Key_unknown)
    {
        // Key_unknown stands for "no key", so the caption decides; with a key the caption is not
        // looked at.
        if (key == Qt::Key_unknown)
            return AnswerNextBox(button);
        QTimer::singleShot(0, [this, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxTexts.push_back(box->text().toStdString());
            defaultButtons.push_back(box->defaultButton() ? box->defaultButton()->text() : "");
            // Sent to the box and not to a button, so the box itself decides: Escape takes its way
            // out, Return its default button.
            QTest::keyClick(box, key);
        });
    }
};

} // namespace

// The three actions that throw users off ask first while an application works with the database:
// "Nein" (the default) and Escape leave it working, "Ja" throws it off; nobody attached, nobody is
// asked.
TEST_F(MainWindowRebuildWithBoxes, ActionsThatDisconnectAskFirstWhileOthersAreAttached)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    // `caption` is the name the question gives the action, `done` a part of the message that shows
    // it has run.
    const struct
    {
        const char *action;
        const char *caption;
        const char *done;
    } cases[] = {
        {"acDoShutdown", "Alle Benutzer trennen", "Datenbank herunterfahren "},
        {"acDoRestruct", "Neuaufbau", "Der Neuaufbau wurde erfolgreich abgeschlossen"},
        {"acRepair", "Reparieren", "Die Reparatur wurde erfolgreich abgeschlossen"},
    };
    auto *combo = window->findChild<QComboBox *>("cbDatabase");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        boxTexts.clear();
        defaultButtons.clear();
        // A new database for each action, named after it, so the messages of one case cannot be
        // taken for those of another.
        const std::string database = CreateDatabase(std::string(c.action) + ".fdb");
        // Plays the application that works with the database; it has to be attached before the
        // action looks for users.
        firebird_test::IsqlSession isql("localhost:" + database);
        ASSERT_TRUE(isql.Answered()) << isql.Output();
        combo->setEditText(QString::fromLocal8Bit(database));

        // Escape first and Return next: both must mean "Nein", and the same text in both boxes
        // shows that the first refusal changed nothing.
        AnswerNextBoxBy(QStringLiteral("&Nein"), Qt::Key_Escape);
        window->findChild<QAction *>(c.action)->trigger();
        AnswerNextBoxBy(QStringLiteral("&Nein"), Qt::Key_Return);
        window->findChild<QAction *>(c.action)->trigger();
        ASSERT_EQ(boxTexts.size(), 2u);
        EXPECT_EQ(boxTexts[0], boxTexts[1]);
        EXPECT_EQ(
            boxTexts[0].rfind("Die Datenbank " + database + " wird benutzt (1 Verbindung).", 0), 0u)
            << boxTexts[0];
        EXPECT_NE(boxTexts[0].find(std::string("\"") + c.caption + "\" trennt zuerst alle"),
                  std::string::npos)
            << boxTexts[0];
        EXPECT_EQ(defaultButtons, (QStringList {QStringLiteral("&Nein"), QStringLiteral("&Nein")}));
        // The connection must still work after two refusals, so nothing was cut before the
        // question was answered.
        EXPECT_TRUE(StillAnswers(isql)) << isql.Output();
        EXPECT_EQ(shownMessages().find(database), std::string::npos) << "nothing ran";

        AnswerNextBox(QStringLiteral("&Ja"));
        window->findChild<QAction *>(c.action)->trigger();
        ASSERT_EQ(boxTexts.size(), 3u);
        EXPECT_NE(shownMessages().find(database), std::string::npos);
        // Waits the full five seconds, as it takes that long to be sure that no answer comes.
        EXPECT_FALSE(StillAnswers(isql)) << "the application was thrown off";
        // Ends the program itself, so that nobody is attached when the action runs for the last
        // time.
        isql.End();

        // Nobody attached: the action starts without a question.
        if (std::string(c.action) == "acDoShutdown")
            window->findChild<QAction *>("acDoOnline")->trigger();
        // A database that was shut down has been brought online above, because the action is to
        // start from the normal state again. The number of boxes stays at three: this time there
        // was no question.
        window->findChild<QAction *>(c.action)->trigger();
        EXPECT_EQ(boxTexts.size(), 3u);
        EXPECT_NE(shownMessages().find(c.done), std::string::npos) << shownMessages();
    }
}

// A list names each database in use and the total.
TEST(DisconnectQuestion, AListNamesEachDatabaseInUseAndTheTotal)
{
    // An empty text means that there is nothing to ask, as no database is in use.
    EXPECT_EQ(DisconnectQuestionText("Neuaufbau", {}), "");
    // The total is 2 + 1 = 3 connections, and a single one takes the singular "Verbindung".
    EXPECT_EQ(DisconnectQuestionText("Neuaufbau", {{"/a.fdb", 2}, {"/b.fdb", 1}}),
              "2 Datenbanken werden benutzt (3 Verbindungen insgesamt):\r\n/a.fdb (2 "
              "Verbindungen)\r\n/b.fdb (1 Verbindung)\r\n\"Neuaufbau\" trennt zuerst alle "
              "Benutzer; was sie nicht gespeichert haben, geht verloren.\r\nWollen Sie "
              "fortfahren?");
}

namespace {

// What a question raised during a run must be: a box of the progress window, above it, inside
// the screen, with its buttons; gives their captions, the default first, then the buttons in the
// order of their names.
QStringList CheckQuestionAboveProgress()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // Without a box the list stays empty, which then fails the caller's comparison with the
    // expected buttons.
    if (!box)
        return {};
    ProgressWindow *progress = ProgressWindow::Current();
    EXPECT_NE(progress, nullptr);
    EXPECT_TRUE(progress && progress->isVisible());
    // Being a child of the progress window keeps the box above it; with the main window as its
    // parent it could end up hidden behind.
    EXPECT_EQ(box->parentWidget(), progress) << "the box belongs to Fortschritt";
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(box->frameGeometry()))
        << "the box lies on the screen";
    QStringList captions;
    for (QAbstractButton *button : box->buttons()) {
        EXPECT_TRUE(button->isVisible() && button->isEnabled());
        captions.push_back(button->text());
    }
    // A message box orders its buttons by the habits of the desktop, so they are sorted to make
    // the result the same everywhere. The default is put in front and so appears twice: "&Nein",
    // "&Ja", "&Nein" for a yes-or-no question.
    captions.sort();
    captions.prepend(box->defaultButton() ? box->defaultButton()->text() : QString());
    return captions;
}

// Does nothing where no box is open, so it can follow the check above without a condition of its
// own.
void ClickOnBox(const QString &caption)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    for (QAbstractButton *button : box->buttons())
        if (button->text() == caption)
            QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// The cancel question of "Fortschritt" and the close question lie above it; answered "Nein" and
// "Abbrechen", the rebuild goes on to its end and the program stays open.
TEST_F(MainWindowRebuildWithBoxes, QuestionsDuringARunLieAboveTheProgressWindow)
{
    // Both answers mean "go on": "Nein" keeps the run from being cancelled, and "Abbrechen" takes
    // back the wish to close the program.
    const struct
    {
        const char *what;
        bool close; // the main window is closed, else "Abbrechen" of Fortschritt clicked
        QStringList buttons; // the default, then every button
        QString answer;
    } cases[] = {
        {"cancel",
         false,
         {QStringLiteral("&Nein"), QStringLiteral("&Ja"), QStringLiteral("&Nein")},
         QStringLiteral("&Nein")},
        {"close",
         true,
         {QStringLiteral("&Nein"), QStringLiteral("&Abbrechen"), QStringLiteral("&Ja"),
          QStringLiteral("&Nein")},
         QStringLiteral("&Abbrechen")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // More rows than usual, so that the run lasts long enough for a watch that looks every 10
        // ms.
        const std::string database = CreateDatabase(std::string(c.what) + ".fdb", 20000);
        // `seen` and `asked` come before the timer that writes to them, so the timer is destroyed
        // first.
        QStringList seen;
        bool asked = false;
        QTimer watch;
        // Any moment with a progress window will do here, so the condition is always true.
        AskOnceDuringTheRun(
            watch, [](ProgressWindow &) { return true; },
            [&](ProgressWindow &progress) {
                if (c.close) {
                    QCloseEvent close;
                    QApplication::sendEvent(window->windowHandle(), &close);
                } else {
                    // At the first tick the window may exist without being visible yet, but both
                    // the click and the check of the question need it on the screen.
                    progress.show();
                    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
                }
            },
            c.answer, seen, asked);
        watch.start();
        window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
        window->findChild<QAction *>("acDoRestruct")->trigger();
        watch.stop();

        EXPECT_TRUE(asked);
        EXPECT_EQ(seen, c.buttons);
        EXPECT_NE(shownMessages().find("Der Neuaufbau wurde erfolgreich abgeschlossen"),
                  std::string::npos)
            << shownMessages();
        // The line about closing belongs to a confirmed request only; a question that was
        // cancelled must leave no trace in the messages.
        EXPECT_EQ(shownMessages().find(kCloseRequested), std::string::npos);
        EXPECT_TRUE(window->isVisible()) << "the program stays open";
        EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "20000");
    }
}

// Closed during the backup of a rebuild and answered "Ja", the program ends only after the run
// has brought the database back online, as it found it.
TEST_F(MainWindowRebuildWithBoxes, YesToTheCloseQuestionEndsTheProgramOnlyOnceTheDatabaseIsBack)
{
    // Many rows, and an update that leaves an old version of each, keep the backup running long
    // enough to be caught in the middle.
    const int rows = 300000;
    const std::string database = CreateDatabase("zurueck.fdb", rows);
    firebird_test::QueryValue(database, "update ITEMS set NAME = rpad(NAME, 60, '-')");
    QStringList seen;
    bool asked = false;
    QTimer watch;
    AskOnceDuringTheRun(
        watch,
        [](ProgressWindow &progress) {
            // Waits for the backup step by its label, because at that point the database is
            // already shut down and has to be brought back.
            return progress.StepLabel()->text() == QStringLiteral("Die Sicherung wird erstellt");
        },
        [&](ProgressWindow &) {
            QCloseEvent close;
            QApplication::sendEvent(window->windowHandle(), &close);
        },
        QStringLiteral("&Ja"), seen, asked);
    watch.start();
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    // Unlike the test above, a "Ja" ends the program, so the event loop must be running to be
    // ended.
    const bool ended
        = RunInEventLoop([&] { window->findChild<QAction *>("acDoRestruct")->trigger(); });
    watch.stop();

    ASSERT_TRUE(asked) << "the backup step was never seen";
    EXPECT_TRUE(ended) << "the program still ran two minutes later";
    // The default comes first, then all three buttons in sorted order, with "&Nein" a second time.
    EXPECT_EQ(seen, (QStringList {QStringLiteral("&Nein"), QStringLiteral("&Abbrechen"),
                                  QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    EXPECT_FALSE(window->isVisible());
    const std::string shown = shownMessages();
    const std::string last = shown.substr(shown.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("Abgebrochen: \"", 0), 0u) << shown;
    // The last line must also say that the database is unchanged and online, which means that this
    // was done before the program ended.
    EXPECT_NE(last.find(kDatabaseUnchangedOnline), std::string::npos) << shown;
    // Asks the server as well, since the message alone would not prove it: mode 0 means online,
    // and the row count below shows that the data are complete.
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"),
              std::to_string(rows));
}
