/*
 * Drives the main window through its settings, toolbar, menus, actions, database list and log
 * viewers, and checks both the live widgets and the settings text left behind. Except where
 * missing settings are the subject, a test first calls install with the shared settings text and,
 * if needed, the program's own, and then open, which builds the window from them. What closing
 * writes can be read only after the window is destroyed, hence the inner braces around it.
 * Messages land in the recorders ui and settingsMessages of the fixture instead of in boxes. A
 * modal dialog blocks the line that opens it, so its answer is queued beforehand with a zero
 * timer.
 */
#include "MainWindowFixture.h"

#include "discovery/gui/TfmDBsFromDirectories.h"
#include "logview/gui/TfmLogView.h"
#include "operations/DatabaseActions.h"
#include "platform/ServerLogFile.h"
#include "platform/TemporaryFolder.h"
#include "settings/gui/TextBytes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <set>

namespace {

// Searches the whole process and not the children of one window, so a viewer left open by an
// earlier test would be counted too. Hidden top-level widgets are also in Qt's list; the
// visibility check leaves them out.
QList<TfmLogView *> findViewers()
{
    QList<TfmLogView *> viewers;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<TfmLogView *>(widget); viewer && viewer->isVisible())
            viewers.append(viewer);
    return viewers;
}

// The name has to exist: a missing one is recorded as a failure and null comes back, because the
// ASSERT macros cannot be used in a function that returns a value. Callers use the result without
// a further check.
QWidget *control(QWidget &window, const char *name)
{
    auto *widget = window.findChild<QWidget *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Gives the buttons from left to right, since the order of the children need not be the order on
// screen. Only x is compared: once the toolbar has a second row, buttons of both rows are mixed,
// and one at x 0 there ties with the first button of the first row.
std::vector<QToolButton *> toolbarButtons(QWidget &window)
{
    auto buttons
        = control(window, "paButtons")->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    std::vector<QToolButton *> sorted(buttons.begin(), buttons.end());
    std::sort(sorted.begin(), sorted.end(),
              [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    return sorted;
}

// Asks whether the control would be visible if the window were, so the answer also holds for a
// window that was never shown itself. A plain isVisible would be false for all controls of such a
// window.
bool shown(QWidget &window, const char *name)
{
    return control(window, name)->isVisibleTo(&window);
}

} // namespace

using MainWindow = MainWindowFixture;

TEST_F(MainWindow, AFirstStartWritesTheEightKeysAndFindsTheTools)
{
    install("[interbase]\r\n");
    {
        auto window = open();
        const MaintenanceState &state = window->Context().State();
        EXPECT_EQ(state.outputFile, platform::PrivateTemporaryFolderName() + "Output.Txt");
        EXPECT_EQ(state.tempFolder, platform::PrivateTemporaryFolderName());
        EXPECT_EQ(state.backupFolder, programFolder);
        EXPECT_EQ(state.toolsFolder, "/usr/bin/");
        EXPECT_EQ(state.logFile, platform::DefaultServerLogFile("/usr/bin/"));
        EXPECT_TRUE(state.isVersion7);
        EXPECT_EQ(state.adminUser, "sysdba");
        EXPECT_EQ(state.adminPassword, "");
        EXPECT_TRUE(settingsMessages.warnings.empty());
    }
    // The state above holds resolved paths, but the file gets empty values for OutputText,
    // TempPath, Path and Logfile; of the folders only BackupPath is written out. A change that
    // saves the resolved values instead breaks this check.
    EXPECT_EQ(SectionLines(sharedFile(), "interbase"),
              (std::vector<std::string> {"OutputText=", "TempPath=", "BackupPath=" + programFolder,
                                         "Path=", "isVersion7=True", "Logfile=", "AdminUser=sysdba",
                                         "AdminPassword="}));
}

TEST_F(MainWindow, ReadsItsFoldersAndCredentials)
{
    // The empty Logfile below makes the window look for the log itself: with the tools in
    // server/bin it finds firebird.log one folder up, which gives the path ending in
    // /../firebird.log. The tools folder also gains the closing slash it lacks in the file.
    root.Write("server/firebird.log", "");
    root.Write("server/bin/gbak", "");
    const std::string tools = root.Folder() + "server/bin";
    install("[interbase]\r\nOutputText=/tmp/out.txt\r\nTempPath=/var/tmp/\r\nBackupPath=\r\n"
            "Path="
            + tools
            + "\r\nisVersion7=False\r\nLogfile=\r\nAdminUser=admin\r\nAdminPassword=geheim\r\n");
    auto window = open();
    const MaintenanceState &state = window->Context().State();
    EXPECT_EQ(state.outputFile, "/tmp/out.txt");
    EXPECT_EQ(state.tempFolder, "/var/tmp/");
    EXPECT_EQ(state.backupFolder, "") << "an empty backup folder stays empty";
    EXPECT_EQ(state.toolsFolder, tools + "/");
    EXPECT_EQ(state.logFile, tools + "/../firebird.log");
    EXPECT_FALSE(state.isVersion7);
    EXPECT_EQ(state.adminUser, "admin");
    EXPECT_EQ(state.adminPassword, "geheim");
}

// Counterpart to the test above, where server/bin gains a slash: a path of only two characters,
// here C:, is taken over as it stands.
TEST_F(MainWindow, AShortToolsFolderGetsNoSeparator)
{
    install("[interbase]\r\nPath=C:\r\nLogfile=/x.log\r\n");
    auto window = open();
    EXPECT_EQ(window->Context().State().toolsFolder, "C:");
}

// Names are trimmed where they are read; blank and repeated ones are left out.
TEST_F(MainWindow, TheComboKeepsTheRememberedNamesSortedAndClosingWritesThemBack)
{
    // Each line stands for one reading rule. The keys need be neither numbers nor in order (7, 3,
    // x), only the first equals sign separates key and name (srv:c:\a=b.gdb), the padded b.gdb
    // under 8 is trimmed and then dropped as a repeat of 7, and the blank 9 is skipped. Three
    // names remain.
    install("[interbase]\r\nPath=/usr/bin\r\n",
            "[System]\r\nDatumsformatDeutschErzwingen=False\r\n[Datenbanken]\r\n7=b.gdb\r\n"
            "3=srv:c:\\a=b.gdb\r\nx=A.gdb\r\n8= b.gdb\t\r\n9=  \r\n[Andere]\r\n0=bleibt\r\n");
    {
        auto window = open();
        EXPECT_EQ(window->DatabaseEntries(),
                  (std::vector<std::string> {"A.gdb", "b.gdb", "srv:c:\\a=b.gdb"}));
        EXPECT_EQ(window->DatabaseText(), "");
        // A.gdb is already listed, yet a.gdb becomes an entry of its own: repeats are recognised
        // by exact spelling. Sorting, in contrast, ignores case, or C.gdb would stand before
        // a.gdb.
        window->AddDatabaseEntry("a.gdb");
        window->AddDatabaseEntry("C.gdb");
        EXPECT_EQ(
            window->DatabaseEntries(),
            (std::vector<std::string> {"A.gdb", "a.gdb", "b.gdb", "C.gdb", "srv:c:\\a=b.gdb"}));
    }
    // The old keys 7, 3, x, 8 and 9 are gone; the names are numbered anew from 0 in the order of
    // the list. Sections other than this one must come through unchanged.
    EXPECT_EQ(SectionLines(programFile(), "Datenbanken"),
              (std::vector<std::string> {"0=A.gdb", "1=a.gdb", "2=b.gdb", "3=C.gdb",
                                         "4=srv:c:\\a=b.gdb"}));
    EXPECT_EQ(SectionLines(programFile(), "Andere"), (std::vector<std::string> {"0=bleibt"}));
}

// Closing rewrites the remembered names in place: the hand-written comments in and after the
// section stay, and a name in code page 1252 keeps its bytes.
TEST_F(MainWindow, ClosingKeepsHandWrittenCommentsAndTheBytesOfEveryName)
{
    // The literal is split after the escape because the b that follows is itself a hexadecimal
    // digit and would be read as part of it. The byte DC is Ü in code page 1252 and is not valid
    // UTF-8 at this place, so any detour through UTF-8 would change the name.
    const std::string windowsName = "/srv/\xDC"
                                    "bung/a.fdb";
    install("[interbase]\r\nPath=/usr/bin\r\n",
            "; Programmeinstellungen\r\n[System]\r\nDatumsformatDeutschErzwingen=False\r\n\r\n"
            "[Datenbanken]\r\n; Kunden\r\n1=b.gdb\r\n0="
                + windowsName + "\r\n\r\n; Fremde Einträge folgen\r\n[Andere]\r\n0=bleibt\r\n");
    {
        auto window = open();
        EXPECT_EQ(window->DatabaseEntries(), (std::vector<std::string> {windowsName, "b.gdb"}));
    }
    // Compares the whole file, so every line that closing adds counts, including the section
    // [Hauptfenster] at the end. The names have changed places: the file had 1=b.gdb before 0, now
    // 0 comes first, still below the comment "; Kunden".
    EXPECT_EQ(programFile(), "; Programmeinstellungen\r\n[System]\r\nDatumsformatDeutschErzwingen="
                             "False\r\n\r\n[Datenbanken]\r\n; Kunden\r\n0="
                                 + windowsName
                                 + "\r\n1=b.gdb\r\n\r\n; Fremde Einträge folgen\r\n[Andere]\r\n"
                                   "0=bleibt\r\n\r\n[Hauptfenster]\r\nListenmodus=0\r\n\r\n");
}

TEST_F(MainWindow, TakesItsPlaceFromTheSettingsAndRecordsItWhenClosing)
{
    // The four numbers are left, top, width and height, as the QRect below shows. The new geometry
    // is written under the same key, replacing the old line instead of adding a second one.
    install("[interbase]\r\nPath=/usr/bin\r\n[Fensterpositionen]\r\nfmMain=10,20,500,400\r\n");
    {
        auto window = open();
        EXPECT_EQ(window->geometry(), QRect(10, 20, 500, 400));
        window->setGeometry(30, 40, 470, 390);
    }
    EXPECT_EQ(SectionLines(sharedFile(), "Fensterpositionen"),
              (std::vector<std::string> {"fmMain=30,40,470,390"}));
}

TEST_F(MainWindow, ClosingDeletesTheOutputFile)
{
    install("[interbase]\r\nOutputText=" + root.Folder() + "Output.Txt\r\nPath=/usr/bin\r\n");
    root.Write("Output.Txt", "gbak: ERROR\n");
    // Destroying the window is enough to trigger the cleanup; no close event is sent first.
    open().reset();
    EXPECT_FALSE(std::filesystem::exists(root.Folder() + "Output.Txt"));
}

TEST_F(MainWindow, BuildsTheToolbarFromSectionButtons)
{
    // Four cases in one section: a name in other letter case still finds its action, a dash makes
    // a gap, an unknown name is passed over without taking up room, and a plain name gives a
    // button. Hence two buttons from four lines.
    install(
        "[interbase]\r\nPath=/usr/bin\r\n[Buttons]\r\n1=acdovalidate\r\n2=-\r\n3=acNoSuchAction\r\n"
        "4=acInfo\r\n");
    auto window = open();
    const auto buttons = toolbarButtons(*window);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->geometry(), QRect(0, 0, 36, 36));
    EXPECT_EQ(buttons[0]->defaultAction()->objectName(), "acDoValidate");
    // Buttons are 36 pixels wide and follow each other every 38, and a gap adds 8. The second
    // button therefore starts at 38 + 8 = 46; if the unknown action took a place, it would start
    // at 84.
    EXPECT_EQ(buttons[1]->geometry(), QRect(46, 0, 36, 36));
    EXPECT_EQ(buttons[1]->defaultAction()->objectName(), "acInfo");
    EXPECT_EQ(buttons[1]->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(buttons[1]->toolTip(), "Programminformationen anzeigen");
    EXPECT_FALSE(buttons[1]->icon().isNull());
    EXPECT_TRUE(shown(*window, "paButtons"));

    buttons[1]->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, UserInterface::MessageKind::Information);
    EXPECT_TRUE(ui.messages[0].text.starts_with("Wartungskonsole\nVersion "));
}

TEST_F(MainWindow, RebuildingTheToolbarReplacesOnlyItsButtons)
{
    install("[interbase]\r\nPath=/usr/bin\r\n[Buttons]\r\n1=acRepair\r\n");
    auto window = open();
    // A stranger in the panel that is not a tool button. It belongs to the panel, which deletes it
    // in the end, and a rebuild that cleared all children would take it along with the old
    // buttons.
    auto *other = new QWidget(control(*window, "paButtons"));
    // The section is changed and the toolbar rebuilt between OpenSettings and CloseSettings, so
    // BuildToolbar reads the new lines from the settings opened here. Without open settings the
    // writes have no target, so the test stops if opening fails.
    ASSERT_TRUE(OpenSettings());
    EraseSharedSection("Buttons");
    WriteSharedString("Buttons", "1", "-");
    WriteSharedString("Buttons", "2", "acDoBackup");
    WriteSharedString("Buttons", "3", "acDoRestore");
    window->BuildToolbar();
    CloseSettings();
    const auto buttons = toolbarButtons(*window);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->defaultAction()->objectName(), "acDoBackup");
    // The leading gap moves the first button to 8, and the next one follows at 8 + 38 = 46.
    // Left-over room from the old button would show here as a shift.
    EXPECT_EQ(buttons[0]->x(), 8);
    EXPECT_EQ(buttons[1]->defaultAction()->objectName(), "acDoRestore");
    EXPECT_EQ(buttons[1]->x(), 46);
    EXPECT_EQ(other->parent(), control(*window, "paButtons"));
}

