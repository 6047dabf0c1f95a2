#include "settings/MemIniFile.h"

#include "platform/FileReplace.h"
#include "platform/TextRules.h"
#include "settings/IniLine.h"
#include "settings/IniText.h"

#include <algorithm>
#include <filesystem>

using platform::SameNameIgnoringCase;

MemIniFile::MemIniFile(std::string path) : IniFile(std::move(path))
{
    std::string bytes;
    std::error_code ignored;
    if (std::filesystem::exists(Path(), ignored)) {
        std::string error;
        if (!ReadWholeFile(Path(), bytes, error))
            throw IniFileError(ReadFailureMessage(Path(), error));
        m_bytesRead = bytes;
    }
    if (const std::string refusal = NotTextRefusal(Path(), bytes); !refusal.empty())
        throw IniFileError(refusal);
    m_byteOrderMark = TakeByteOrderMark(bytes);
    m_lineBreak = platform::LineBreakOf(bytes);
    if (!parse(bytes))
        throw IniFileError("Die Datei \"" + Path()
                           + "\" enthält Zeilen, aber keinen Abschnitt \"[...]\", und damit keine "
                             "Einstellung, die gelesen werden kann; sie wird nicht überschrieben.");
}

bool MemIniFile::parse(const std::string &bytes)
{
    Section *current = nullptr;
    bool settingsBeforeAnySection = false;
    for (const auto &raw : platform::SplitFileLines(bytes)) {
        IniLine line = IniLine::Parse(raw.text);
        if (line.kind == IniLine::Kind::Header) {
            m_sections.push_back({std::move(line.name), {}});
            current = &m_sections.back();
        } else if (line.HoldsSetting() && !current) {
            settingsBeforeAnySection = true;
        } else if (line.kind == IniLine::Kind::Entry) {
            current->entries.push_back({std::move(line.name), std::move(line.value), true});
        } else if (line.kind == IniLine::Kind::Other) {
            current->entries.push_back({std::move(line.name), "", false});
        }
    }
    return !settingsBeforeAnySection || !m_sections.empty();
}

MemIniFile::Section *MemIniFile::findSection(const std::string &name)
{
    for (auto &section : m_sections) {
        if (SameNameIgnoringCase(section.name, name))
            return &section;
    }
    return nullptr;
}

const MemIniFile::Section *MemIniFile::findSection(const std::string &name) const
{
    return const_cast<MemIniFile *>(this)->findSection(name);
}

const MemIniFile::Entry *MemIniFile::findEntry(const Section &section, const std::string &key)
{
    for (const auto &entry : section.entries) {
        if (entry.hasSeparator && SameNameIgnoringCase(entry.key, key))
            return &entry;
    }
    return nullptr;
}

std::string MemIniFile::ReadString(const std::string &section, const std::string &key,
                                   const std::string &defaultValue) const
{
    const Section *found = findSection(section);
    if (!found)
        return defaultValue;
    const Entry *entry = findEntry(*found, key);
    return entry ? entry->value : defaultValue;
}

void MemIniFile::WriteString(const std::string &section, const std::string &key,
                             const std::string &value)
{
    Section *found = findSection(section);
    if (!found) {
        m_sections.push_back({section, {}});
        found = &m_sections.back();
    }
    if (auto *entry = const_cast<Entry *>(findEntry(*found, key)))
        entry->value = value;
    else
        found->entries.push_back({key, value, true});
}

bool MemIniFile::SectionExists(const std::string &section) const
{
    return findSection(section) != nullptr;
}

std::vector<std::string> MemIniFile::SectionEntries(const std::string &section) const
{
    std::vector<std::string> entries;
    if (const Section *found = findSection(section)) {
        for (const auto &entry : found->entries)
            entries.push_back(entry.hasSeparator ? entry.key + "=" + entry.value : entry.key);
    }
    return entries;
}

void MemIniFile::EraseSection(const std::string &section)
{
    // Every section of that name goes, so that no older duplicate resurfaces afterwards.
    std::erase_if(m_sections, [&](const Section &candidate) {
        return SameNameIgnoringCase(candidate.name, section);
    });
}

void MemIniFile::DeleteKey(const std::string &section, const std::string &key)
{
    Section *found = findSection(section);
    if (!found)
        return;
    const auto entry
        = std::find_if(found->entries.begin(), found->entries.end(), [&](const Entry &e) {
              return e.hasSeparator && SameNameIgnoringCase(e.key, key);
          });
    if (entry != found->entries.end())
        found->entries.erase(entry);
}

std::string MemIniFile::Text() const
{
    std::string bytes = m_byteOrderMark;
    for (const auto &section : m_sections) {
        bytes += "[" + section.name + "]" + m_lineBreak;
        for (const auto &entry : section.entries)
            bytes += (entry.hasSeparator ? entry.key + "=" + entry.value : entry.key) + m_lineBreak;
        bytes += m_lineBreak;
    }
    return bytes;
}

void MemIniFile::UpdateFile()
{
    const std::string bytes = Text();
    if (m_bytesRead && bytes == *m_bytesRead)
        return;
    std::string error;
    if (!platform::ReplaceFileContents(Path(), bytes, error))
        throw IniFileError(WriteFailureMessage(Path(), error));
    m_bytesRead = bytes;
}
