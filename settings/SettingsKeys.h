#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Every section and key the program keeps in its two settings files, named once here with the
// default a read returns, and writes into the file, when the key is missing. Readers and writers
// name these rows (ReadSetting, WriteSetting, ... of settings/SettingsStore.h), never the texts.
// A section whose keys are a family (one per toolbar place, window, database or run) is a row of
// kSettingSections with the rule its keys follow.

// The file a key lives in: the shared settings file Setting.Ini or the program INI file.
enum class SettingsFileKind { eShared, eProgram };

// A default that is not a fixed text but taken when it is read.
enum class SettingDefault {
    eText, // defaultText as written
    eProgramFolder, // the program's folder, with its trailing separator
};

struct SettingKey
{
    SettingsFileKind file;
    std::string_view section;
    std::string_view key;
    // A Boolean's default is "True" or "False", a number's is decimal.
    std::string_view defaultText;
    SettingDefault rule = SettingDefault::eText;
};

struct SettingSection
{
    SettingsFileKind file;
    std::string_view section;
    // How the section's keys are named and what their values hold.
    std::string_view keyRule;
};

// The decimal number a default holds (0 for anything else); for the defaults of numeric keys.
constexpr std::uint64_t SettingNumber(const SettingKey &key)
{
    std::uint64_t value = 0;
    for (const char digit : key.defaultText) {
        if (digit < '0' || digit > '9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return value;
}

// Shared settings file: where the program INI file lives ("." is the working folder).
inline constexpr SettingKey kProgramIniFolderKey {SettingsFileKind::eShared, "INI-DATEI", "Global",
                                                  "", SettingDefault::eProgramFolder};

// Shared settings file: the logging facility, read at the first open of a run.
inline constexpr SettingKey kLoggingOverrideKey {SettingsFileKind::eShared, "CodeSite",
                                                 "EinstellungenSetzen", "False"};
inline constexpr SettingKey kLoggingActiveKey {SettingsFileKind::eShared, "CodeSite", "Aktiv",
                                               "False"};
inline constexpr SettingKey kLoggingLiveViewerKey {SettingsFileKind::eShared, "CodeSite",
                                                   "LiveViewer", "False"};
inline constexpr SettingKey kLoggingLogFileKey {SettingsFileKind::eShared, "CodeSite", "LogFile",
                                                "True"};
inline constexpr SettingKey kLoggingDispatcherKey {SettingsFileKind::eShared, "CodeSite",
                                                   "VerbindeÜberTPC", "False"};

// Shared settings file: the folders, files and credentials of the runs, in the order they are read.
inline constexpr SettingKey kOutputFileKey {SettingsFileKind::eShared, "interbase", "OutputText",
                                            ""};
inline constexpr SettingKey kTempFolderKey {SettingsFileKind::eShared, "interbase", "TempPath", ""};
inline constexpr SettingKey kBackupFolderKey {SettingsFileKind::eShared, "interbase", "BackupPath",
                                              "", SettingDefault::eProgramFolder};
inline constexpr SettingKey kToolsFolderKey {SettingsFileKind::eShared, "interbase", "Path", ""};
inline constexpr SettingKey kIsVersion7Key {SettingsFileKind::eShared, "interbase", "isVersion7",
                                            "True"};
inline constexpr SettingKey kServerLogFileKey {SettingsFileKind::eShared, "interbase", "Logfile",
                                               ""};
inline constexpr SettingKey kAdminUserKey {SettingsFileKind::eShared, "interbase", "AdminUser",
                                           "sysdba"};
inline constexpr SettingKey kAdminPasswordKey {SettingsFileKind::eShared, "interbase",
                                               "AdminPassword", ""};

// Program INI file: German date formats whatever the system's are.
inline constexpr SettingKey kGermanDateFormatKey {SettingsFileKind::eProgram, "System",
                                                  "DatumsformatDeutschErzwingen", "False"};

// Program INI file: what the main window shows at its next start, and the folders the backup and
// restore dialogs were last confirmed with.
inline constexpr SettingKey kListModeKey {SettingsFileKind::eProgram, "Hauptfenster", "Listenmodus",
                                          "False"};
inline constexpr SettingKey kLastBackupFolderKey {SettingsFileKind::eProgram, "Hauptfenster",
                                                  "Sicherungsordner", ""};
inline constexpr SettingKey kLastRestoreFolderKey {SettingsFileKind::eProgram, "Hauptfenster",
                                                   "Wiederherstellungsordner", ""};

// Program INI file: the thresholds of the health verdict and the file of its history.
inline constexpr SettingKey kHealthGapKey {SettingsFileKind::eProgram, "Zustand", "Abstand",
                                           "100000"};
inline constexpr SettingKey kHealthAgeKey {SettingsFileKind::eProgram, "Zustand", "Alter", "60"};
inline constexpr SettingKey kHealthHistoryKey {SettingsFileKind::eProgram, "Zustand", "Verlauf",
                                               "/var/lib/wartungskonsole/zustand.tsv"};

inline constexpr std::array<const SettingKey *, 21> kSettingKeys {
    &kProgramIniFolderKey, &kLoggingOverrideKey,   &kLoggingActiveKey,    &kLoggingLiveViewerKey,
    &kLoggingLogFileKey,   &kLoggingDispatcherKey, &kOutputFileKey,       &kTempFolderKey,
    &kBackupFolderKey,     &kToolsFolderKey,       &kIsVersion7Key,       &kServerLogFileKey,
    &kAdminUserKey,        &kAdminPasswordKey,     &kGermanDateFormatKey, &kListModeKey,
    &kLastBackupFolderKey, &kLastRestoreFolderKey, &kHealthGapKey,        &kHealthAgeKey,
    &kHealthHistoryKey,
};

// The sections whose keys are a family.
inline constexpr SettingSection kToolbarSection {
    SettingsFileKind::eShared, "Buttons",
    "1, 2, 3, ... in the toolbar's order; the value is an action's design name (acDoBackup) or "
    "\"-\" for a separator; an empty section is no toolbar at all"};
inline constexpr SettingSection kWindowPositionsSection {
    SettingsFileKind::eShared, "Fensterpositionen",
    "a window's form name (fmMain, fmLogView, fmConfig, ...); the value is \"left,top\" or "
    "\"left,top,width,height\""};
inline constexpr SettingSection kGridLayoutsSection {
    SettingsFileKind::eShared, "GridLayouts",
    "a grid's name; the value is carried through unchanged"};
inline constexpr SettingSection kDatabaseNamesSection {
    SettingsFileKind::eProgram, "Datenbanken",
    "0, 1, 2, ...; the values are the remembered database names in their order"};
inline constexpr SettingSection kDatabaseListSection {
    SettingsFileKind::eProgram, "Datenbankliste",
    "0, 1, 2, ...; the values are the lines of the main window's database list"};
inline constexpr SettingSection kRunDurationsSection {
    SettingsFileKind::eProgram, "Laufzeiten",
    "\"<action> <database>\" (acDoBackup /data/kunde.fdb); the value is the last successful single "
    "run's duration in milliseconds"};

inline constexpr std::array<const SettingSection *, 6> kSettingSections {
    &kToolbarSection,       &kWindowPositionsSection, &kGridLayoutsSection,
    &kDatabaseNamesSection, &kDatabaseListSection,    &kRunDurationsSection,
};
