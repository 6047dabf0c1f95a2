#include "SummaryTestSupport.h"

#include "logview/LogDocument.h"
#include "logview/gui/GroupArea.h"
#include "logview/gui/GroupedSummaryModel.h"
#include "logview/gui/GroupingHeaderView.h"
#include "logview/gui/LogTextView.h"
#include "logview/gui/SummaryGrid.h"
#include "logview/gui/SummaryTableModel.h"
#include "logview/gui/TfmLogView.h"
#include "runs/ExclusiveRun.h"
#include "settings/SettingsStoreFixture.h"
#include "settings/WindowPlacement.h"
#include "support/QtTestApplication.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

class LogViewer : public ::testing::Test
{
protected:
    TempFolder folder;
    SteppingUserInterface ui;

    std::string writeLog(const std::string &text, const std::string &name = "firebird.log")
    {
        folder.Write(name, text);
        return folder.File(name);
    }

    // Cells of the grid's rows as shown, row by row, the given columns.
    static std::vector<std::vector<QString>> rows(SummaryGrid &grid, std::vector<int> columns,
                                                  const QModelIndex &parent = {})
    {
        std::vector<std::vector<QString>> result;
        GroupedSummaryModel &model = *grid.Rows();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            std::vector<QString> cells;
            for (int column : columns)
                cells.push_back(model.index(row, column, parent).data().toString());
            result.push_back(cells);
        }
        return result;
    }
};