TEST_F(MainWindow, GapsAloneShowTheToolbarOnlyFromFiveOn)
{
    // Without any button the width consists of gaps alone: four make 4 * 8 = 32 pixels and keep
    // the panel hidden, five make 40 and show it. The values 4 and 5 are the two sides of that
    // limit, 0 is the empty section.
    for (int gaps : {0, 4, 5}) {
        std::string section = "[interbase]\r\nPath=/usr/bin\r\n[Buttons]\r\n";
        for (int i = 1; i <= gaps; ++i)
            section += std::to_string(i) + "=-\r\n";
        install(section);
        auto window = open();
        EXPECT_TRUE(toolbarButtons(*window).empty());
        EXPECT_EQ(shown(*window, "paButtons"), gaps >= 5) << gaps << " gaps";
    }
}

TEST_F(MainWindow, AToolbarWiderThanTheWindowWrapsIntoASecondRow)
{
    // The shipped toolbar fills the first row; one action more (added in the configuration
    // dialog) no longer fits beside it.
    const std::string shipped = "[Buttons]\r\n1=acDoValidate\r\n2=acDoShutdown\r\n3=-\r\n"
                                "4=AcSweepOff\r\n5=acSweepOn\r\n6=acDoSweep\r\n7=-\r\n"
                                "8=acDoRestruct\r\n9=acRepair\r\n10=-\r\n11=acDoBackup\r\n"
                                "12=acDoRestore\r\n13=-\r\n14=acViewLog\r\n15=acInfo\r\n";
    // The shipped set has 11 buttons and 4 gaps, 11 * 38 + 4 * 8 = 450 pixels, and its last button
    // ends at 448. A twelfth would reach from 450 to 486, beyond the built-in width of the window,
    // and so has to wrap.
    for (const bool oneMore : {false, true}) {
        install("[interbase]\r\nPath=/usr/bin\r\n" + shipped
                + (oneMore ? "16=acDeleteLog\r\n" : ""));
        auto window = open();
        window->show();
        // Showing the window only queues part of the layout work; the events have to be handled
        // before positions and heights can be measured. The same holds after the resize further
        // down.
        QApplication::processEvents();
        QWidget *panel = control(*window, "paButtons");
        const auto buttons = toolbarButtons(*window);
        ASSERT_EQ(buttons.size(), oneMore ? 12u : 11u);
        int rows = 0;
        for (QToolButton *button : buttons) {
            // Every button lies whole inside the panel, and the panel inside the window.
            EXPECT_TRUE(panel->rect().contains(button->geometry()))
                << button->defaultAction()->objectName().toStdString() << " at " << button->x()
                << "," << button->y();
            // Rows are 38 pixels apart, so y 0 counts as row 1 and y 38 as row 2. The panel is one
            // pixel higher than its rows: 38 + 1 = 39 and 2 * 38 + 1 = 77.
            rows = std::max(rows, button->y() / 38 + 1);
        }
        const QRect panelInWindow(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(window->rect().contains(panelInWindow));
        EXPECT_EQ(rows, oneMore ? 2 : 1);
        EXPECT_EQ(panel->height(), oneMore ? 77 : 39);
        EXPECT_EQ(window->width(), TfmMain::kBuiltInWidth) << "the window keeps its width";
        if (oneMore) {
            // Looked up by name, because in a list sorted by x the wrapped button is not the last
            // one: it stands at x 0 like the first button of the first row.
            const auto last = std::find_if(buttons.begin(), buttons.end(), [](QToolButton *b) {
                return b->defaultAction()->objectName() == "acDeleteLog";
            });
            ASSERT_NE(last, buttons.end());
            EXPECT_EQ((*last)->pos(), QPoint(0, 38)); // alone in the second row

            // A wider window takes the row back.
            window->resize(600, window->height());
            QApplication::processEvents();
            EXPECT_EQ(panel->height(), 39);
            EXPECT_EQ((*last)->pos(), QPoint(450, 0));
        }
    }
}

TEST_F(MainWindow, TheModeButtonsReadAsButtonsAndSayWhatTheySwitch)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open();
    for (const char *name : {"sbDatenbank", "sbDatenbankliste", "sbDBAusVerzeichnis"}) {
        auto *button = static_cast<QToolButton *>(control(*window, name));
        EXPECT_TRUE(button->autoRaise()) << name;
        EXPECT_TRUE(button->testAttribute(Qt::WA_Hover)) << name << " rises under the mouse";
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << name;
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
        // A button narrower than its size hint would cut off its caption.
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
    }
    // Each hint names the mode a click leads to, not the one in force: sbDatenbank leads to the
    // list, sbDatenbankliste back to the single database.
    EXPECT_TRUE(control(*window, "sbDatenbank")->toolTip().contains("Datenbankliste"));
    EXPECT_TRUE(control(*window, "sbDatenbankliste")->toolTip().contains("einzelnen Datenbank"));
}

