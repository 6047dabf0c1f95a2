#include "server/gui/MessageWindowDialog.h"
#include "server/BackupServiceRunner.h"
#include "server/gui/QtMessageWindowFactory.h"
#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

MessageWindowDialog *ShownDialog()
{
    MessageWindowDialog *shown = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<MessageWindowDialog *>(widget);
            dialog && dialog->isVisible())
            shown = dialog;
    return shown;
}

void DeleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MessageWindowDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { SetMessageWindowFactory(&m_factory); }
    void TearDown() override
    {
        CloseMessageWindow();
        SetMessageWindowFactory(nullptr);
        DeleteClosedWindows();
    }

    QtMessageWindowFactory m_factory;
};

} // namespace

TEST_F(MessageWindowDialogTest, ShowsOneSmallCentredWindowWithTheCaptionAndText)
{
    ShowMessageWindow("Interbase Backup", "Bitte warten");
    MessageWindowDialog *dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Interbase Backup");
    EXPECT_EQ(dialog->size(), QSize(247, 34));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint offCentre = dialog->geometry().center() - screen.center();
    EXPECT_LE(offCentre.manhattanLength(), 4) << "centred on the screen";

    QLabel *label = dialog->findChild<QLabel *>("laMSG");
    ASSERT_EQ(label, dialog->laMSG());
    EXPECT_EQ(label->geometry(), QRect(4, 4, 239, 26));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->text(), "Bitte warten");

    ShowMessageWindow("Anderer Titel", "anderer Text");
    EXPECT_EQ(ShownDialog(), dialog) << "a second show leaves the window as it is";
    EXPECT_EQ(dialog->windowTitle(), "Interbase Backup");
    EXPECT_EQ(label->text(), "Bitte warten");
}

TEST_F(MessageWindowDialogTest, UpdateSetsCaptionAndOnlyATextThatIsNotEmpty)
{
    UpdateMessageWindow("Interbase Restore", "gbak:opened file x.Bak");
    MessageWindowDialog *dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr) << "an update without window shows one";
    EXPECT_EQ(dialog->laMSG()->text(), "gbak:opened file x.Bak");

    UpdateMessageWindow("Interbase Backup", "");
    EXPECT_EQ(dialog->windowTitle(), "Interbase Backup");
    EXPECT_EQ(dialog->laMSG()->text(), "gbak:opened file x.Bak");
    UpdateMessageWindow("Interbase Backup", "Zeile zwei");
    EXPECT_EQ(dialog->laMSG()->text(), "Zeile zwei");
}

TEST_F(MessageWindowDialogTest, CloseHidesTheWindowAndReleasesItOnce)
{
    ShowMessageWindow("Interbase Backup", "");
    QPointer<MessageWindowDialog> dialog = ShownDialog();
    ASSERT_TRUE(dialog);
    CloseMessageWindow();
    EXPECT_FALSE(MessageWindowIsShown());
    ASSERT_TRUE(dialog) << "released only once pending events are handled";
    EXPECT_FALSE(dialog->isVisible());
    DeleteClosedWindows();
    EXPECT_FALSE(dialog);
    CloseMessageWindow();
}

// Writes down the label's text each time the label is painted.
class PaintedTexts : public QObject
{
public:
    QStringList texts;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString text = static_cast<QLabel *>(watched)->text();
            if (texts.isEmpty() || texts.back() != text)
                texts.append(text);
        }
        return false;
    }
};

// Shows the real windows and watches each one's label.
class WatchedWindows : public QtMessageWindowFactory
{
public:
    PaintedTexts painted;
    QStringList captions;

    std::unique_ptr<MessageWindow> Show(const std::string &caption,
                                        const std::string &text) override
    {
        auto window = QtMessageWindowFactory::Show(caption, text);
        captions.append(QString::fromLocal8Bit(caption));
        if (MessageWindowDialog *dialog = ShownDialog())
            dialog->laMSG()->installEventFilter(&painted);
        return window;
    }
};

TEST_F(MessageWindowDialogTest, AServiceRunPaintsTheServersLinesAsTheyArrive)
{
    ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
    TempFolder folder;
    firebird_test::GiveToServer(folder.Path().string());
    const std::string database = folder.File("fenster.fdb");
    firebird_test::CreateDatabase(database, 3);

    WatchedWindows windows;
    SetMessageWindowFactory(&windows);
    const int code = RunBackupService("localhost:" + database, "fenster.Bak", true, "SYSDBA",
                                      firebird_test::SysdbaPassword());
    EXPECT_EQ(code, cServiceDone) << LastServiceError();
    EXPECT_EQ(windows.captions, QStringList {"Interbase Backup"});
    ASSERT_GT(windows.painted.texts.size(), 10) << windows.painted.texts.join("|").toStdString();
    EXPECT_EQ(windows.painted.texts[0],
              QString::fromLocal8Bit("gbak:readied database " + database + " for backup "));
    EXPECT_FALSE(MessageWindowIsShown());
    EXPECT_EQ(ShownDialog(), nullptr);
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
