#include "app/gui/TfmMain.h"
#include "platform/Process.h"
#include "platform/ProcessLocale.h"
#include "platform/StopSignals.h"
#include "server/FirebirdLibrary.h"
#include "settings/SettingsStore.h"
#include "settings/gui/SettingsMessageBoxes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Qt's own German texts, so that every built-in button, menu and dialog reads German.
void installGermanTexts(QApplication &application, QTranslator &translator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (translator.load(QStringLiteral("qtbase_de"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&translator);
}

// SIGTERM, SIGINT or SIGHUP (a shutdown, a terminal's Ctrl-C) close the main window as the user
// would: a run in progress ends first, the settings are written.
void closeOnStopSignal(QSocketNotifier &notifier, TfmMain &fmMain)
{
    QObject::connect(&notifier, &QSocketNotifier::activated, &fmMain, [&notifier, &fmMain] {
        notifier.setEnabled(false); // the signal stays pending, the descriptor readable
        fmMain.close();
    });
}

int runProgram(int argc, char *argv[])
{
    // The launcher's way to show why it could not start the program: `--meldung TEXT` shows TEXT
    // in an error box and ends, touching no settings.
    if (argc == 3 && std::string_view(argv[1]) == "--meldung") {
        const std::string text = argv[2];
        QApplication application(argc, argv);
        QTranslator germanTexts;
        installGermanTexts(application, germanTexts);
        SettingsMessageBoxes().ShowError(text);
        return 1;
    }
    // Started with SIGCHLD ignored (as some service managers start programs), the tools' exit
    // status would be lost.
    platform::RestoreChildStatus();
    // Before any thread exists and before the client library installs handlers of its own.
    platform::CatchStopSignals();
    InitSettingsStore();
    int result = 0;
    {
        QApplication application(argc, argv);
        // After the application, which sets the locale its own way.
        platform::SetProcessLocale();
        QTranslator germanTexts;
        installGermanTexts(application, germanTexts);
        SettingsMessageBoxes settingsMessages;
        SetSettingsMessages(&settingsMessages);
        {
            TfmMain fmMain;
            std::unique_ptr<QSocketNotifier> stopSignal;
            if (platform::StopSignalDescriptor() >= 0) {
                stopSignal = std::make_unique<QSocketNotifier>(platform::StopSignalDescriptor(),
                                                               QSocketNotifier::Read);
                closeOnStopSignal(*stopSignal, fmMain);
            }
            fmMain.show();
            result = application.exec();
        }
        // While the application and its message boxes still exist: the updater registration's
        // error must reach the user.
        FinishSettingsStore();
        SetSettingsMessages(nullptr);
    }
    ShutdownFirebirdLibrary();
    return result;
}

} // namespace

// A fault nobody foresaw still ends the program with a line saying so and a failure status, never
// with an abort.
int main(int argc, char *argv[])
{
    try {
        return runProgram(argc, argv);
    } catch (const std::exception &failure) {
        std::cerr << "Wartungskonsole: Unerwarteter Fehler: " << failure.what() << '\n';
    } catch (...) {
        std::cerr << "Wartungskonsole: Unerwarteter Fehler\n";
    }
    return 1;
}