TEST_F(MainWindow, ADemoStartSaysHowToPickTheDemoDatabase)
{
    const std::string demo = root.Folder() + "demo/demo.fdb";
    // Starts a fresh window with one remembered database and returns its message lines joined by
    // line breaks. An empty result means no message, and a result without a line break means a
    // single line.
    const auto messages = [&](const char *listed) {
        install("[interbase]\r\nPath=/usr/bin\r\n",
                std::string("[Datenbanken]\r\n0=") + listed + "\r\n");
        auto window = open();
        std::string lines;
        for (const std::string &line : window->Context().Messages().Lines())
            lines += (lines.empty() ? "" : "\n") + line;
        return lines;
    };
    // The variable may be set in the environment the tests are started from, so it is removed
    // before the ordinary start is checked. It is removed again at the end, as it would otherwise
    // apply to every later test in this process.
    unsetenv("WK_DEMO_DATABASE");
    EXPECT_EQ(messages(demo.c_str()), "") << "an ordinary start";
    setenv("WK_DEMO_DATABASE", demo.c_str(), 1);
    const std::string hint = messages(demo.c_str());
    EXPECT_EQ(hint.find('\n'), std::string::npos) << "one line";
    EXPECT_TRUE(hint.starts_with("Demo: Wählen Sie die Demo-Datenbank " + demo)) << hint;
    EXPECT_EQ(messages("/srv/other.fdb"), "") << "the demo database is not listed";
    unsetenv("WK_DEMO_DATABASE");
}

