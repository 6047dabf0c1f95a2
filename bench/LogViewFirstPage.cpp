// logview-first-page: how long a log viewer takes to show the first page of a log, from its
// creation (reading the file, indexing its lines) until the page is painted.
//   logview-first-page <log file>
#include "logview/LogTextView.h"
#include "logview/TfmLogView.h"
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
    const QPixmap page = viewer->rtLogFile->viewport()->grab(); // paints the visible lines
    const qint64 firstPage = timer.elapsed();
    while (viewer->Loading())
        QApplication::processEvents();
    const qint64 whole = timer.elapsed();
    std::printf("erste Seite (%dx%d) nach %lld ms, ganze Logdatei (%zu Zeilen) nach %lld ms\n",
                page.width(), page.height(), static_cast<long long>(firstPage),
                viewer->rtLogFile->LineCount(), static_cast<long long>(whole));
    viewer->close();
    return 0;
}
