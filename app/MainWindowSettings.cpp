#include "app/MainWindowSettings.h"

#include "settings/IniValues.h"
#include "settings/SettingsStore.h"

#include "platform/TextRules.h"

#include <algorithm>

namespace {

// The names trimmed, blank ones and repeats left out.
std::vector<std::string> trimmedNames(const std::vector<std::string> &names)
{
    std::vector<std::string> trimmed;
    for (const std::string &name : names) {
        std::string kept = platform::Trimmed(name);
        if (!kept.empty() && std::find(trimmed.begin(), trimmed.end(), kept) == trimmed.end())
            trimmed.push_back(std::move(kept));
    }
    return trimmed;
}

} // namespace

std::vector<std::string> ReadDatabaseNames()
{
    std::vector<std::string> entries;
    ReadProgramSection("Datenbanken", entries);
    return trimmedNames(EntryValues(entries));
}

void WriteDatabaseNames(const std::vector<std::string> &names)
{
    std::vector<std::pair<std::string, std::string>> entries;
    const std::vector<std::string> kept = trimmedNames(names);
    for (std::size_t index = 0; index < kept.size(); ++index)
        entries.emplace_back(std::to_string(index), kept[index]);
    ReplaceProgramSection("Datenbanken", entries);
}

std::vector<std::string> ReadToolbarValues()
{
    std::vector<std::string> entries;
    ReadSharedSection("Buttons", entries);
    return EntryValues(entries);
}