TEST_F(MainWindow, TheModeButtonsSwitchBetweenTheComboAndTheList)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open();
    EXPECT_TRUE(window->IsSingleDatabaseMode());
    EXPECT_TRUE(shown(*window, "paSingleDB"));
    EXPECT_FALSE(shown(*window, "paFromList"));

    // The names read the other way round from what one may expect: sbDatenbank leaves the
    // single-database mode and sbDatenbankliste returns to it. Exactly one of the two panels is
    // shown at a time.
    static_cast<QToolButton *>(control(*window, "sbDatenbank"))->click();
    EXPECT_FALSE(window->IsSingleDatabaseMode());
    EXPECT_FALSE(shown(*window, "paSingleDB"));
    EXPECT_TRUE(shown(*window, "paFromList"));

    static_cast<QToolButton *>(control(*window, "sbDatenbankliste"))->click();
    EXPECT_TRUE(window->IsSingleDatabaseMode());
    EXPECT_TRUE(shown(*window, "paSingleDB"));
    EXPECT_FALSE(shown(*window, "paFromList"));
}

TEST_F(MainWindow, TheFolderScanReplacesTheDatabaseListOnlyWhenAccepted)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open();
    window->sbDatenbankClick();
    auto *list = window->findChild<QPlainTextEdit *>("meDBList");
    list->setPlainText("alt.fdb");
    auto *scan = static_cast<QToolButton *>(control(*window, "sbDBAusVerzeichnis"));

    // Has to be queued before the click, which does not return until the dialog is closed; the
    // timer then fires inside the dialog's own event loop. The ASSERT leaves only this lambda, not
    // the test.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfmDBsFromDirectories *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        SetLinesBytes(*dialog->meFiles(), {"srv:/data/\xDC"
                                           "bung.fdb",
                                           "srv:/data/b.fdb"});
        dialog->sbOK()->click();
    });
    scan->click();
    // Two views of the same list: the widget shows the text decoded with the local encoding, while
    // DatabaseListText has to return the original bytes, with DC unchanged. Comparing only the
    // shown text would not reveal a name whose bytes were altered.
    EXPECT_EQ(list->toPlainText(), QString::fromLocal8Bit("srv:/data/\xDC"
                                                          "bung.fdb\nsrv:/data/b.fdb"));
    // The list keeps the bytes the dialog found.
    EXPECT_EQ(window->DatabaseListText(), "srv:/data/\xDC"
                                          "bung.fdb\nsrv:/data/b.fdb");

    // Second pass with the dialog rejected: its text was changed first, so the check below fails
    // if the list is taken over regardless of how the dialog ended.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfmDBsFromDirectories *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->meFiles()->setPlainText("verworfen.fdb");
        dialog->reject();
    });
    scan->click();
    EXPECT_EQ(window->DatabaseListText(), "srv:/data/\xDC"
                                          "bung.fdb\nsrv:/data/b.fdb");
}

