#include "discovery/gui/TfmDBsFromDirectories.h"

#include "controls/gui/TEnhEdit.h"
#include "discovery/DatabasesFromDirectories.h"
#include "platform/ComputerName.h"
#include "support/QtTestApplication.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs the step as soon as the next modal window is open, with that window.
void whenModalOpens(std::function<void(QWidget *)> step)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            step(modal);
        }
    });
    timer->start();
}

class DBsFromDirectoriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LastAcceptedDirectoryInputs() = {};
        temp.Write("Daten/a.bak", "");
        temp.Write("Daten/2007/b.bak", "");
        temp.Write("Daten/2007/notes.txt", "");
    }

    QString Daten() const { return QString::fromLocal8Bit(temp.File("Daten")); }

    QStringList GoWith(TfmDBsFromDirectories &dialog, const QString &server,
                       const QString &extension)
    {
        dialog.cbServername()->setCurrentText(server);
        dialog.edDBExt()->setText(extension);
        QTest::mouseClick(dialog.sbGo(), Qt::LeftButton);
        return dialog.meFiles()->toPlainText().split('\n');
    }

    TempFolder temp;
};

TEST_F(DBsFromDirectoriesTest, OpensWithTheComputerAsServerAndTheStartFilter)
{
    TfmDBsFromDirectories dialog;
    EXPECT_EQ(dialog.objectName(), "fmDBsFromDirectories");
    EXPECT_EQ(dialog.windowTitle(), "Datenbanken aus Verzeichnissen ermitteln");
    EXPECT_EQ(dialog.size(), QSize(900, 491));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

    ASSERT_EQ(dialog.cbServername()->count(), 2);
    EXPECT_EQ(dialog.cbServername()->itemText(0).toStdString(), platform::LocalComputerName());
    EXPECT_EQ(dialog.cbServername()->itemText(1), "");
    EXPECT_EQ(dialog.cbServername()->currentIndex(), 0);
    EXPECT_EQ(dialog.cbFilter()->currentText(), "*.ib");
    EXPECT_EQ(dialog.cbFilter()->count(), 3);
    EXPECT_EQ(dialog.cbFilter()->itemText(2), "*.bak");
    EXPECT_TRUE(dialog.edBaseDir()->ButtonVisible());
    EXPECT_EQ(dialog.edBaseDir()->ButtonCaption(), "...");
    EXPECT_FALSE(dialog.edDBExt()->ButtonVisible());
    EXPECT_EQ(dialog.edBaseDir()->text(), "");
    EXPECT_EQ(dialog.edDBExt()->text(), "");
    EXPECT_EQ(dialog.meFiles()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(dialog.sbOK()->text(), "Übernehmen");

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.edBaseDir());
}

TEST_F(DBsFromDirectoriesTest, WorkedExampleSubfolderFilesFirst)
{
    TfmDBsFromDirectories dialog;
    dialog.edBaseDir()->setText(Daten()); // no closing separator
    dialog.cbFilter()->setCurrentText("*.bak");
    EXPECT_EQ(GoWith(dialog, "SRV1", ".ib"),
              (QStringList {"SRV1:" + Daten() + "/2007/b.ib", "SRV1:" + Daten() + "/a.ib"}));
    EXPECT_EQ(GoWith(dialog, "", ".ib"), (QStringList {Daten() + "/2007/b.ib", Daten() + "/a.ib"}));
    EXPECT_EQ(GoWith(dialog, "", ""), (QStringList {Daten() + "/2007/b.bak", Daten() + "/a.bak"}));
    EXPECT_EQ(GoWith(dialog, "SRV1:", ""),
              (QStringList {"SRV1:" + Daten() + "/2007/b.bak", "SRV1:" + Daten() + "/a.bak"}));
}

TEST_F(DBsFromDirectoriesTest, NothingFoundGivesAnEmptyList)
{
    TfmDBsFromDirectories dialog;
    dialog.meFiles()->setPlainText("alt");
    dialog.edBaseDir()->setText(Daten() + "/fehlt");
    QTest::mouseClick(dialog.sbGo(), Qt::LeftButton);
    EXPECT_EQ(dialog.meFiles()->toPlainText(), "");
    dialog.edBaseDir()->setText(Daten());
    dialog.cbFilter()->setCurrentText("*.gdb");
    QTest::mouseClick(dialog.sbGo(), Qt::LeftButton);
    EXPECT_EQ(dialog.meFiles()->toPlainText(), "");
}

