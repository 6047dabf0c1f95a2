#include "MainWindowFixture.h"

#include "app/gui/MemoMessagesList.h"
#include "app/gui/TfmConfig.h"
#include "health/gui/TfmHealth.h"
#include "logview/gui/TfmLogView.h"
#include "operations/gui/TfmBackup.h"
#include "settings/gui/WidgetPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <set>

namespace {

// The screen of that pixel ratio (the suite's main sets up one at 2 and one at 1).
QScreen *screenAt(double ratio)
{
    for (QScreen *screen : QApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

// Shows the window on the screen of that ratio and makes it the active one.
void showOn(QWidget &window, double ratio)
{
    QScreen *screen = screenAt(ratio);
    ASSERT_NE(screen, nullptr) << "the suite's screens";
    window.move(screen->geometry().topLeft() + QPoint(10, 10));
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(window.devicePixelRatio(), ratio);
}

// The names of the controls that Tab reaches from `first` on, until it comes back to it.
std::vector<std::string> focusChain(QWidget &first)
{
    first.setFocus(Qt::TabFocusReason);
    std::vector<std::string> chain;
    for (int step = 0; step < 30; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            break;
        chain.push_back(focused->objectName().toStdString());
        QTest::keyClick(focused, Qt::Key_Tab);
        if (QApplication::focusWidget() == &first)
            break;
    }
    return chain;
}

class WindowUse : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        unsetenv("WK_DEMO_DATABASE");
        TfmLogView::CloseAll();
        TfmHealth::CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowFixture::TearDown();
    }
};

} // namespace

// At the window's first size the hint is read from its first word, at either pixel ratio, and the
// lines added after it do not scroll it away sideways; no shown line is longer than 100
// characters, while the run's lines stay whole.
TEST_F(WindowUse, TheFirstStartHintIsReadFromItsFirstWord)
{
    const std::string demo = root.Folder() + "build/demo/ein/recht/langer/ordner/demo.fdb";
    setenv("WK_DEMO_DATABASE", demo.c_str(), 1);
    install("[interbase]\r\nPath=/usr/bin\r\n", "[Datenbanken]\r\n0=" + demo + "\r\n");
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        auto window = open();
        showOn(*window, ratio);
        auto *meInfo = window->findChild<QPlainTextEdit *>("meInfo");
        MaintenanceContext &context = window->Context();
        context.Messages().Add(std::string(150, 'x') + " ein sehr langes Wort am Ende");
        QApplication::processEvents();

        EXPECT_EQ(meInfo->horizontalScrollBar()->value(), 0);
        const QTextBlock first = meInfo->document()->firstBlock();
        ASSERT_TRUE(first.text().startsWith(QStringLiteral("Demo: Wählen Sie")))
            << first.text().toStdString();
        QTextCursor cursor(first);
        const QRect start = meInfo->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextWord);
        const QRect afterFirstWord = meInfo->cursorRect(cursor);
        const QRect visible = meInfo->viewport()->rect();
        EXPECT_TRUE(visible.contains(start.topLeft())) << "the hint's start is in sight";
        EXPECT_TRUE(visible.contains(afterFirstWord.topLeft())) << "and so is its first word";
        for (QTextBlock block = first; block.isValid(); block = block.next())
            if (!block.text().contains(QStringLiteral("xxxxxxxxxx")))
                EXPECT_LE(block.text().size(), 100) << block.text().toStdString();
        ASSERT_EQ(context.Messages().Count(), 2) << "the hint and the long line stay one line each";
        EXPECT_EQ(context.Messages().Lines()[0].rfind("Demo: ", 0), 0u);
    }
}

// A shown line that is replaced keeps its place, also when it now needs more lines than before.
TEST_F(WindowUse, ReplacingABrokenLineKeepsTheLinesAfterIt)
{
    QPlainTextEdit memo;
    MemoMessagesList messages(memo);
    const std::string longLine
        = "Eine Erklärung, " + std::string(60, 'a') + " " + std::string(60, 'b');
    messages.Add("eins");
    messages.Add(longLine);
    messages.Add("drei");
    EXPECT_EQ(memo.toPlainText().toStdString(), "eins\nEine Erklärung, " + std::string(60, 'a')
                                                    + "\n" + std::string(60, 'b') + "\ndrei");
    messages.Replace(1, "zwei");
    messages.Replace(2, longLine);
    EXPECT_EQ(memo.toPlainText().toStdString(),
              "eins\nzwei\nEine Erklärung, " + std::string(60, 'a') + "\n" + std::string(60, 'b'));
    EXPECT_EQ(messages.Lines(), (std::vector<std::string> {"eins", "zwei", longLine}));
}

