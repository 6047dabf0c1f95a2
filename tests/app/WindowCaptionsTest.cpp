#include "MainWindowFixture.h"

#include "app/gui/TfmConfig.h"
#include "discovery/gui/TfmDBsFromDirectories.h"
#include "logview/gui/TfmLogView.h"
#include "operations/gui/TfmBackup.h"
#include "operations/gui/TfmRestore.h"
#include "runs/gui/ProgressWindow.h"
#include "server/gui/MessageWindowDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

// What a label, button or check box needs for its whole caption on this platform's fonts: its size
// hint, for a tool button without the blank of air that Qt adds on either side of the caption.
// Labels that wrap their words, buttons that show only their picture (a tool button without one
// shows its caption) and controls without a caption need nothing.
int neededWidth(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
    if (const auto *tool = qobject_cast<const QToolButton *>(&widget)) {
        if (tool->text().isEmpty()
            || (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()))
            return 0;
        return tool->sizeHint().width()
               - 2 * tool->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    return 0;
}

std::string describe(const QWidget &widget)
{
    return widget.window()->objectName().toStdString() + "/" + widget.objectName().toStdString();
}

// The captions and list entries of the window's shown controls that are cut, one line each.
void collectCuts(QWidget &window, std::vector<std::string> &cuts)
{
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window))
            continue;
        const int needed = neededWidth(*widget);
        if (widget->width() < needed) {
            const auto *button = qobject_cast<const QAbstractButton *>(widget);
            const auto *label = qobject_cast<const QLabel *>(widget);
            const QString text = button ? button->text() : label->text();
            cuts.push_back(describe(*widget) + " \"" + text.toStdString() + "\" is "
                           + std::to_string(widget->width()) + " wide, needs "
                           + std::to_string(needed));
        }
        if (auto *list = qobject_cast<QListWidget *>(widget)) {
            for (int row = 0; row < list->count(); ++row) {
                const int entry = list->sizeHintForIndex(list->model()->index(row, 0)).width();
                if (entry > list->viewport()->width())
                    cuts.push_back(describe(*list) + " entry \""
                                   + list->item(row)->text().toStdString() + "\" needs "
                                   + std::to_string(entry) + ", the list shows "
                                   + std::to_string(list->viewport()->width()));
            }
        }
    }
}

// Shows the window and looks at every page of its page controls; the window shows the program's
// icon.
std::vector<std::string> cutCaptions(QWidget &window)
{
    window.show();
    QApplication::processEvents();
    std::vector<std::string> cuts;
    if (window.windowIcon().cacheKey() != QApplication::windowIcon().cacheKey())
        cuts.push_back(window.objectName().toStdString() + " shows an icon of its own");
    collectCuts(window, cuts);
    for (QTabWidget *pages : window.findChildren<QTabWidget *>()) {
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QApplication::processEvents();
            collectCuts(window, cuts);
        }
    }
    return cuts;
}

using WindowCaptions = MainWindowFixture;

// Every window and dialog of the program, in every state that shows other controls.
TEST_F(WindowCaptions, NoLabelButtonOrCheckBoxIsNarrowerThanItsCaption)
{
    {
        // The walk finds a cut caption where there is one.
        QDialog narrow;
        narrow.setObjectName("narrow");
        auto *button = new QPushButton(QStringLiteral("Abbrechen"), &narrow);
        button->setObjectName("cut");
        button->setGeometry(0, 0, 20, 20);
        const std::vector<std::string> cuts = cutCaptions(narrow);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_TRUE(cuts[0].starts_with("narrow/cut \"Abbrechen\" is 20 wide")) << cuts[0];
    }

    root.Write("server.log", "SRV1\tTue Jan 02 10:11:12 2007\n\tPage 815 is damaged\n");
    install("[interbase]\r\nPath=/usr/bin\r\nLogfile=" + root.File("server.log")
            + "\r\n[Buttons]\r\n1=acDoValidate\r\n2=-\r\n3=acInfo\r\n");
    auto window = open();
    ASSERT_FALSE(QApplication::windowIcon().isNull()) << "the program's icon";
    std::vector<std::string> cuts;
    const auto walk = [&](QWidget &other) {
        const std::vector<std::string> found = cutCaptions(other);
        cuts.insert(cuts.end(), found.begin(), found.end());
    };

    walk(*window); // single-database mode
    window->sbDatenbankClick();
    walk(*window); // list mode

    window->findChild<QAction *>("acViewLog")->trigger();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<TfmLogView *>(top); viewer && viewer->isVisible())
            walk(*viewer);
    TfmLogView::CloseAll();

    bool configurationSeen = false;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<TfmConfig *>(QApplication::activeModalWidget())) {
            configurationSeen = true;
            walk(*dialog);
            dialog->sbCancelClick();
        }
    });
    window->Konfiguration1Click();
    EXPECT_TRUE(configurationSeen);

    {
        TfmBackup backup;
        backup.setWindowTitle(QStringLiteral("Sichern Datenbank"));
        walk(backup);
    }
    {
        TfmRestore restore("/srv/sicherung/");
        walk(restore);
    }
    {
        TfmDBsFromDirectories scan;
        walk(scan);
    }
    for (const char *message : {"Bitte warten...", "Gruppiere Fehlermeldungen"}) {
        ProgressWindow::ShowProgress(message, 10, 0);
        ASSERT_NE(ProgressWindow::Current(), nullptr);
        walk(*ProgressWindow::Current());
        ProgressWindow::CloseProgress();
    }
    {
        MessageWindowDialog message(QStringLiteral("Sicherung"),
                                    QStringLiteral("Sicherung der Datenbank läuft"));
        walk(message);
    }

    for (const std::string &cut : cuts)
        ADD_FAILURE() << cut;
}

} // namespace
