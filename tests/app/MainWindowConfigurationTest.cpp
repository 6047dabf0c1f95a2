#include "MainWindowFixture.h"

#include "app/gui/TfmConfig.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

std::vector<std::string> toolbarActions(QWidget &window)
{
    auto *panel = window.findChild<QWidget *>(QStringLiteral("paButtons"));
    auto buttons = panel->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(),
              [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    std::vector<std::string> names;
    for (const QToolButton *button : buttons)
        names.push_back(std::to_string(button->x()) + ":"
                        + button->defaultAction()->objectName().toStdString());
    return names;
}

// Runs the steps in the configuration dialog as soon as the main window has opened it.
void inTheDialog(std::function<void(TfmConfig &)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto *dialog = qobject_cast<TfmConfig *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the configuration dialog is not open";
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        steps(*dialog);
    });
}

void select(TfmConfig &dialog, const char *list, const QString &text)
{
    auto *widget = dialog.findChild<QListWidget *>(QLatin1String(list));
    const auto found = widget->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    widget->setCurrentItem(found.first());
}

void setText(TfmConfig &dialog, const char *edit, const char *text)
{
    dialog.findChild<QLineEdit *>(QLatin1String(edit))->setText(QString::fromUtf8(text));
}

using MainWindowConfiguration = MainWindowFixture;

const std::string kSettings = "[interbase]\r\nPath=/usr/bin\r\nTempPath=/var/tmp/\r\n"
                              "[Buttons]\r\n1=acDoValidate\r\n";

TEST_F(MainWindowConfiguration, SpeichernRebuildsTheToolbarAndAppliesTheFolders)
{
    install(kSettings);
    auto window = open();
    ASSERT_EQ(toolbarActions(*window), std::vector<std::string>({"0:acDoValidate"}));

    inTheDialog([](TfmConfig &dialog) {
        select(dialog, "lbUse", QStringLiteral("Auf Fehler prüfen"));
        dialog.sbRemoveClick();
        select(dialog, "lbAvail", QStringLiteral("----------"));
        dialog.sbAddClick();
        select(dialog, "lbAvail", QStringLiteral("Info"));
        dialog.sbAddClick();
        setText(dialog, "edIBBin", "/opt/firebird/bin");
        setText(dialog, "edTemp", "/srv/tmp/");
        dialog.sbOKClick();
    });
    window->Konfiguration1Click();

    EXPECT_EQ(toolbarActions(*window), std::vector<std::string>({"8:acInfo"}));
    const MaintenanceState &state = window->Context().State();
    EXPECT_EQ(state.toolsFolder, "/opt/firebird/bin/");
    EXPECT_EQ(state.tempFolder, "/srv/tmp/");
    EXPECT_EQ(SectionLines(sharedFile(), "Buttons"), std::vector<std::string>({"1=-", "2=acInfo"}));
    EXPECT_NE(sharedFile().find("Path=/opt/firebird/bin/\r\n"), std::string::npos);
    EXPECT_NE(sharedFile().find("TempPath=/var/tmp/\r\n"), std::string::npos);
    const auto topLevel = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(topLevel.begin(), topLevel.end(), [](QWidget *widget) {
        return qobject_cast<TfmConfig *>(widget);
    })) << "the dialog is released";
}

TEST_F(MainWindowConfiguration, AbbrechenChangesNothing)
{
    install(kSettings);
    auto window = open();
    const std::string fileBefore = sharedFile();
    const std::string toolsBefore = window->Context().State().toolsFolder;

    inTheDialog([](TfmConfig &dialog) {
        select(dialog, "lbAvail", QStringLiteral("Info"));
        dialog.sbAddClick();
        setText(dialog, "edIBBin", "/opt/firebird/bin");
        dialog.close(); // from the system menu
    });
    window->Konfiguration1Click();

    EXPECT_EQ(toolbarActions(*window), std::vector<std::string>({"0:acDoValidate"}));
    EXPECT_EQ(window->Context().State().toolsFolder, toolsBefore);
    EXPECT_EQ(sharedFile(), fileBefore);
}

} // namespace