// Tab walks every control in reading order and comes back to the first.
TEST_F(WindowUse, TabReachesEveryControlInReadingOrder)
{
    install("[interbase]\r\nPath=/usr/bin\r\n[Buttons]\r\n1=acDoValidate\r\n2=-\r\n3=acDoBackup\r\n"
            "4=acDoHealth\r\n");
    using Chain = std::vector<std::string>;
    using Owned = std::vector<std::unique_ptr<QWidget>>;
    const Chain toolbar {"tb_acDoValidate", "tb_acDoBackup", "tb_acDoHealth"};
    const auto joined = [](Chain head, const Chain &tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const struct
    {
        const char *window;
        // Opens the window and gives the control to start from.
        std::function<QWidget *(Owned &)> open;
        Chain expected;
    } cases[] = {
        {"Hauptfenster, eine Datenbank",
         [this](Owned &owned) {
             owned.push_back(open());
             // The mode the window ended in last is restored: single database here.
             if (!static_cast<TfmMain &>(*owned.back()).IsSingleDatabaseMode())
                 owned.back()->findChild<QToolButton *>("sbDatenbankliste")->click();
             return owned.back()->findChild<QWidget *>("tb_acDoValidate");
         },
         joined(toolbar, {"sbDatenbank", "cbDatabase", "meInfo"})},
        {"Hauptfenster, Datenbankliste",
         [this](Owned &owned) {
             owned.push_back(open());
             if (static_cast<TfmMain &>(*owned.back()).IsSingleDatabaseMode())
                 owned.back()->findChild<QToolButton *>("sbDatenbank")->click();
             return owned.back()->findChild<QWidget *>("tb_acDoValidate");
         },
         joined(toolbar, {"sbDatenbankliste", "sbDBAusVerzeichnis", "meDBList", "meInfo"})},
        {"Konfiguration, Lokale Einstellungen",
         [](Owned &owned) {
             ConfigFolders folders;
             static ConfigFolders kept;
             kept = folders;
             owned.push_back(std::make_unique<TfmConfig>(std::vector<ConfigAction> {}, kept));
             return owned.back()->findChild<QWidget *>("qt_tabwidget_tabbar");
         },
         {"qt_tabwidget_tabbar", "edIBBin", "edIBLog", "edBackup", "edTemp", "cbTemp", "edOutput",
          "cbOutput", "sbOK", "sbCancel"}},
        {"Konfiguration, Schaltflächen",
         [](Owned &owned) {
             static ConfigFolders kept;
             owned.push_back(std::make_unique<TfmConfig>(
                 std::vector<ConfigAction> {{"acDoValidate", "Auf &Fehler prüfen"},
                                            {"acDoBackup", "&Sichern"},
                                            {"acDoHealth", "&Zustand"}},
                 kept));
             owned.back()->findChild<QTabWidget *>("pc")->setCurrentIndex(1);
             // An entry of the middle of the used list: the buttons that move it are enabled.
             owned.back()->findChild<QListWidget *>("lbUse")->setCurrentRow(2);
             return owned.back()->findChild<QWidget *>("qt_tabwidget_tabbar");
         },
         {"qt_tabwidget_tabbar", "lbAvail", "sbRemove", "sbUp", "sbDown", "lbUse", "sbOK",
          "sbCancel"}},
        {"Sichern Datenbank",
         [](Owned &owned) {
             owned.push_back(std::make_unique<TfmBackup>());
             return owned.back()->findChild<QWidget *>("edOrdner");
         },
         {"edOrdner", "cbStruktur", "sbBakupStart", "sbBakupCancel"}},
    };
    for (const double ratio : {1.0, 2.0})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.window) + (ratio == 2.0 ? " (2x)" : " (1x)"));
            Owned owned;
            QWidget *first = c.open(owned);
            ASSERT_NE(first, nullptr);
            showOn(*first->window(), ratio);
            EXPECT_EQ(focusChain(*first), c.expected);
            first->window()->close();
        }
}

// Every menu's letters are its own; the most used actions have shortcuts that work and that the
// menus and tooltips show.
TEST_F(WindowUse, MenusHaveTheirOwnLettersAndTheMostUsedActionsShortcuts)
{
    install("[interbase]\r\nPath=/usr/bin\r\nLogfile=" + root.Folder() + "firebird.log\r\n");
    root.Write("firebird.log", "eine Zeile\n");
    auto window = open();
    showOn(*window, 1.0);

    const auto letterOf = [](const QString &text) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        return amp < 0 || amp + 1 >= text.size() ? QChar() : text.at(amp + 1).toLower();
    };
    std::set<QChar> menuLetters;
    for (QAction *menu : window->menuBar()->actions()) {
        SCOPED_TRACE(menu->text().toStdString());
        EXPECT_TRUE(menuLetters.insert(letterOf(menu->text())).second);
        std::set<QChar> letters;
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->isSeparator())
                continue;
            const QChar letter = letterOf(entry->text());
            EXPECT_FALSE(letter.isNull()) << entry->text().toStdString();
            EXPECT_TRUE(letters.insert(letter).second) << entry->text().toStdString();
        }
    }

    const struct
    {
        const char *action;
        QKeySequence keys;
    } shortcuts[] = {
        {"acDoValidate", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"acDoBackup", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"acDoRestore", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"acDoHealth", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"acViewLog", QKeySequence(Qt::CTRL | Qt::Key_L)},
    };
    for (const auto &s : shortcuts) {
        auto *action = window->findChild<QAction *>(s.action);
        ASSERT_NE(action, nullptr) << s.action;
        EXPECT_EQ(action->shortcut(), s.keys) << s.action;
        EXPECT_TRUE(
            action->toolTip().endsWith("(" + s.keys.toString(QKeySequence::NativeText) + ")"))
            << action->toolTip().toStdString();
        bool inMenu = false;
        for (QAction *menu : window->menuBar()->actions())
            inMenu = inMenu || menu->menu()->actions().contains(action);
        EXPECT_TRUE(inMenu) << s.action << ": the menu shows the action with its shortcut";
    }

    // Ctrl+L opens the log viewer.
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    int viewers = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        viewers += qobject_cast<TfmLogView *>(widget) && widget->isVisible() ? 1 : 0;
    EXPECT_EQ(viewers, 1);
}

