#include "settings/IniValues.h"

#include "platform/TextRules.h"
#include "settings/IniText.h"

using platform::EqualsIgnoringCase;

std::string ReadIniString(IniFile *file, const IniErrorCallback &, const std::string &section,
                          const std::string &key, const std::string &defaultValue)
{
    if (!file || section.empty() || key.empty())
        return defaultValue;
    const std::string value = file->ReadString(section, key, MissingKeyMarker);
    if (value == MissingKeyMarker) {
        file->WriteString(section, key, defaultValue);
        return defaultValue;
    }
    return value;
}

void WriteIniString(IniFile *file, const IniErrorCallback &, const std::string &section,
                    const std::string &key, const std::string &value)
{
    if (file)
        file->WriteString(section, key, value);
}

bool ParseIniBool(const std::string &text)
{
    const std::string value = platform::Trimmed(text);
    if (EqualsIgnoringCase(value, "True") || value == "-1" || value == "1")
        return true;
    if (EqualsIgnoringCase(value, "False") || value == "0")
        return false;
    throw IniConversionError("Ungütiger BooleanWert");
}

std::string IniBoolText(bool value)
{
    return value ? "True" : "False";
}

bool ReadIniBool(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                 const std::string &key, bool defaultValue)
{
    try {
        return ParseIniBool(ReadIniString(file, callback, section, key, IniBoolText(defaultValue)));
    } catch (...) {
        // Whatever went wrong, the entry is put right; only a failure of that write reaches the
        // caller.
    }
    ResetIniEntry(file, callback, section, key, IniBoolText(defaultValue));
    return defaultValue;
}

void ReadIniSection(IniFile *file, const IniErrorCallback &, const std::string &section,
                    std::vector<std::string> &list)
{
    list.clear();
    if (!file)
        return;
    if (!file->SectionExists(section)) {
        // Leaves the section's empty header in the file.
        file->WriteString(section, "#", "#");
        file->DeleteKey(section, "#");
    }
    list = file->SectionEntries(section);
}

bool IniSectionExists(IniFile *file, const IniErrorCallback &, const std::string &section)
{
    return file && file->SectionExists(section);
}

void EraseIniSection(IniFile *file, const IniErrorCallback &, const std::string &section)
{
    if (file)
        file->EraseSection(section);
}

void ReplaceIniSection(IniFile *file, const IniErrorCallback &, const std::string &section,
                       const std::vector<std::pair<std::string, std::string>> &entries)
{
    if (file)
        file->ReplaceSection(section, entries);
}

void DeleteIniKey(IniFile *file, const IniErrorCallback &, const std::string &section,
                  const std::string &key)
{
    if (file)
        file->DeleteKey(section, key);
}

void ResetIniEntry(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                   const std::string &key, const std::string &value)
{
    if (!file)
        return;
    file->WriteString(section, key, value);
    if (callback) {
        callback(
            "Beim Lesen des Ini-Eintrag [" + section + "]" + key
            + " trat ein Fehler aus. Der Eintrag wird auf den Standardwert zurückgesetzt. Dieser "
              "Fehler wird beim nächsten Programmstart behoben.");
    }
}

std::string EntryValue(const std::string &entry)
{
    const std::size_t equals = entry.find('=');
    return equals == std::string::npos ? entry : entry.substr(equals + 1);
}

std::vector<std::string> EntryValues(const std::vector<std::string> &entries)
{
    std::vector<std::string> values;
    values.reserve(entries.size());
    for (const std::string &entry : entries)
        values.push_back(EntryValue(entry));
    return values;
}
