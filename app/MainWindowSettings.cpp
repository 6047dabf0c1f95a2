#include "app/MainWindowSettings.h"

#include "settings/IniValues.h"
#include "settings/SettingsStore.h"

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
