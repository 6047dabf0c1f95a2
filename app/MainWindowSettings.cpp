#include "app/MainWindowSettings.h"

#include "app/MainWindowRules.h"
#include "platform/ProgramPaths.h"
#include "platform/ServerLogFile.h"
#include "platform/TemporaryFolder.h"
#include "server/InstallationDiscovery.h"
#include "settings/SettingsStore.h"

namespace {

constexpr const char *kSection = "interbase";

} // namespace

void ReadInterbaseSettings(MaintenanceState &state, const GbakSearch &findGbak)
{
    const std::string programFolder = platform::CurrentProgramPaths().programFolder;

    state.outputFile = ReadSharedString(kSection, "OutputText", "");
    if (state.outputFile.empty())
        state.outputFile = programFolder + "Output.Txt";
    state.tempFolder = ReadSharedString(kSection, "TempPath", "");
    if (state.tempFolder.empty())
        state.tempFolder = platform::PrivateTemporaryFolderName();
    state.backupFolder = ReadSharedString(kSection, "BackupPath", programFolder);
    state.toolsFolder = ReadSharedString(kSection, "Path", "");
    state.isVersion7 = ReadSharedBool(kSection, "isVersion7", true);
    if (state.toolsFolder.empty() && findGbak)
        state.toolsFolder = installation::FolderOf(findGbak());
    AddTrailingBackslash(state.toolsFolder);

    state.logFile = ReadSharedString(kSection, "Logfile", "");
    if (state.logFile.empty())
        state.logFile = platform::DefaultServerLogFile(state.toolsFolder);
    state.adminUser = ReadSharedString(kSection, "AdminUser", "sysdba");
    state.adminPassword = ReadSharedString(kSection, "AdminPassword", "");
}

std::vector<std::string> ReadDatabaseNames()
{
    std::vector<std::string> entries;
    ReadProgramSection("Datenbanken", entries);
    return EntryValues(entries);
}

void WriteDatabaseNames(const std::vector<std::string> &names)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t index = 0; index < names.size(); ++index)
        entries.emplace_back(std::to_string(index), names[index]);
    ReplaceProgramSection("Datenbanken", entries);
}

std::vector<std::string> ReadToolbarValues()
{
    std::vector<std::string> entries;
    ReadSharedSection("Buttons", entries);
    return EntryValues(entries);
}
