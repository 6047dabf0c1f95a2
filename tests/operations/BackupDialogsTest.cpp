/*
 * Drives the backup and restore dialogs as a user would and checks their look, their results and
 * their remembered places. Modal dialogs block in exec(), so a test first queues an action with
 * WhenShown and then opens the dialog; the action clicks or closes it and thereby lets exec()
 * return. The last test instead creates the dialogs without showing them and follows their
 * positions from the settings file through the layout lists and back. The program needs its own
 * main, since widgets require a QApplication.
 */
#include "operations/gui/QtBackupDialogs.h"
#include "operations/gui/TfmBackup.h"
#include "operations/gui/TfmRestore.h"
#include "settings/SettingsStoreFixture.h"
#include "settings/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Runs the action on the modal dialog as soon as it is shown.
void WhenShown(const std::function<void(QDialog *)> &action)
{
    // The timer fires once the event loop runs, which is inside exec(), so this must be called
    // before the dialog is opened. Each call serves one dialog. The action is captured by copy
    // because the caller's function object may be gone by then; without an active modal dialog it
    // is skipped.
    QTimer::singleShot(0, [action] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            action(dialog);
    });
}

QToolButton *Button(QDialog *dialog, const char *name)
{
    return dialog->findChild<QToolButton *>(name);
}

QWidget *FirstInTabOrder(QWidget *dialog)
{
    // The focus chain is a ring that leads back to the dialog. Stopping there ends the search when
    // no widget accepts the Tab key, and the dialog itself is returned. The bit test also accepts
    // policies that combine Tab with clicking.
    QWidget *widget = dialog->nextInFocusChain();
    while (widget != dialog && !(widget->focusPolicy() & Qt::TabFocus))
        widget = widget->nextInFocusChain();
    return widget;
}

// The given size, wider only where a caption needs it on this platform's fonts.
void ExpectFixedDialogWithTheTwoButtons(QDialog *dialog, QSize clientSize)
{
    EXPECT_EQ(dialog->height(), clientSize.height());
    EXPECT_GE(dialog->width(), clientSize.width());
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->size());
    EXPECT_EQ(dialog->maximumSize(), dialog->size());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
    const std::pair<const char *, const char *> buttons[]
        = {{"sbBakupStart", "&Starten"}, {"sbBakupCancel", "&Abbrechen"}};
    for (const auto &[name, text] : buttons) {
        QToolButton *button = Button(dialog, name);
        // Leaves just this helper on failure, before the null pointer is used; the calling test
        // goes on.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), text);
        EXPECT_EQ(button->height(), 26);
        // 85 is the lower limit, and a wider caption raises it: with a size hint of 97 the button
        // must be at least 97 wide.
        EXPECT_GE(button->width(), std::max(85, button->sizeHint().width())) << name;
        EXPECT_TRUE(dialog->rect().contains(button->geometry())) << name;
        EXPECT_TRUE(button->autoRaise()) << "flat";
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(button->layoutDirection(), Qt::LeftToRight) << "picture before the text";
    }
}

using BackupDialogsTest = SettingsStoreFixture;

} // namespace

TEST_F(BackupDialogsTest, TfmBackupHasItsControlsAndCaptions)
{
    TfmBackup dialog;
    EXPECT_EQ(dialog.objectName(), "fmBackup");
    EXPECT_EQ(dialog.windowTitle(), "Backup") << "the caption the action replaces";
    ExpectFixedDialogWithTheTwoButtons(&dialog, QSize(243, 91));
    const auto *label = dialog.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Zielordner");
    EXPECT_EQ(dialog.edOrdner()->objectName(), "edOrdner");
    EXPECT_EQ(FirstInTabOrder(&dialog), dialog.edOrdner());
    EXPECT_EQ(dialog.cbStruktur()->text(), "Verzeichnisstruktur erzeugen");
}

TEST_F(BackupDialogsTest, TfmRestoreHasItsControlsAndStartsWithTheBackupFolder)
{
    TfmRestore dialog("/var/backups/firebird/");
    EXPECT_EQ(dialog.objectName(), "fmRestore");
    EXPECT_EQ(dialog.windowTitle(), "Wiederherstellen Datenbank");
    ExpectFixedDialogWithTheTwoButtons(&dialog, QSize(360, 90));
    const auto *label = dialog.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Ausgangordner");
    EXPECT_EQ(dialog.edBackup()->text(), "/var/backups/firebird/");
    EXPECT_EQ(dialog.cbStruktur()->text(), "Verzeichnisstruktur wurde erzeugt");
    EXPECT_EQ(dialog.cbStruktur()->layoutDirection(), Qt::RightToLeft) << "text left of the box";
}

