// A log viewer whose log file is cut, deleted or written on while it shows it, and viewers of logs
// with NUL bytes and a line of 100 MiB. A viewer keeps the copy it loaded: its pages, its summary
// and the copying of lines work on, without a message and without a crash.
#include "logview/gui/LogTextView.h"
#include "logview/gui/SummaryGrid.h"
#include "logview/gui/TfmLogView.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string kLog = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n"
                         "\tDatabase: C:\\DATA\\SHOP.GDB\n"
                         "\tPage 4711 is damaged in table ORDERS\n"
                         "SRV1 (Server)\tTue Jan 02 10:15:40 2007\n"
                         "\tPage 815 is damaged in table ORDERS\n"
                         "SRV1 (Client)\tWed Jan 03 08:00:01 2007\n"
                         "\tINET/inet_error: connect failed\n";

enum class Change { Truncated, Deleted, CutAndWrittenAnew };

class LogViewerFixture : public ::testing::Test
{
protected:
    TempFolder folder;
    RecordingUserInterface ui;
    std::string log = folder.File("firebird.log");

    // Paints the whole window with both pages, as the screen would.
    static void paint(TfmLogView &viewer)
    {
        for (int page = 0; page < viewer.pc->count(); ++page) {
            viewer.pc->setCurrentIndex(page);
            viewer.grab();
        }
        viewer.pc->setCurrentIndex(0);
    }
};

class LogViewerFaults : public LogViewerFixture, public ::testing::WithParamInterface<Change>
{
};

TEST_P(LogViewerFaults, TheViewerKeepsTheLogItLoaded)
{
    folder.Write("firebird.log", kLog);
    TfmLogView viewer(log, &ui);
    viewer.show();
    paint(viewer);

    switch (GetParam()) {
    case Change::Truncated:
        std::filesystem::resize_file(log, 0);
        break;
    case Change::Deleted:
        std::filesystem::remove(log);
        break;
    case Change::CutAndWrittenAnew:
        folder.Write("firebird.log", "SRV2 (Server)\tThu Jan 04 00:00:00 2007\n\tanders\n");
        break;
    }

    paint(viewer);
    viewer.rtLogFile->ScrollToLine(6);
    viewer.rtLogFile->SelectAll();
    EXPECT_EQ(viewer.rtLogFile->LineCount(), 7u);
    EXPECT_EQ(viewer.Document().Line(6), "\tINET/inet_error: connect failed");
    EXPECT_NE(viewer.rtLogFile->SelectedText().indexOf("Page 815"), -1);
    viewer.sbStart->click();
    EXPECT_EQ(viewer.cxGrid->RecordCount(), 2);
    paint(viewer);
    EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, LogViewerFaults,
                         ::testing::Values(Change::Truncated, Change::Deleted,
                                           Change::CutAndWrittenAnew),
                         [](const auto &info) {
                             switch (info.param) {
                             case Change::Truncated:
                                 return std::string("Truncated");
                             case Change::Deleted:
                                 return std::string("Deleted");
                             default:
                                 return std::string("CutAndWrittenAnew");
                             }
                         });

// A log larger than one piece is read on after its first page is on screen; the file is cut or
// deleted before the rest has been read.
TEST_F(LogViewerFixture, ALargeLogCutOrDeletedWhileItIsReadOnEndsEarlierOrStaysWhole)
{
    std::string large;
    const std::size_t copies = (std::size_t(70) << 20) / kLog.size();
    large.reserve(copies * kLog.size());
    for (std::size_t copy = 0; copy < copies; ++copy)
        large += kLog;
    const std::size_t allLines = 7 * copies;

    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "cut");
        folder.Write("firebird.log", large);
        TfmLogView viewer(log, &ui);
        viewer.show();
        ASSERT_TRUE(viewer.Loading());
        if (deleted)
            std::filesystem::remove(log);
        else
            std::filesystem::resize_file(log, 0);
        paint(viewer);
        viewer.sbStart->click();
        QApplication::processEvents();
        EXPECT_FALSE(viewer.Loading());
        paint(viewer);
        if (deleted) {
            EXPECT_EQ(viewer.rtLogFile->LineCount(), allLines);
            EXPECT_EQ(viewer.cxGrid->RecordCount(), 2);
        } else {
            EXPECT_GT(viewer.rtLogFile->LineCount(), 0u);
            EXPECT_LT(viewer.rtLogFile->LineCount(), allLines);
            // Two rows of whole entries, and perhaps one of the entry the cut went through.
            EXPECT_GE(viewer.cxGrid->RecordCount(), 2);
            EXPECT_LE(viewer.cxGrid->RecordCount(), 3);
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

using BadLogsInTheViewer = LogViewerFixture;

TEST_F(BadLogsInTheViewer, NulBytesAreShownAndSummarized)
{
    using namespace std::string_literals;
    folder.Write("firebird.log",
                 "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\tPage 1 is dam\0aged\n"
                 "SRV1 (Server)\tTue Jan 02 10:11:13 2007\n\tPage 2 is dam\0aged\n"s);
    TfmLogView viewer(log, &ui);
    viewer.show();
    paint(viewer);
    EXPECT_EQ(viewer.Document().Line(1), "\tPage 1 is dam\0aged"s);
    viewer.sbStart->click();
    EXPECT_EQ(viewer.cxGrid->RecordCount(), 1);
    paint(viewer);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BadLogsInTheViewer, ALineOfAHundredMebibytesIsShownSummarizedAndNotCopied)
{
    folder.Write("firebird.log", std::string(std::size_t(100) << 20, 'x'));
    TfmLogView viewer(log, &ui);
    viewer.show();
    paint(viewer);
    // The line is read on piece by piece; it is shown once its end has been read.
    for (int piece = 0; piece < 10 && viewer.Loading(); ++piece)
        QApplication::processEvents();
    EXPECT_FALSE(viewer.Loading());
    EXPECT_TRUE(viewer.LogLoaded());
    EXPECT_EQ(viewer.rtLogFile->LineCount(), 1u);
    viewer.sbStart->click();
    EXPECT_EQ(viewer.cxGrid->RecordCount(), 1);
    paint(viewer);

    viewer.rtLogFile->SelectAll();
    viewer.rtLogFile->CopySelection();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Die Auswahl ist zu groß zum Kopieren; bitte weniger Zeilen markieren.");
}

} // namespace