TEST_F(DBsFromDirectoriesTest, ChoosingAMaskFromTheListAdjustsTheExtension)
{
    TfmDBsFromDirectories dialog;
    QComboBox *filter = dialog.cbFilter();
    const auto choose = [&](int index) {
        filter->setCurrentIndex(index == 0 ? 1 : 0);
        QTest::keyClick(filter, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        if (index == 2)
            QTest::keyClick(filter, Qt::Key_Down);
        ASSERT_EQ(filter->currentIndex(), index);
    };
    choose(2);
    EXPECT_EQ(dialog.edDBExt()->text(), ".ib");
    choose(1);
    EXPECT_EQ(dialog.edDBExt()->text(), "");

    dialog.edDBExt()->setText(".fdb");
    choose(2);
    EXPECT_EQ(dialog.edDBExt()->text(), ".fdb");
    choose(1);
    EXPECT_EQ(dialog.edDBExt()->text(), ".fdb");

    dialog.edDBExt()->setText(".ib");
    filter->lineEdit()->clear();
    QTest::keyClicks(filter->lineEdit(), "*.gdb");
    QTest::keyClick(filter->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.edDBExt()->text(), ".ib"); // typing is no choice from the list

    // Enter on a typed mask that equals an entry in another letter case neither runs the rule nor
    // turns the mask into the entry.
    dialog.edDBExt()->clear();
    filter->lineEdit()->clear();
    QTest::keyClicks(filter->lineEdit(), "*.BAK");
    QTest::keyClick(filter->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.edDBExt()->text(), "");
    EXPECT_EQ(filter->currentText(), "*.BAK");
}

TEST_F(DBsFromDirectoriesTest, AcceptingHandsOverTheLinesAndRemembersTheInputs)
{
    whenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfmDBsFromDirectories *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->edBaseDir()->setText(Daten());
        dialog->cbFilter()->setCurrentText("*.fdb");
        dialog->edDBExt()->setText(".gdb");
        temp.Write("Daten/c.fdb", "");
        QTest::mouseClick(dialog->sbGo(), Qt::LeftButton);
        dialog->meFiles()->appendPlainText("server:/von/hand.fdb");
        QTest::mouseClick(dialog->sbOK(), Qt::LeftButton);
    });
    const auto lines = TfmDBsFromDirectories::Execute();
    ASSERT_TRUE(lines);
    const std::string server = platform::LocalComputerName();
    EXPECT_EQ(*lines, (std::vector<std::string> {server + ":" + Daten().toStdString() + "/c.gdb",
                                                 "server:/von/hand.fdb"}));

    const DirectoryInputs &last = LastAcceptedDirectoryInputs();
    EXPECT_EQ(QString::fromLocal8Bit(last.baseFolder), Daten());
    EXPECT_EQ(last.filter, "*.fdb");
    EXPECT_EQ(last.extension, ".gdb");

    TfmDBsFromDirectories next;
    EXPECT_EQ(next.edBaseDir()->text(), Daten());
    EXPECT_EQ(next.cbFilter()->currentText(), "*.fdb");
    EXPECT_EQ(next.edDBExt()->text(), ".gdb");
}

// Names in code page 1252, as a folder copied from a Windows machine holds them, cannot be shown
// exactly on this platform; untouched, they come back byte for byte, in the fields and the lines.
TEST_F(DBsFromDirectoriesTest, NamesThatAreNotUtf8ComeBackByteForByte)
{
    const std::string base = temp.File("\xDC"
                                       "bung");
    temp.Write("\xDC"
               "bung/K\xFC"
               "nde.fdb",
               "");
    temp.Write("\xDC"
               "bung/Lager.fdb",
               "");
    LastAcceptedDirectoryInputs() = {base, "*.fdb", ".\xE4"};
    whenModalOpens([](QWidget *modal) {
        auto *dialog = static_cast<TfmDBsFromDirectories *>(modal);
        dialog->cbServername()->setCurrentIndex(1); // no server
        QTest::mouseClick(dialog->sbGo(), Qt::LeftButton);
        QTest::mouseClick(dialog->sbOK(), Qt::LeftButton);
    });
    auto lines = TfmDBsFromDirectories::Execute();
    ASSERT_TRUE(lines);
    std::sort(lines->begin(), lines->end()); // in the scan's order, which the file system gives
    EXPECT_EQ(*lines, (std::vector<std::string> {base
                                                     + "/K\xFC"
                                                       "nde.\xE4",
                                                 base + "/Lager.\xE4"}));
    EXPECT_EQ(LastAcceptedDirectoryInputs().baseFolder, base);
    EXPECT_EQ(LastAcceptedDirectoryInputs().extension, ".\xE4");
}

TEST_F(DBsFromDirectoriesTest, AcceptingAnEmptyListGivesNoLines)
{
    whenModalOpens([](QWidget *modal) {
        QTest::mouseClick(static_cast<TfmDBsFromDirectories *>(modal)->sbOK(), Qt::LeftButton);
    });
    const auto lines = TfmDBsFromDirectories::Execute();
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->empty());
}

TEST_F(DBsFromDirectoriesTest, ClosingWithoutAcceptingForgetsThisOpening)
{
    LastAcceptedDirectoryInputs() = {"/alt/", "*.gdb", ".fdb"};
    whenModalOpens([](QWidget *modal) {
        auto *dialog = static_cast<TfmDBsFromDirectories *>(modal);
        EXPECT_EQ(dialog->edBaseDir()->text(), "/alt/");
        dialog->edBaseDir()->setText("/neu/");
        dialog->cbFilter()->setCurrentText("*.bak");
        dialog->edDBExt()->setText("");
        QTest::mouseClick(dialog->sbGo(), Qt::LeftButton);
        dialog->close();
    });
    EXPECT_FALSE(TfmDBsFromDirectories::Execute());

    TfmDBsFromDirectories next;
    EXPECT_EQ(next.edBaseDir()->text(), "/alt/");
    EXPECT_EQ(next.cbFilter()->currentText(), "*.gdb");
    EXPECT_EQ(next.edDBExt()->text(), ".fdb");
}

TEST_F(DBsFromDirectoriesTest, BrowseButtonPicksTheBaseFolder)
{
    TfmDBsFromDirectories dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    whenModalOpens([&](QWidget *modal) {
        auto *picker = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), "Basisverzeichnis auswählen");
        picker->setDirectory(Daten() + "/2007");
        picker->selectFile(Daten() + "/2007");
        static_cast<QDialog *>(picker)->accept(); // QFileDialog::accept through QDialog
    });
    QTest::mouseClick(dialog.edBaseDir()->Button(), Qt::LeftButton);
    EXPECT_EQ(dialog.edBaseDir()->text(), Daten() + "/2007/");

    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    QTest::mouseClick(dialog.edBaseDir()->Button(), Qt::LeftButton);
    EXPECT_EQ(dialog.edBaseDir()->text(), Daten() + "/2007/");
}

} // namespace
