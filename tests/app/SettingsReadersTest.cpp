#include "app/MainWindowSettings.h"
#include "health/HealthHistory.h"
#include "health/HealthVerdict.h"
#include "runs/MaintenanceSettings.h"
#include "settings/MemIniFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using SettingsReaders = SettingsStoreFixture;

std::string textOf(std::string_view text)
{
    return std::string(text);
}

// The program's readers, each as the windows and the command-line tool call it, on two empty
// files: every row of the key table is then read by one of them and stands in its file with its
// default, and the files hold exactly what they always held.
TEST_F(SettingsReaders, ReadEveryRowOfTheTableWithItsDefault)
{
    // With EinstellungenSetzen the store's open reads the logging rows too.
    writeWorkingFile("Setting.Ini", "[CodeSite]\nEinstellungenSetzen=True\n");
    writeProgramFile("wartungskonsole.ini", "");
    ASSERT_TRUE(OpenSettings());
    const std::vector<std::pair<const char *, std::function<void()>>> readers = {
        {"ReadInterbaseSettings",
         [] {
             MaintenanceState state;
             ReadInterbaseSettings(state, {});
         }},
        {"ReadRememberedSelection", [] { ReadRememberedSelection(); }},
        {"ReadLastFolder", [] { EXPECT_EQ(ReadLastFolder(kLastBackupFolderKey), ""); }},
        {"ReadLastFolder", [] { EXPECT_EQ(ReadLastFolder(kLastRestoreFolderKey), ""); }},
        {"ReadHealthThresholds",
         [] {
             const HealthThresholds thresholds = ReadHealthThresholds();
             EXPECT_EQ(thresholds.gap, 100000u);
             EXPECT_EQ(thresholds.ageMinutes, 60);
         }},
        {"ReadHealthHistoryFile",
         [] { EXPECT_EQ(ReadHealthHistoryFile(), "/var/lib/wartungskonsole/zustand.tsv"); }},
    };
    for (const auto &[name, read] : readers) {
        SCOPED_TRACE(name);
        read();
    }
    CloseSettings();
    EXPECT_TRUE(messages.errors.empty());

    const MemIniFile shared(workingFolder + "Setting.Ini");
    const MemIniFile program(programFolder + "wartungskonsole.ini");
    for (const SettingKey *key : kSettingKeys) {
        if (key == &kLoggingOverrideKey)
            continue; // set above
        const MemIniFile &own = key->file == SettingsFileKind::eShared ? shared : program;
        EXPECT_EQ(own.ReadString(textOf(key->section), textOf(key->key), "#missing#"),
                  SettingDefaultOf(*key))
            << key->section << " " << key->key;
    }
    EXPECT_EQ(workingFile("Setting.Ini"),
              "[CodeSite]\nEinstellungenSetzen=True\nAktiv=False\nLiveViewer=False\nLogFile=True\n"
              "VerbindeÜberTPC=False\n\n[INI-DATEI]\nGlobal="
                  + programFolder
                  + "\n\n[interbase]\nOutputText=\nTempPath=\nBackupPath=" + programFolder
                  + "\nPath=\nisVersion7=True\nLogfile=\nAdminUser=sysdba\nAdminPassword=\n\n");
    EXPECT_EQ(programFile("wartungskonsole.ini"),
              "[System]\nDatumsformatDeutschErzwingen=False\n\n[Hauptfenster]\nListenmodus=False\n"
              "Sicherungsordner=\nWiederherstellungsordner=\n\n[Datenbankliste]\n\n[Zustand]\n"
              "Abstand=100000\nAlter=60\nVerlauf=/var/lib/wartungskonsole/zustand.tsv\n");
}

} // namespace