TEST_F(LogViewer, OpensWithItsControlsTheOptionsTickedAndTheLogOnTheFirstPage)
{
    TfmLogView viewer(writeLog(kExampleLog), &ui);
    EXPECT_EQ(viewer.objectName(), "fmLogView");
    EXPECT_EQ(viewer.windowTitle(), "Anzeige der Interbase Logdatei");
    EXPECT_EQ(viewer.size(), QSize(696, 480));
    EXPECT_TRUE(viewer.testAttribute(Qt::WA_DeleteOnClose));
    ASSERT_EQ(viewer.pc->count(), 2);
    EXPECT_EQ(viewer.pc->tabText(0), "Logdatei");
    EXPECT_EQ(viewer.pc->tabText(1), "Zusammenfassung");
    EXPECT_EQ(viewer.pc->currentIndex(), 0);
    EXPECT_TRUE(viewer.cbGroup->isChecked());
    EXPECT_TRUE(viewer.cbIgnoreDatabase->isChecked());
    EXPECT_TRUE(viewer.cbIgnoreDate->isChecked());
    EXPECT_FALSE(viewer.cbMultiLine->isChecked());
    EXPECT_EQ(viewer.cbGroup->text(), "Fehler gruppieren");
    EXPECT_EQ(viewer.cbIgnoreDatabase->text(), "Datenbanken ignorieren");
    EXPECT_EQ(viewer.cbIgnoreDate->text(), "Datum Ignorieren");
    EXPECT_EQ(viewer.cbMultiLine->text(), "Zeilen mehrzeilig");
    EXPECT_EQ(viewer.Panel1->height(), 25);
    EXPECT_TRUE(viewer.sbStart->text().isEmpty());
    EXPECT_FALSE(viewer.sbStart->icon().isNull());
    EXPECT_FALSE(viewer.sbCount->icon().isNull());
    EXPECT_TRUE(viewer.LogLoaded());
    EXPECT_EQ(viewer.rtLogFile->LineCount(), 14u);
    EXPECT_EQ(viewer.Document().Line(9), "\tINET/inet_error: connect failed");

    QHeaderView *header = viewer.cxGrid->View()->header();
    const QStringList captions {"Typ", "Fehler", "Datenbank", "Datum", "Anzahl"};
    for (int column = 0; column < captions.size(); ++column)
        EXPECT_EQ(header->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
    EXPECT_TRUE(viewer.cxGrid->View()->isColumnHidden(SummaryTableModel::cKey));
    EXPECT_EQ(viewer.cxGrid->View()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(viewer.cxGrid->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(LogViewer, SummarisesTheExampleWithEachSettingOfTheOptions)
{
    TfmLogView viewer(writeLog(kExampleLog), &ui);
    SummaryGrid &grid = *viewer.cxGrid;
    viewer.sbStart->click();
    using C = SummaryTableModel;
    const std::vector<std::vector<QString>> grouped {
        {"Database", "Page # is damaged in table ORDERS ", "2"},
        {"INet", "INET/inet_error: connect failed ", "1"},
        {"Database", "Relation 128: # orphan backversions (# in use) ", "1"}};
    EXPECT_EQ(rows(grid, {C::cType, C::cError, C::cCount}), grouped);
    EXPECT_FALSE(grid.IsColumnVisible(C::cDatabase));
    EXPECT_FALSE(grid.IsColumnVisible(C::cDate));
    ASSERT_EQ(ui.progressShown.size(), 1u);
    EXPECT_EQ(ui.progressShown[0].message, "Gruppiere Fehlermeldungen");
    EXPECT_EQ(ui.progressShown[0].maximum, 14);
    EXPECT_EQ(ui.progressShown[0].startPosition, 0);
    EXPECT_EQ(std::accumulate(ui.progressSteps.begin(), ui.progressSteps.end(), 0), 14);
    EXPECT_EQ(ui.progressClosed, 1);
    EXPECT_EQ(grid.View()->currentIndex().row(), 0);

    viewer.cbIgnoreDatabase->setChecked(false);
    viewer.cbIgnoreDate->setChecked(false);
    viewer.sbStart->click();
    EXPECT_EQ(rows(grid, {C::cDatabase, C::cDate, C::cCount}),
              (std::vector<std::vector<QString>> {{" C:\\DATA\\SHOP.GDB", "Jan 02 2007", "2"},
                                                  {"", "Jan 03 2007", "1"},
                                                  {" C:\\DATA\\STOCK.GDB", "Jan 03 2007", "1"}}));
    EXPECT_TRUE(grid.IsColumnVisible(C::cDatabase));
    EXPECT_TRUE(grid.IsColumnVisible(C::cDate));
    EXPECT_EQ(grid.Rows()->index(0, C::cKey).data().toString(),
              "Jan 02 2007 C:\\DATA\\SHOP.GDBPage # is damaged in table ORDERS");

    viewer.cbGroup->setChecked(false);
    viewer.cbIgnoreDatabase->setChecked(true);
    viewer.cbIgnoreDate->setChecked(true);
    viewer.sbStart->click();
    EXPECT_EQ(grid.RecordCount(), 4);
    viewer.sbCount->click();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Die Anzeige enthält 4 Einträge.");
    EXPECT_EQ(ui.messages.back().kind, UserInterface::MessageKind::Information);
    EXPECT_EQ(ui.messages.back().buttons, UserInterface::Buttons::Ok);
}

TEST_F(LogViewer, MissingLogShowsItsNameAndGivesTheOneErrorRow)
{
    const std::string path = folder.File("nicht-da.log");
    TfmLogView viewer(path, &ui);
    EXPECT_FALSE(viewer.LogLoaded());
    ASSERT_EQ(viewer.rtLogFile->LineCount(), 1u);
    EXPECT_EQ(viewer.Document().Line(0), "Die Logdatei " + path + " wurde nicht gefunden");
    for (int press = 0; press < 2; ++press) {
        viewer.sbStart->click();
        using C = SummaryTableModel;
        EXPECT_EQ(rows(*viewer.cxGrid, {C::cType, C::cError, C::cDatabase, C::cDate, C::cCount}),
                  (std::vector<std::vector<QString>> {
                      {"Other", "Das Logfile konnte nicht geladen werden", "", "", "1"}}));
    }
    EXPECT_TRUE(ui.progressShown.empty());
    EXPECT_TRUE(viewer.cxGrid->IsColumnVisible(SummaryTableModel::cDatabase));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LogViewer, UnreadableLogIsReportedAndTreatedAsMissing)
{
    TfmLogView viewer(folder.Folder(), &ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Die Logdatei konnte nicht geöffnet werden");
    EXPECT_EQ(ui.messages[0].kind, UserInterface::MessageKind::Error);
    EXPECT_FALSE(viewer.LogLoaded());
    viewer.sbStart->click();
    EXPECT_EQ(viewer.cxGrid->RecordCount(), 1);
}

TEST_F(LogViewer, EmptyLogGivesNoRowsAndNoProgressWindow)
{
    TfmLogView viewer(writeLog(""), &ui);
    EXPECT_TRUE(viewer.LogLoaded());
    viewer.sbStart->click();
    EXPECT_EQ(viewer.cxGrid->RecordCount(), 0);
    EXPECT_TRUE(ui.progressShown.empty());
    viewer.sbCount->click();
    EXPECT_EQ(ui.messages.back().text, "Die Anzeige enthält 0 Einträge.");
}

TEST_F(LogViewer, SortsAnzahlAsANumberAndCountsRowsRegardlessOfTheFilter)
{
    std::string log;
    auto entries = [&](const std::string &text, int count) {
        for (int i = 0; i < count; ++i)
            log += "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\t" + text + "\n";
    };
    entries("zwei", 2);
    entries("zehn", 10);
    entries("eins", 1);
    TfmLogView viewer(writeLog(log), &ui);
    viewer.show();
    viewer.pc->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.sbStart->click();
    SummaryGrid &grid = *viewer.cxGrid;
    QHeaderView *header = grid.View()->header();
    const int x = header->sectionViewportPosition(SummaryTableModel::cCount) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(rows(grid, {SummaryTableModel::cCount}),
              (std::vector<std::vector<QString>> {{"1"}, {"2"}, {"10"}}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(rows(grid, {SummaryTableModel::cCount}),
              (std::vector<std::vector<QString>> {{"10"}, {"2"}, {"1"}}));

    QTest::keyClicks(grid.FilterText(), "ZE");
    EXPECT_EQ(rows(grid, {SummaryTableModel::cError}),
              (std::vector<std::vector<QString>> {{"zehn "}}));
    viewer.sbCount->click();
    EXPECT_EQ(ui.messages.back().text, "Die Anzeige enthält 3 Einträge.");
    grid.FilterText()->clear();
    EXPECT_EQ(grid.Rows()->rowCount(), 3);
}

TEST_F(LogViewer, GroupsByAHeaderDroppedOnTheGroupArea)
{
    TfmLogView viewer(writeLog(kExampleLog), &ui);
    viewer.show();
    viewer.pc->setCurrentIndex(1);
    viewer.cbIgnoreDatabase->setChecked(false);
    viewer.sbStart->click();
    SummaryGrid &grid = *viewer.cxGrid;

    QMimeData *data = GroupingHeaderView::ColumnMimeData(SummaryTableModel::cType);
    const QPoint centre = grid.Area()->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.Area(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.Area(), &drop);
    delete data;
    ASSERT_EQ(grid.GroupColumns(), std::vector<int> {SummaryTableModel::cType});
    GroupedSummaryModel &model = *grid.Rows();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Typ: Database (2 Zeilen)");
    EXPECT_EQ(model.index(1, 0).data().toString(), "Typ: INet (1 Zeile)");
    EXPECT_TRUE(grid.View()->isFirstColumnSpanned(0, {}));
    EXPECT_EQ(
        rows(grid, {SummaryTableModel::cError}, model.index(0, 0)),
        (std::vector<std::vector<QString>> {{"Page # is damaged in table ORDERS "},
                                            {"Relation 128: # orphan backversions (# in use) "}}));
    EXPECT_NE(grid.Area()->findChild<QToolButton *>("group_0"), nullptr);

    // A second level; a column that a pass hides leaves the grouping, the other one stays.
    grid.GroupBy(SummaryTableModel::cDatabase);
    EXPECT_EQ(model.index(0, 0, model.index(0, 0)).data().toString(),
              "Datenbank:  C:\\DATA\\SHOP.GDB (1 Zeile)");
    grid.View()->expand(model.index(0, 0));
    viewer.cbIgnoreDatabase->setChecked(true);
    viewer.sbStart->click();
    EXPECT_EQ(grid.GroupColumns(), std::vector<int> {SummaryTableModel::cType});
    EXPECT_FALSE(grid.IsColumnVisible(SummaryTableModel::cDatabase));
    EXPECT_TRUE(grid.View()->isExpanded(model.index(0, 0)));

    // A click on the group button ends the grouping.
    grid.Area()->findChild<QToolButton *>("group_0")->click();
    EXPECT_TRUE(grid.GroupColumns().empty());
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(LogViewer, MultiLineRowsGrowToTheirText)
{
    std::string log = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\t";
    for (int i = 0; i < 60; ++i)
        log += "lang ";
    log += "\n";
    TfmLogView viewer(writeLog(log), &ui);
    viewer.show();
    viewer.pc->setCurrentIndex(1);
    viewer.sbStart->click();
    QTreeView *view = viewer.cxGrid->View();
    const int oneLine = view->visualRect(viewer.cxGrid->Rows()->index(0, 1)).height();
    viewer.cbMultiLine->click();
    EXPECT_TRUE(viewer.cxGrid->AutoRowHeight());
    QApplication::processEvents();
    EXPECT_GT(view->visualRect(viewer.cxGrid->Rows()->index(0, 1)).height(), 2 * oneLine);
    viewer.cbMultiLine->click();
    EXPECT_FALSE(viewer.cxGrid->AutoRowHeight());
}

TEST_F(LogViewer, LogPageSelectsAndCopiesLines)
{
    std::string log;
    for (int i = 0; i < 100000; ++i)
        log += "Zeile " + std::to_string(i) + "\n";
    TfmLogView viewer(writeLog(log), &ui);
    viewer.show();
    LogTextView &text = *viewer.rtLogFile;
    EXPECT_EQ(text.LineCount(), 100000u);
    const int lineHeight = text.fontMetrics().lineSpacing();
    QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, QPoint(10, lineHeight / 2));
    QTest::mouseClick(text.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(10, 2 * lineHeight + lineHeight / 2));
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Zeile 0\nZeile 1\nZeile 2");

    QTest::keyClick(&text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(text.SelectionLast(), 99999u);
    EXPECT_EQ(text.FirstVisibleLine() + text.VisibleLineCount(), 100000u);
    EXPECT_FALSE(text.viewport()->grab().isNull());
    text.SelectLines(99998, 99999);
    text.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "Zeile 99998\nZeile 99999");
}

TEST_F(LogViewer, LongLinesWrapAtThePagesWidthAndCanBeReadToTheirEnd)
{
    // A server message whose end (client host, address, user) lies far beyond a row, a word
    // longer than a row, and a line longer than the viewer lays out.
    const std::string message
        = "\tINET/inet_error: read errno = 104, client host = "
          "werkstatt-pc-17.lager.example.org, address = 192.168.178.23/51234, "
          "user = lagerverwaltung";
    const std::string word(400, 'x');
    const std::string huge(LogTextView::kLongestShownLine + 1000, 'y');
    std::string log = "SRV1\tTue Jan 02 10:11:12 2007\n" + message + "\n" + word + "\n";
    for (int i = 0; i < 200; ++i)
        log += "Zeile " + std::to_string(i) + "\n";
    log += huge + "\n";
    for (int i = 0; i < 100; ++i)
        log += "Zeile nach der langen " + std::to_string(i) + "\n";
    TfmLogView viewer(writeLog(log), &ui);
    viewer.resize(696, 480);
    viewer.show();
    QApplication::processEvents();
    LogTextView &text = *viewer.rtLogFile;
    const int lineHeight = text.fontMetrics().lineSpacing();
    const int textWidth = text.viewport()->width() - 8;
    ASSERT_GT(text.fontMetrics().horizontalAdvance(QString::fromStdString(message)), textWidth);
    EXPECT_EQ(text.horizontalScrollBar()->isVisible(), false);

    EXPECT_EQ(text.RowsOfLine(0), 1);
    const int messageRows = text.RowsOfLine(1);
    EXPECT_GE(messageRows, 2);
    const int wordRows = text.RowsOfLine(2);
    EXPECT_GE(wordRows, text.fontMetrics().horizontalAdvance(QString(400, 'x')) / textWidth);
    EXPECT_EQ(text.RowsOfLine(3), 1);

    // A click on the message's last row selects the message; copying gives it whole.
    QTest::mouseClick(text.viewport(), Qt::LeftButton, {},
                      QPoint(10, messageRows * lineHeight + lineHeight / 2));
    EXPECT_EQ(text.SelectionFirst(), 1u);
    text.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), message);

    // A wider page takes fewer rows.
    viewer.resize(1400, 480);
    QApplication::processEvents();
    EXPECT_LT(text.RowsOfLine(1), messageRows);
    viewer.resize(696, 480);
    QApplication::processEvents();
    EXPECT_EQ(text.RowsOfLine(1), messageRows);

    // The line beyond what is laid out ends in a note; the rows move the page through it.
    const std::size_t hugeLine = text.LineCount() - 101;
    const int hugeRows = text.RowsOfLine(hugeLine);
    EXPECT_GT(hugeRows, text.VisibleLineCount());
    text.ScrollToLine(hugeLine);
    EXPECT_EQ(text.FirstVisibleLine(), hugeLine);
    text.ScrollRows(hugeRows - 1);
    EXPECT_EQ(text.FirstVisibleLine(), hugeLine) << "still inside the long line";
    text.ScrollRows(1);
    EXPECT_EQ(text.FirstVisibleLine(), hugeLine + 1);

    // The end of the log: its last row stands at the page's bottom, whether reached by the keys or
    // by the scroll bar.
    const std::size_t lastTop = text.LineCount() - text.VisibleLineCount();
    QTest::keyClick(&text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(text.SelectionLast(), text.LineCount() - 1);
    EXPECT_EQ(text.FirstVisibleLine(), lastTop);
    text.ScrollToLine(0);
    text.verticalScrollBar()->setValue(text.verticalScrollBar()->maximum());
    EXPECT_EQ(text.FirstVisibleLine(), lastTop);
    text.ScrollRows(5);
    EXPECT_EQ(text.FirstVisibleLine(), lastTop) << "nothing lies below the end";
    // Upwards from the line after the long one, the page enters the long line at its last row.
    text.ScrollToLine(hugeLine + 1);
    text.ScrollRows(-1);
    EXPECT_EQ(text.FirstVisibleLine(), hugeLine);
    text.ScrollRows(-(hugeRows - 1));
    EXPECT_EQ(text.FirstVisibleLine(), hugeLine);
    text.ScrollRows(-1);
    EXPECT_EQ(text.FirstVisibleLine(), hugeLine - 1);
    QTest::keyClick(&text, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text.FirstVisibleLine(), 0u);
    EXPECT_FALSE(text.viewport()->grab().isNull());
}

TEST_F(LogViewer, LargeLogShowsItsFirstPageBeforeTheRestIsRead)
{
    std::string log;
    while (log.size() < 3 * LogDocument::kPieceSize / 2)
        log += "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\tPage " + std::to_string(log.size())
               + " is damaged\n";
    const std::string path = writeLog(log);
    {
        TfmLogView viewer(path, &ui);
        EXPECT_TRUE(viewer.Loading());
        EXPECT_FALSE(viewer.LogLoaded());
        EXPECT_EQ(viewer.Document().Line(0), "SRV1 (Server)\tTue Jan 02 10:11:12 2007");
        const std::size_t firstPiece = viewer.rtLogFile->LineCount();
        for (int turn = 0; turn < 100 && viewer.Loading(); ++turn)
            QApplication::processEvents();
        EXPECT_TRUE(viewer.LogLoaded());
        EXPECT_GT(viewer.rtLogFile->LineCount(), firstPiece);
    }
    // A start while the log is being read reads the rest first.
    TfmLogView viewer(path, &ui);
    ASSERT_TRUE(viewer.Loading());
    viewer.sbStart->click();
    EXPECT_FALSE(viewer.Loading());
    ASSERT_EQ(viewer.cxGrid->RecordCount(), 1);
    EXPECT_EQ(viewer.cxGrid->Records()->Count(0), viewer.Document().LineCount() / 2);
}

TEST_F(LogViewer, ClosingDuringAPassStopsItAndFreesTheWindowAfterwards)
{
    std::string log;
    for (int i = 0; i < 200000; ++i)
        log += "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\tPage " + std::to_string(i) + " x\n";
    QPointer<TfmLogView> viewer = TfmLogView::Open(writeLog(log), &ui);
    int steps = 0;
    ui.onStep = [&] {
        if (++steps == 1) {
            viewer->sbStart->click(); // a second start is not taken
            viewer->close(); // the close waits for the pass
            EXPECT_TRUE(viewer->isVisible());
        }
    };
    viewer->sbStart->click();
    EXPECT_EQ(ui.progressShown.size(), 1u);
    EXPECT_EQ(ui.progressClosed, 1);
    EXPECT_EQ(steps, 1); // the pass ended at the step that saw the request
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

TEST_F(LogViewer, APassAndAMaintenanceRunExcludeEachOther)
{
    TfmLogView viewer(writeLog(kExampleLog), &ui);
    {
        const ExclusiveRun run; // a run of the main window
        viewer.sbStart->click();
        EXPECT_TRUE(ui.progressShown.empty());
        EXPECT_EQ(viewer.cxGrid->RecordCount(), 0);
    }
    std::vector<bool> taken;
    ui.onStep = [&] { taken.push_back(ExclusiveRun().Taken()); };
    viewer.sbStart->click();
    EXPECT_EQ(ui.progressShown.size(), 1u);
    EXPECT_GT(viewer.cxGrid->RecordCount(), 0);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(std::count(taken.begin(), taken.end(), true), 0)
        << "no run may start while the pass works";
    EXPECT_TRUE(ExclusiveRun().Taken()) << "the pass gave the run back";
}

TEST_F(LogViewer, EveryOpenGivesAFurtherWindow)
{
    const std::string path = writeLog(kExampleLog);
    QPointer<TfmLogView> first = TfmLogView::Open(path, &ui);
    QPointer<TfmLogView> second = TfmLogView::Open(path, &ui);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    TfmLogView::CloseAll();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

using LogViewerPlacement = SettingsStoreFixture;

TEST_F(LogViewerPlacement, TakesAndRecordsItsPositionAndSizeUnderFmLogView)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[Fensterpositionen]\nfmLogView=40,30,800,600\n");
    ASSERT_TRUE(OpenSettings());
    LoadLayoutLists();
    CloseSettings();
    writeWorkingFile("firebird.log", kExampleLog);
    RecordingUserInterface ui;
    QPointer<TfmLogView> viewer = TfmLogView::Open(workingFolder + "firebird.log", &ui);
    EXPECT_EQ(viewer->pos(), QPoint(40, 30));
    EXPECT_EQ(viewer->size(), QSize(800, 600));
    viewer->move(60, 70);
    viewer->resize(710, 490);
    viewer->close();
    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    EXPECT_NE(workingFile("Setting.Ini").find("fmLogView=60,70,710,490"), std::string::npos);
}

} // namespace
