// logview-first-page: how long a log viewer takes to show the first page of a log, from its
// creation (reading the file, indexing its lines) until the page is laid out (long lines wrapped
// at the page's width) and painted; it also says how many of the page's lines wrapped.
//   logview-first-page <log file>
#include "logview/gui/LogTextView.h"
#include "logview/gui/TfmLogView.h"
#include "support/RecordingUserInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: logview-first-page <log file>\n");
        return 2;
    }
    RecordingUserInterface ui;
    QElapsedTimer timer;
    timer.start();
    auto *viewer = TfmLogView::Open(argv[1], &ui);
    QApplication::processEvents();
    const QPixmap page = viewer->rtLogFile->viewport()->grab(); // lays out and paints the page
    const qint64 firstPage = timer.elapsed();
    // How many of the page's lines wrapped onto further rows.
    const LogTextView &text = *viewer->rtLogFile;
    int rows = 0;
    int lines = 0;
    int wrapped = 0;
    for (std::size_t line = text.FirstVisibleLine();
         line < text.LineCount() && rows < text.VisibleLineCount(); ++line, ++lines) {
        const int rowsOfLine = text.RowsOfLine(line);
        rows += rowsOfLine;
        wrapped += rowsOfLine > 1 ? 1 : 0;
    }
    while (viewer->Loading())
        QApplication::processEvents();
    const qint64 whole = timer.elapsed();
    std::printf("erste Seite (%dx%d, %d Zeilen, davon %d umbrochen) nach %lld ms, ganze Logdatei "
                "(%zu Zeilen) nach %lld ms\n",
                page.width(), page.height(), lines, wrapped, static_cast<long long>(firstPage),
                viewer->rtLogFile->LineCount(), static_cast<long long>(whole));
    viewer->close();
    return 0;
}
