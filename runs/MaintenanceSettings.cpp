#include "runs/MaintenanceSettings.h"

#include "platform/FolderText.h"
#include "platform/ServerLogFile.h"
#include "platform/TemporaryFolder.h"
#include "server/InstallationDiscovery.h"
#include "settings/SettingsStore.h"

#include <filesystem>

void ReadInterbaseSettings(MaintenanceState &state, const GbakSearch &findGbak)
{
    state.outputFile = ReadSetting(kOutputFileKey);
    // Beside the program only root could write it; the user's private folder holds it instead.
    if (state.outputFile.empty())
        state.outputFile = platform::PrivateTemporaryFolderName() + "Output.Txt";
    state.tempFolder = ReadSetting(kTempFolderKey);
    if (state.tempFolder.empty())
        state.tempFolder = platform::PrivateTemporaryFolderName();
    state.backupFolder = ReadSetting(kBackupFolderKey);
    state.toolsFolder = ReadSetting(kToolsFolderKey);
    state.isVersion7 = ReadSettingBool(kIsVersion7Key);
    if (state.toolsFolder.empty() && findGbak)
        state.toolsFolder = FolderOf(findGbak());
    AddTrailingBackslash(state.toolsFolder);

    state.logFile = ReadSetting(kServerLogFileKey);
    if (state.logFile.empty())
        state.logFile = platform::DefaultServerLogFile(state.toolsFolder);
    state.adminUser = ReadSetting(kAdminUserKey);
    state.adminPassword = ReadSetting(kAdminPasswordKey);
    // The backups on other servers that the service was seen to finish live beside the program
    // INI file, the program's own state.
    const std::string programIni = OpenProgramIniFile();
    state.serviceBackupRecordFile
        = programIni.empty()
              ? std::string()
              : (std::filesystem::path(programIni).parent_path() / kServiceBackupRecordName)
                    .string();
}