TEST_F(MainWindow, WithoutSettingsTheWindowStillOpensAndWorks)
{
    // No Setting.Ini anywhere.
    {
        // The missing file is reported once, and the window goes on with empty paths and an empty
        // admin user; only isVersion7 still has its default of true.
        auto window = open();
        ASSERT_EQ(settingsMessages.warnings.size(), 1u);
        EXPECT_EQ(settingsMessages.warnings[0], "Die Setting.Ini konnte nicht gefunden werden.");
        const MaintenanceState &state = window->Context().State();
        EXPECT_TRUE(state.isVersion7);
        EXPECT_EQ(state.toolsFolder, "");
        EXPECT_EQ(state.outputFile, "");
        EXPECT_EQ(state.logFile, "");
        EXPECT_EQ(state.tempFolder, "");
        EXPECT_EQ(state.backupFolder, "");
        EXPECT_EQ(state.adminUser, "");
        EXPECT_TRUE(window->IsSingleDatabaseMode());
        EXPECT_TRUE(window->DatabaseEntries().empty());
        EXPECT_TRUE(toolbarButtons(*window).empty());
        // Differs from a present but empty section [Buttons], which hides the panel: without
        // settings it stays visible, though it has no buttons.
        EXPECT_TRUE(shown(*window, "paButtons"));
        EXPECT_EQ(window->geometry(), QRect(513, 180, 463, 383));

        window->findChild<QAction *>("acInfo")->trigger();
        EXPECT_EQ(ui.messages.size(), 1u);
    }
    // Closing normally writes names and position back. Here it must neither warn a second time nor
    // create a Setting.Ini, so the count stays at 1 and the file is still absent.
    EXPECT_EQ(settingsMessages.warnings.size(), 1u) << "closing is silent";
    EXPECT_FALSE(std::filesystem::exists(workingFolder + "Setting.Ini"));
}

