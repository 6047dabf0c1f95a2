#pragma once

#include "platform/ProgramPaths.h"
#include "settings/SettingsStore.h"
#include "settings/gui/SettingsMessageBoxes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <filesystem>

// What the programs that take the README's pictures share: the current folder (holding both
// settings files) as program and working folder, the settings store, and a German application.
class ScreenshotSession
{
public:
    ScreenshotSession(int &argc, char **argv) : m_store(prepareStore()), m_application(argc, argv)
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        if (m_germanTexts.load(QStringLiteral("qtbase_de"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            m_application.installTranslator(&m_germanTexts);
        SetSettingsMessages(&m_settingsMessages);
    }
    ~ScreenshotSession()
    {
        SetSettingsMessages(nullptr);
        FinishSettingsStore();
    }
    ScreenshotSession(const ScreenshotSession &) = delete;
    ScreenshotSession &operator=(const ScreenshotSession &) = delete;

    QApplication &Application() { return m_application; }

private:
    static bool prepareStore()
    {
        const std::string folder = std::filesystem::current_path().string() + "/";
        platform::SetProgramPathsForTesting({folder, folder, "wartungskonsole"});
        InitSettingsStore();
        return true;
    }

    bool m_store;
    QApplication m_application;
    QTranslator m_germanTexts;
    SettingsMessageBoxes m_settingsMessages;
};
