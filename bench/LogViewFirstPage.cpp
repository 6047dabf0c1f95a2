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
    const qint64 elapsed = timer.elapsed();
    std::printf("%lld ms, %zu Zeilen, erste Seite %dx%d\n", static_cast<long long>(elapsed),
                viewer->rtLogFile->LineCount(), page.width(), page.height());
    viewer->close();
    return 0;
}