TEST_F(MainWindow, EveryViewLogOpensAFurtherViewerOnTheLogFile)
{
    root.Write("server.log", "\nsrv\tWed Dec 16 04:51:53 2026\n\tPage 815 is damaged\n");
    install("[interbase]\r\nLogfile=" + root.File("server.log") + "\r\n");
    auto window = open();
    // The viewer is not modal, so trigger returns at once and the second call can follow. It must
    // open another viewer instead of bringing the first to the front.
    window->findChild<QAction *>("acViewLog")->trigger();
    window->findChild<QAction *>("acViewLog")->trigger();
    const QList<TfmLogView *> viewers = findViewers();
    ASSERT_EQ(viewers.size(), 2);
    for (TfmLogView *viewer : viewers) {
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_FALSE(viewer->isModal());
        EXPECT_TRUE(viewer->LogLoaded());
    }
    // findViewers counts the visible viewers of the whole process, so one left open here would
    // falsify the count in a later test.
    TfmLogView::CloseAll();
}

TEST_F(MainWindow, TheViewersMessageBoxesBelongToTheViewer)
{
    install("[interbase]\r\nLogfile=" + root.File("no-such.log") + "\r\n");
    TfmMain window; // Qt's own message boxes
    window.show();
    window.findChild<QAction *>("acViewLog")->trigger();
    const QList<TfmLogView *> viewers = findViewers();
    ASSERT_EQ(viewers.size(), 1);
    QWidget *owner = nullptr;
    // Queued before sbCountClick, because the message about the missing log file blocks that call
    // until the box is closed. The parent is noted before the box is rejected; if no box appears,
    // owner stays null and the check fails.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            owner = box->parentWidget();
            box->reject();
        }
    });
    viewers[0]->sbCountClick();
    EXPECT_EQ(owner, viewers[0]);
    TfmLogView::CloseAll();
}