TEST_F(BackupDialogsTest, StartAcceptsAndCancelOrClosingRejects)
{
    // The second value is what exec() must return. Closing the window has to count as a refusal,
    // just like the cancel button.
    const std::pair<std::function<void(QDialog *)>, int> cases[] = {
        {[](QDialog *d) { Button(d, "sbBakupStart")->click(); }, QDialog::Accepted},
        {[](QDialog *d) { Button(d, "sbBakupCancel")->click(); }, QDialog::Rejected},
        {[](QDialog *d) { d->close(); }, QDialog::Rejected},
    };
    for (const auto &[action, result] : cases) {
        TfmBackup backup;
        WhenShown(action);
        EXPECT_EQ(backup.exec(), result);
        TfmRestore restore("");
        // Armed again because the first timer was used up by the backup dialog.
        WhenShown(action);
        EXPECT_EQ(restore.exec(), result);
    }
}

TEST_F(BackupDialogsTest, TheActionsAskWithTheBackupFolderAndTakeTheUsersChoice)
{
    QtBackupDialogs dialogs(nullptr);
    std::string folder = "/var/backups/";
    bool mirror = true;
    QString caption;
    bool offeredMirror = false;
    // Runs while AskBackupTarget is waiting, so the locals captured by reference are still alive.
    // It first reads what the dialog offers, then changes both values, so that the checks after
    // the call can tell the user's choice from the initial one.
    WhenShown([&](QDialog *dialog) {
        auto *backup = qobject_cast<TfmBackup *>(dialog);
        ASSERT_NE(backup, nullptr);
        caption = backup->windowTitle();
        offeredMirror = backup->cbStruktur()->isChecked();
        EXPECT_EQ(backup->edOrdner()->text(), "/var/backups/");
        backup->edOrdner()->setText("/srv/sicherung");
        backup->cbStruktur()->setChecked(false);
        Button(dialog, "sbBakupStart")->click();
    });
    EXPECT_TRUE(dialogs.AskBackupTarget(folder, mirror));
    EXPECT_EQ(caption, "Sichern Datenbank");
    EXPECT_TRUE(offeredMirror);
    // The folder comes back as typed, without a separator at its end; ExecuteBackupAction adds
    // that.
    EXPECT_EQ(folder, "/srv/sicherung");
    EXPECT_FALSE(mirror);

    // The accepted backup dialog has overwritten both variables, so they are set anew before the
    // restore dialog is offered them.
    folder = "/var/backups/";
    mirror = true;
    WhenShown([&](QDialog *dialog) {
        auto *restore = qobject_cast<TfmRestore *>(dialog);
        ASSERT_NE(restore, nullptr);
        EXPECT_EQ(restore->edBackup()->text(), "/var/backups/");
        EXPECT_TRUE(restore->cbStruktur()->isChecked());
        Button(dialog, "sbBakupCancel")->click();
    });
    EXPECT_FALSE(dialogs.AskRestoreSource(folder, mirror));
}

TEST_F(BackupDialogsTest, BothDialogsKeepTheirPlaceUnderTheirFormNames)
{
    // The entry has four numbers, but a dialog takes just the first two as its position: it opens
    // at 100,50 and stays 243 by 91 instead of becoming 900 by 900.
    installBoth("[INI-DATEI]\nGlobal=.\n[Fensterpositionen]\nfmBackup=100,50,900,900\n");
    ASSERT_TRUE(OpenSettings());
    LoadLayoutLists();
    CloseSettings();
    {
        TfmBackup backup;
        EXPECT_EQ(backup.pos(), QPoint(100, 50));
        EXPECT_EQ(backup.size(), QSize(243, 91)) << "a dialog keeps its size";
        backup.move(120, 70);
        TfmRestore restore("");
        // A screen wider than 1600 is treated as two halves and the dialog is centred in the left
        // one: 1920 by 1080 gives left (960 - 360) / 2 = 300 and top (1080 - 90) / 2 = 495. At
        // 1280 wide, left is (1280 - 360) / 2 = 460.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const int expectedLeft
            = screen.width() > 1600 ? (screen.width() / 2 - 360) / 2 : (screen.width() - 360) / 2;
        EXPECT_EQ(restore.pos(), QPoint(expectedLeft, (screen.height() - 90) / 2))
            << "centred without an entry";
        restore.move(30, 40);
    }
    // Both dialogs have been destroyed at the end of the block above, so the lists are saved after
    // their last move.
    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    const std::string saved = workingFile("Setting.Ini");
    // The line break in the search text proves that the entry ends after the position and that the
    // old 900,900 is gone.
    EXPECT_NE(saved.find("fmBackup=120,70\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("fmRestore=30,40\n"), std::string::npos) << saved;
}

int main(int argc, char **argv)
{
    // Must exist before the first widget and outlive all tests.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
