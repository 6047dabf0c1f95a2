// Shows the health window on real databases the way a user sees it after the action "Zustand" and
// saves a picture of it. scripts/screenshot.sh runs it under Xvfb in a folder that holds the two
// settings files (credentials and thresholds).
//
// Usage: wk_health_window_screenshot <picture.png> <database>...
//   the chart shows the history named in section Zustand, key Verlauf; the row of the first
//   database whose oldest transaction someone holds (else the first with a
//   warning) is selected, so its details show

#include "health/HealthCheck.h"
#include "health/HealthHistory.h"
#include "health/gui/TfmHealth.h"
#include "runs/MaintenanceSettings.h"
#include "server/FirebirdLibrary.h"

#include "support/ScreenshotSession.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <iostream>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::cerr << "Aufruf: " << argv[0] << " <bild.png> <datenbank>...\n";
        return 2;
    }
    ScreenshotSession session(argc, argv);
    MaintenanceState state;
    HealthThresholds thresholds;
    std::string history;
    if (OpenSettings()) {
        ReadInterbaseSettings(state, [] { return std::string(); });
        thresholds = ReadHealthThresholds();
        history = ReadHealthHistoryFile();
        CloseSettings();
    }
    const std::vector<std::string> databases(argv + 2, argv + argc);
    const auto results
        = ReadDatabasesHealth(state.adminUser, state.adminPassword, databases, thresholds);
    int result = 1;
    // The window frees itself when it is closed, as the application does when it quits.
    auto &window = *new TfmHealth(results, {});
    window.SetHistoryFile(history);
    window.show();
    window.resize(1240, 720);
    int selected = -1;
    for (std::size_t row = 0; row < results.size(); ++row) {
        const auto &figures = results[row].figures;
        if (figures && figures->oldestActiveOwner) {
            selected = static_cast<int>(row);
            break;
        }
        if (selected < 0 && results[row].level == HealthLevel::eWarning)
            selected = static_cast<int>(row);
    }
    window.grHealth->selectRow(std::max(selected, 0));
    QTimer::singleShot(500, &window, [&] {
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        session.Application().quit();
    });
    session.Application().exec();
    ShutdownFirebirdLibrary();
    if (result == 0)
        std::cout << "Bild gespeichert: " << argv[1] << '\n';
    return result;
}
