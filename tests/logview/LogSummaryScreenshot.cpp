// Shows a log viewer with the summary of a server log the way a user sees it after "Start", or
// with the log itself on its first page, and saves a picture of it. scripts/screenshot.sh runs it
// under Xvfb in a folder that holds the two settings files.
//
// Usage: wk_log_summary_screenshot <picture.png> <log file> [logdatei]
//   logdatei  the picture shows the page "Logdatei" (long lines wrapped) instead of the summary

#include "logview/gui/TfmLogView.h"

#include "support/ScreenshotSession.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <iostream>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::cerr << "Aufruf: " << argv[0] << " <bild.png> <logdatei> [logdatei]\n";
        return 2;
    }
    ScreenshotSession session(argc, argv);
    QApplication &application = session.Application();

    const QString picture = QString::fromLocal8Bit(argv[1]);
    int result = 1;
    {
        // A viewer releases itself when it closes, as every one the main window opens.
        const bool logPage = argc > 3 && QByteArray(argv[3]) == "logdatei";
        TfmLogView *viewer = TfmLogView::Open(argv[2]);
        viewer->resize(logPage ? 696 : 900, 480);
        QTimer::singleShot(300, viewer, [&] {
            if (!logPage) {
                viewer->pc->setCurrentWidget(viewer->tsSummary);
                viewer->sbStart->click();
            }
            QTimer::singleShot(500, viewer, [&] {
                result = viewer->grab().save(picture) ? 0 : 1;
                TfmLogView::CloseAll();
                application.quit();
            });
        });
        application.exec();
    }
    if (result == 0)
        std::cout << "Bild gespeichert: " << argv[1] << '\n';
    return result;
}
