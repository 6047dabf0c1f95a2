/*
 * Translates between the window's values and entries of the settings store. Lists are saved under
 * running numbers and read back as values alone, so their order carries the meaning and not their
 * keys. Database names pass through the same cleaning on reading and on writing, while durations
 * share one key builder, so that a saved duration is found again.
 */
#include "app/MainWindowSettings.h"

#include "settings/IniValues.h"
#include "settings/SettingsStore.h"

#include "platform/TextRules.h"

#include <algorithm>
#include <charconv>

namespace {

// The names trimmed, blank ones and repeats left out.
std::vector<std::string> trimmedNames(const std::vector<std::string> &names)
{
    std::vector<std::string> trimmed;
    for (const std::string &name : names) {
        std::string kept = platform::Trimmed(name);
        // The first occurrence wins and keeps its place. The comparison is exact, so names
        // differing only in case both stay.
        if (!kept.empty() && std::find(trimmed.begin(), trimmed.end(), kept) == trimmed.end())
            trimmed.push_back(std::move(kept));
    }
    return trimmed;
}

} // namespace

std::vector<std::string> ReadDatabaseNames()
{
    std::vector<std::string> entries;
    ReadSettingSection(kDatabaseNamesSection, entries);
    return trimmedNames(EntryValues(entries));
}

void WriteDatabaseNames(const std::vector<std::string> &names)
{
    std::vector<std::pair<std::string, std::string>> entries;
    const std::vector<std::string> kept = trimmedNames(names);
    // Numbering follows the cleaned list, so the keys have no holes: " a ", "", "b", "a" become
    // 0=a and 1=b.
    for (std::size_t index = 0; index < kept.size(); ++index)
        entries.emplace_back(std::to_string(index), kept[index]);
    ReplaceSettingSection(kDatabaseNamesSection, entries);
}

RememberedSelection ReadRememberedSelection()
{
    RememberedSelection selection;
    selection.listMode = ReadSettingBool(kListModeKey);
    std::vector<std::string> entries;
    ReadSettingSection(kDatabaseListSection, entries);
    selection.listLines = EntryValues(entries);
    return selection;
}

void WriteRememberedSelection(const RememberedSelection &selection)
{
    WriteSetting(kListModeKey, selection.listMode ? "1" : "0");
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t index = 0; index < selection.listLines.size(); ++index)
        entries.emplace_back(std::to_string(index), selection.listLines[index]);
    // The lines are handed over as they stand, without the trimming and duplicate removal that
    // database names get. With no lines left, the section itself is erased.
    if (entries.empty())
        EraseSettingSection(kDatabaseListSection);
    else
        ReplaceSettingSection(kDatabaseListSection, entries);
}

std::string ReadLastFolder(const SettingKey &key)
{
    return ReadSetting(key);
}

void WriteLastFolder(const SettingKey &key, const std::string &folder)
{
    WriteSetting(key, folder);
}

namespace {

std::optional<std::string> durationKey(const std::string &action, const std::string &database)
{
    // In an INI line "=" ends the key and a line break ends the entry, so such a name could not be
    // found again. Reading then gives no duration and writing does nothing.
    if (database.find_first_of("=\r\n") != std::string::npos)
        return std::nullopt;
    return action + " " + database;
}

} // namespace

std::optional<std::int64_t> ReadLastDuration(const std::string &action, const std::string &database)
{
    const std::optional<std::string> key = durationKey(action, database);
    if (!key)
        return std::nullopt;
    const std::string value = platform::Trimmed(ReadSettingEntry(kRunDurationsSection, *key));
    std::int64_t milliseconds = 0;
    // The number must fill the whole text: "1500" is accepted, but "1500ms" stops at the "m" and
    // counts as no duration. Overflow, zero and negative values are treated the same way.
    const auto [end, error]
        = std::from_chars(value.data(), value.data() + value.size(), milliseconds);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()
        || milliseconds <= 0)
        return std::nullopt;
    return milliseconds;
}

void WriteLastDuration(const std::string &action, const std::string &database,
                       std::int64_t milliseconds)
{
    if (const std::optional<std::string> key = durationKey(action, database))
        WriteSettingEntry(kRunDurationsSection, *key, std::to_string(milliseconds));
}

std::vector<std::string> ReadToolbarValues()
{
    // Repeats must survive here, because each "-" is a gap of its own.
    std::vector<std::string> entries;
    ReadSettingSection(kToolbarSection, entries);
    return EntryValues(entries);
}
