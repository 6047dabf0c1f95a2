#include "runs/MaintenanceSettings.h"

#include "platform/FolderText.h"
#include "platform/ProgramPaths.h"
#include "platform/ServerLogFile.h"
#include "platform/TemporaryFolder.h"
#include "server/InstallationDiscovery.h"
#include "settings/SettingsStore.h"

#include <filesystem>

namespace {

constexpr const char *kSection = "interbase";

} // namespace

void ReadInterbaseSettings(MaintenanceState &state, const GbakSearch &findGbak)
{
    const std::string programFolder = platform::CurrentProgramPaths().programFolder;

    state.outputFile = ReadSharedString(kSection, "OutputText", "");
    // Beside the program only root could write it; the user's private folder holds it instead.
    if (state.outputFile.empty())
        state.outputFile = platform::PrivateTemporaryFolderName() + "Output.Txt";
    state.tempFolder = ReadSharedString(kSection, "TempPath", "");
    if (state.tempFolder.empty())
        state.tempFolder = platform::PrivateTemporaryFolderName();
    state.backupFolder = ReadSharedString(kSection, "BackupPath", programFolder);
    state.toolsFolder = ReadSharedString(kSection, "Path", "");
    state.isVersion7 = ReadSharedBool(kSection, "isVersion7", true);
    if (state.toolsFolder.empty() && findGbak)
        state.toolsFolder = FolderOf(findGbak());
    AddTrailingBackslash(state.toolsFolder);

    state.logFile = ReadSharedString(kSection, "Logfile", "");
    if (state.logFile.empty())
        state.logFile = platform::DefaultServerLogFile(state.toolsFolder);
    state.adminUser = ReadSharedString(kSection, "AdminUser", "sysdba");
    state.adminPassword = ReadSharedString(kSection, "AdminPassword", "");
    // The backups on other servers that the service was seen to finish live beside the program
    // INI file, the program's own state.
    const std::string programIni = OpenProgramIniFile();
    state.serviceBackupRecordFile
        = programIni.empty()
              ? std::string()
              : (std::filesystem::path(programIni).parent_path() / kServiceBackupRecordName)
                    .string();
}