TEST_F(MainWindow, NoActionStartsARunDuringALogViewersPass)
{
    root.Write("server.log", "\nsrv\tWed Dec 16 04:51:53 2026\n\tPage 815 is damaged\n");
    install("[interbase]\r\nLogfile=" + root.File("server.log") + "\r\n");
    auto window = open();
    auto *meInfo = window->findChild<QPlainTextEdit *>("meInfo");
    // Serves as a marker: a run clears the messages when it starts, so the text survives only if
    // none of the triggered actions got that far.
    meInfo->setPlainText(QStringLiteral("vorher"));
    SteppingUserInterface viewerUi;
    int steps = 0;
    // Called from within the viewer's pass, this stands for a user who picks actions in the main
    // window while the log is still being read. The four actions cover database runs, the service
    // and the log file itself.
    viewerUi.onStep = [&] {
        ++steps;
        for (const char *action : {"acDoValidate", "acDoSweep", "acStopServer", "acDeleteLog"})
            window->findChild<QAction *>(action)->trigger();
    };
    // The viewer gets an interface of its own, so whatever turns up in ui can only come from the
    // main window's actions.
    TfmLogView viewer(root.File("server.log"), &viewerUi);
    viewer.sbStart->click();

    // Without at least one step no action would have been triggered, and the checks below would
    // pass without proving anything.
    ASSERT_GE(steps, 1);
    EXPECT_EQ(meInfo->toPlainText(), "vorher") << "a run would have cleared the messages";
    EXPECT_TRUE(ui.messages.empty()) << "no question, no summary";
    EXPECT_EQ(viewerUi.progressShown.size(), 1u);
}

TEST_F(MainWindow, WithoutTheProgramIniFileNothingIsRead)
{
    // The shared file exists and even lists a button, but the program's own file, which is looked
    // for first, is missing. The toolbar must therefore stay empty, and the only warning names
    // wartungskonsole.ini and not Setting.Ini.
    root.Write("work/Setting.Ini", "[INI-DATEI]\r\nGlobal=.\r\n[Buttons]\r\n1=acInfo\r\n");
    auto window = open();
    ASSERT_EQ(settingsMessages.warnings.size(), 1u);
    EXPECT_EQ(settingsMessages.warnings[0],
              "Die wartungskonsole.ini konnte nicht gefunden werden.");
    EXPECT_TRUE(toolbarButtons(*window).empty());
    EXPECT_EQ(window->Context().State().toolsFolder, "");
}

// The window's own actions as the design gives them; the per-database actions as their table
// gives them (WalksTheDatabaseActionTable), in the design's order between them.
TEST_F(MainWindow, HasTheActionsInTheirOrder)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open();
    const struct
    {
        const char *name, *caption, *category, *picture;
    } own[] = {
        {"acDoHealth", "&Zustand", "Datenbank", "14-health"},
        {"acStopServer", "Interbase Dienst beenden (nur NT)", "Aktionen", "10-service-stop"},
        {"acStartServer", "Interbase Dienst starten (nur NT)", "Aktionen", "11-service-start"},
        {"acDoBackup", "&Sichern", "Aktionen", "12-backup"},
        {"acDoRestore", "&Wiederherstellen", "Aktionen", "13-restore"},
        {"acViewLog", "&Anzeigen", "Logfile", "16-log-view"},
        {"acDeleteLog", "&Löschen", "Logfile", "17-log-delete"},
        {"acInfo", "&Info", "Hilfe", "07-info"},
    };
    const char *order[] = {"AcSweepOff",   "acSweepOn",     "acDoSweep",    "acDoShutdown",
                           "acDoOnline",   "acDoHealth",    "acDoValidate", "acDoRestruct",
                           "acStopServer", "acStartServer", "acRepair",     "acDoBackup",
                           "acDoRestore",  "acViewLog",     "acDeleteLog",  "acInfo"};
    const auto &actions = window->ActionList();
    // Has to stop the test on a mismatch, since the loop below uses the index of an action for the
    // table order as well. The second check ties the tables together: 8 own actions and 8 rows of
    // the database table make 16, so a new action needs an entry in one of them.
    ASSERT_EQ(actions.size(), std::size(order));
    ASSERT_EQ(actions.size(), std::size(own) + DatabaseActions().size());
    std::set<QByteArray> pictures; // every action shows a picture of its own
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const QImage picture = actions[i]->icon().pixmap(32, 32).toImage();
        EXPECT_FALSE(picture.isNull()) << order[i];
        // The raw pixels serve as the key, so two actions that draw the same image fall together
        // even if their picture names differ. The set would then be smaller than the action list.
        pictures.insert(QByteArray(reinterpret_cast<const char *>(picture.constBits()),
                                   static_cast<int>(picture.sizeInBytes())));
        EXPECT_EQ(actions[i]->objectName(), order[i]);
        EXPECT_FALSE(actions[i]->toolTip().isEmpty());
    }
    EXPECT_EQ(pictures.size(), actions.size());
    for (const auto &expected : own) {
        SCOPED_TRACE(expected.name);
        const auto *action = window->findChild<QAction *>(expected.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(expected.caption));
        EXPECT_EQ(action->property("category").toString(), QString::fromUtf8(expected.category));
        EXPECT_EQ(action->property("picture").toString(), expected.picture);
    }
    EXPECT_EQ(actions[3]->toolTip(), "Alle Benutzer von der/den Datenbank(en) trennen ");
    EXPECT_EQ(actions[4]->toolTip(), "Datenbank wieder für alle Benutzer freigeben");
    // The key combination is formatted by Qt in the platform's own notation, so the expected text
    // is built the same way instead of being written out.
    EXPECT_EQ(actions[5]->toolTip(),
              QStringLiteral("Zustand der Datenbank anzeigen (%1)")
                  .arg(QKeySequence(Qt::CTRL | Qt::Key_T).toString(QKeySequence::NativeText)));
    EXPECT_EQ(actions[6]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

// Every row of the per-database table is an action of the window with its caption, hint,
// category and a picture of its own from the program's resources, listed in its menu.
TEST_F(MainWindow, WalksTheDatabaseActionTable)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open();
    std::set<std::string> pictures;
    for (const DatabaseAction &row : DatabaseActions()) {
        SCOPED_TRACE(row.name);
        const auto *action = window->findChild<QAction *>(row.name);
        ASSERT_NE(action, nullptr);
        // findChild would also find an action that merely belongs to the window; this makes sure
        // it is in the window's list as well.
        const auto &listed = window->ActionList();
        EXPECT_NE(std::find(listed.begin(), listed.end(), action), listed.end());
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(action->property("category").toString(), QString::fromUtf8(row.category));
        EXPECT_EQ(action->property("picture").toString(), row.picture);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(row.picture)));
        EXPECT_TRUE(pictures.insert(row.picture).second) << "a picture of its own";
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));

        // The menu is found by its caption including the ampersand, so the table must spell it
        // exactly as the menu bar does. If nothing matches, the pointer stays null and the check
        // below names the menu that was wanted.
        QMenu *menu = nullptr;
        for (QAction *entry : window->menuBar()->actions())
            if (entry->text() == QString::fromUtf8(row.place.menu))
                menu = entry->menu();
        ASSERT_NE(menu, nullptr) << row.place.menu;
        // Compares pointers: the menu has to hold this very action, not another one with the same
        // caption.
        EXPECT_TRUE(menu->actions().contains(action)) << row.place.menu;
    }
}

