// Shows a log viewer with the summary of a server log the way a user sees it after "Start" and
// saves a picture of it. scripts/screenshot.sh runs it under Xvfb in a folder that holds the two
// settings files.
//
// Usage: wk_log_summary_screenshot <picture.png> <log file>

#include "logview/TfmLogView.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsMessageBoxes.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <filesystem>
#include <iostream>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::cerr << "Aufruf: " << argv[0] << " <bild.png> <logdatei>\n";
        return 2;
    }
    const std::string folder = std::filesystem::current_path().string() + "/";
    platform::SetProgramPathsForTesting({folder, folder, "wartungskonsole"});
    InitSettingsStore();

    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator germanTexts;
    if (germanTexts.load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&germanTexts);
    SettingsMessageBoxes settingsMessages;
    SetSettingsMessages(&settingsMessages);

    const QString picture = QString::fromLocal8Bit(argv[1]);
    int result = 1;
    {
        // A viewer releases itself when it closes, as every one the main window opens.
        TfmLogView *viewer = TfmLogView::Open(argv[2]);
        viewer->resize(900, 480);
        QTimer::singleShot(300, viewer, [&] {
            viewer->pc->setCurrentWidget(viewer->tsSummary);
            viewer->sbStart->click();
            QTimer::singleShot(500, viewer, [&] {
                result = viewer->grab().save(picture) ? 0 : 1;
                TfmLogView::CloseAll();
                application.quit();
            });
        });
        application.exec();
    }
    SetSettingsMessages(nullptr);
    FinishSettingsStore();
    if (result == 0)
        std::cout << "Bild gespeichert: " << argv[1] << '\n';
    return result;
}