// The tool windows close on Escape and read anew on F5.
TEST_F(WindowUse, EscapeClosesTheLogViewerAndF5ReadsTheLogAgain)
{
    root.Write("firebird.log", "erste Zeile\n");
    auto *viewer = TfmLogView::Open(root.Folder() + "firebird.log", &ui);
    showOn(*viewer, 2.0);
    while (viewer->Loading())
        QApplication::processEvents();
    EXPECT_EQ(viewer->Document().LineCount(), 1u);
    root.Write("firebird.log", "erste Zeile\nzweite Zeile\n");
    QTest::keyClick(viewer, Qt::Key_F5);
    while (viewer->Loading())
        QApplication::processEvents();
    EXPECT_EQ(viewer->Document().LineCount(), 2u);
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

// Return presses the focused button, anywhere else the dialog's default one.
TEST_F(WindowUse, ReturnPressesTheDefaultButtonOfADialog)
{
    for (const char *focus : {"edIBLog", "sbCancel"}) {
        ConfigFolders folders;
        TfmConfig dialog({}, folders);
        showOn(dialog, 1.0);
        dialog.findChild<QWidget *>(focus)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible()) << focus;
        EXPECT_EQ(dialog.result(),
                  std::string(focus) == "sbCancel" ? TfmConfig::mrCancel : TfmConfig::mrOk)
            << focus;
    }
    TfmBackup backup;
    showOn(backup, 2.0);
    backup.edOrdner()->setFocus();
    QTest::keyClick(backup.edOrdner(), Qt::Key_Return);
    EXPECT_EQ(backup.result(), QDialog::Accepted);
}

// The list mode and the list's text are where they were at the last end of the program, kept in
// the program's own settings file.
TEST_F(WindowUse, ListModeAndListTextAreRestoredAfterARestart)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    {
        auto window = open();
        window->findChild<QToolButton *>("sbDatenbank")->click();
        window->findChild<QPlainTextEdit *>("meDBList")
            ->setPlainText(QStringLiteral("/daten/kunde.fdb\n\nsrv01:/daten/lager.fdb"));
    }
    auto window = open();
    EXPECT_FALSE(window->IsSingleDatabaseMode());
    EXPECT_EQ(window->DatabaseListText(), "/daten/kunde.fdb\n\nsrv01:/daten/lager.fdb");
    EXPECT_EQ(sharedFile().find("kunde.fdb"), std::string::npos) << "not in Setting.Ini";

    window->findChild<QToolButton *>("sbDatenbankliste")->click();
    window.reset();
    EXPECT_TRUE(open()->IsSingleDatabaseMode());
}

// The health window opens within the primary screen at its pixel ratio of 2: at its first size,
// and grown beyond the screen (as wide as a screen of twice the pixels holds), where centring once
// put it beyond the screen's left edge.
TEST_F(WindowUse, TheHealthWindowOpensWithinTheScreenAtTwiceThePixels)
{
    install("[interbase]\r\nPath=/usr/bin\r\n");
    auto window = open(); // the window positions are kept while the main window is open
    QScreen *primary = QApplication::primaryScreen();
    ASSERT_EQ(primary->devicePixelRatio(), 2.0) << "the suite's primary screen";
    DatabaseHealth health;
    health.database = "/var/lib/firebird/daten/" + std::string(150, 'k') + "/kunde.fdb";
    health.level = HealthLevel::eWarning;
    health.figures = DatabaseFigures {};
    health.reasons = {"Forced Writes ist ausgeschaltet: ein Absturz kann Daten kosten"};
    for (const QSize grown : {QSize(), QSize(1476, 700)}) {
        SCOPED_TRACE(grown.isValid() ? "grown" : "first size");
        TfmHealth shown({health}, {});
        if (grown.isValid()) {
            shown.resize(grown);
            WidgetPlacement placement(shown, TfmHealth::kFormName,
                                      WidgetPlacement::Border::Resizable);
            RestoreWindowPosition(placement);
        }
        shown.show();
        QApplication::processEvents();
        const QRect frame = shown.frameGeometry();
        EXPECT_TRUE(primary->geometry().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    }
}