TEST_F(MainWindow, HasTheMainMenu)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open();
    QStringList menus;
    // Builds one line per menu, with a dash for each separator, so a single comparison covers the
    // captions, their access keys, the grouping and the order.
    for (QAction *menu : window->menuBar()->actions()) {
        QStringList entries;
        for (QAction *entry : menu->menu()->actions())
            entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        menus << menu->text() + ": " + entries.join(", ");
    }
    EXPECT_EQ(
        menus.join("\n").toStdString(),
        "&Datenbank: Auf &Fehler prüfen, &Alle Benutzer trennen, Frei&geben, &Zustand, -, "
        "&Neuaufbau, "
        "&Reparieren, "
        "&Sichern, &Wiederherstellen\n"
        "Dien&st: Interbase Dienst &starten, Interbase Dienst &beenden\n"
        "S&weep: Autom. Aufräumen (Sweep) &deaktivieren, Autom. Aufräumen (Sweep) &aktivieren, -, "
        "Manueller &Sweep\n"
        "&Logdatei: &Anzeigen, &Löschen\n"
        "&Hilfe: &Konfiguration, -, &Info");

    // The service entries carry their own captions but run the actions.
    QMenu *service = window->menuBar()->actions()[1]->menu();
    int started = 0;
    int stopped = 0;
    // The counters hang on the window's actions, not on the menu entries. They rise only if
    // triggering an entry is passed on to its action, and checking both after the first trigger
    // shows that the entries are not swapped.
    QObject::connect(window->findChild<QAction *>("acStartServer"), &QAction::triggered,
                     [&] { ++started; });
    QObject::connect(window->findChild<QAction *>("acStopServer"), &QAction::triggered,
                     [&] { ++stopped; });
    service->actions()[0]->trigger();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 0);
    service->actions()[1]->trigger();
    EXPECT_EQ(stopped, 1);
}

TEST_F(MainWindow, CanBeMinimisedButNotMaximised)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The same name is the key of the window's line in the section [Fensterpositionen], so
    // changing it would lose the saved positions.
    EXPECT_EQ(window->objectName(), "fmMain");
}
