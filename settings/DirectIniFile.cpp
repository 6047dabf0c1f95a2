#include "settings/DirectIniFile.h"

#include "platform/FileReplace.h"
#include "platform/TextRules.h"
#include "settings/IniLine.h"
#include "settings/IniText.h"

#include <filesystem>
#include <optional>

using platform::FileLine;
using platform::SameNameIgnoringCase;
using Kind = IniLine::Kind;

// The file's lines, each parsed once when the file is loaded, so that every operation is linear in
// the length of the file.
struct DirectIniFile::Content
{
    std::string original;
    std::string byteOrderMark;
    std::vector<FileLine> lines;
    std::vector<IniLine> parsed;
    std::string lineBreak;

    explicit Content(const std::string &bytes) : original(bytes)
    {
        std::string text = bytes;
        byteOrderMark = TakeByteOrderMark(text);
        lines = platform::SplitFileLines(text);
        lineBreak = platform::LineBreakOf(text);
        parsed.reserve(lines.size());
        for (const FileLine &line : lines)
            parsed.push_back(IniLine::Parse(line.text));
    }

    bool isHeaderOf(size_t index, const std::string &section) const
    {
        return parsed[index].kind == Kind::Header
               && SameNameIgnoringCase(parsed[index].name, section);
    }

    // Index of the header of the first section of that name.
    std::optional<size_t> findSection(const std::string &section) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (isHeaderOf(i, section))
                return i;
        }
        return std::nullopt;
    }

    // One past the last line of the section whose header stands at `header`.
    size_t sectionEnd(size_t header) const
    {
        size_t i = header + 1;
        while (i < lines.size() && parsed[i].kind != Kind::Header)
            ++i;
        return i;
    }

    // One past the section's last setting: the comments and blank lines after it lead to what
    // follows and belong to the next section.
    size_t settingsEnd(size_t header) const
    {
        size_t after = header + 1;
        for (size_t i = header + 1, end = sectionEnd(header); i < end; ++i) {
            if (parsed[i].HoldsSetting())
                after = i + 1;
        }
        return after;
    }

    std::optional<size_t> findEntry(size_t header, const std::string &key) const
    {
        for (size_t i = header + 1, end = sectionEnd(header); i < end; ++i) {
            if (parsed[i].kind == Kind::Entry && SameNameIgnoringCase(parsed[i].name, key))
                return i;
        }
        return std::nullopt;
    }

    void setLine(size_t index, const std::string &text)
    {
        lines[index].text = text;
        parsed[index] = IniLine::Parse(text);
    }

    void insertLine(size_t at, const std::string &text)
    {
        if (at > 0 && lines[at - 1].lineBreak.empty())
            lines[at - 1].lineBreak = lineBreak;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), FileLine {text, lineBreak});
        parsed.insert(parsed.begin() + static_cast<std::ptrdiff_t>(at), IniLine::Parse(text));
    }

    void appendSection(const std::string &section,
                       const std::vector<std::pair<std::string, std::string>> &entries)
    {
        if (!lines.empty() && parsed.back().kind != Kind::Blank)
            insertLine(lines.size(), "");
        insertLine(lines.size(), "[" + section + "]");
        for (const auto &[key, value] : entries)
            insertLine(lines.size(), key + "=" + value);
    }

    // Rebuilds the file in one pass. Without `entries` (erasing) every section of that name loses
    // its header, its settings and the comments among them. With `entries` (replacing) the first
    // section keeps its header and gets them at the place of its first setting, later ones lose
    // header and settings, and every comment and blank line stays. The comments and blank lines
    // after a section's last setting always stay: they lead to the next section. Returns whether a
    // section of that name was found.
    bool rewriteSections(const std::string &section,
                         const std::vector<std::pair<std::string, std::string>> *entries)
    {
        std::vector<FileLine> kept;
        std::vector<IniLine> keptParsed;
        kept.reserve(lines.size());
        keptParsed.reserve(lines.size());
        const auto keep = [&](size_t i) {
            kept.push_back(std::move(lines[i]));
            keptParsed.push_back(std::move(parsed[i]));
        };
        const auto keepNew = [&](const std::string &text) {
            if (!kept.empty() && kept.back().lineBreak.empty())
                kept.back().lineBreak = lineBreak;
            kept.push_back({text, lineBreak});
            keptParsed.push_back(IniLine::Parse(text));
        };
        bool found = false;
        for (size_t i = 0; i < lines.size();) {
            if (!isHeaderOf(i, section)) {
                keep(i++);
                continue;
            }
            const bool first = !found;
            found = true;
            const size_t header = i;
            const size_t end = settingsEnd(header);
            const bool replacing = first && entries;
            // Replacing keeps every comment and blank line; erasing those after the last setting.
            const bool keepComments = entries != nullptr;
            bool placed = false;
            const auto placeEntries = [&] {
                if (replacing && !placed) {
                    for (const auto &[key, value] : *entries)
                        keepNew(key + "=" + value);
                    placed = true;
                }
            };
            if (replacing)
                keep(header);
            for (i = header + 1; i < end; ++i) {
                if (parsed[i].HoldsSetting())
                    placeEntries();
                else if (keepComments)
                    keep(i);
            }
            placeEntries();
        }
        lines = std::move(kept);
        parsed = std::move(keptParsed);
        return found;
    }

    std::string bytes() const { return byteOrderMark + platform::JoinFileLines(lines); }
};

DirectIniFile::DirectIniFile(std::string path) : IniFile(std::move(path)) { }

DirectIniFile::Content DirectIniFile::loadForReading() const
{
    std::string bytes;
    std::string ignored;
    if (!ReadWholeFile(Path(), bytes, ignored) || !NotTextRefusal(Path(), bytes).empty())
        bytes.clear();
    return Content(bytes);
}

DirectIniFile::Content DirectIniFile::loadForChange() const
{
    std::string bytes;
    std::error_code missing;
    if (std::filesystem::exists(Path(), missing)) {
        std::string error;
        if (!ReadWholeFile(Path(), bytes, error))
            throw IniFileError(ReadFailureMessage(Path(), error));
    }
    if (const std::string refusal = NotTextRefusal(Path(), bytes); !refusal.empty())
        throw IniFileError(refusal);
    return Content(bytes);
}

void DirectIniFile::store(const Content &content) const
{
    const std::string bytes = content.bytes();
    if (bytes == content.original)
        return;
    std::string error;
    if (!platform::ReplaceFileContents(Path(), bytes, error))
        throw IniFileError(WriteFailureMessage(Path(), error));
}

std::string DirectIniFile::ReadString(const std::string &section, const std::string &key,
                                      const std::string &defaultValue) const
{
    const Content content = loadForReading();
    const auto header = content.findSection(section);
    if (!header)
        return defaultValue;
    const auto entry = content.findEntry(*header, key);
    return entry ? content.parsed[*entry].value : defaultValue;
}

bool DirectIniFile::SectionExists(const std::string &section) const
{
    return loadForReading().findSection(section).has_value();
}

std::vector<std::string> DirectIniFile::SectionEntries(const std::string &section) const
{
    const Content content = loadForReading();
    std::vector<std::string> entries;
    const auto header = content.findSection(section);
    if (!header)
        return entries;
    for (size_t i = *header + 1, end = content.sectionEnd(*header); i < end; ++i) {
        const IniLine &line = content.parsed[i];
        if (line.kind == Kind::Entry)
            entries.push_back(line.name + "=" + line.value);
        else if (line.kind == Kind::Other)
            entries.push_back(line.name);
    }
    return entries;
}

void DirectIniFile::WriteString(const std::string &section, const std::string &key,
                                const std::string &value)
{
    Content content = loadForChange();
    if (const auto header = content.findSection(section)) {
        if (const auto entry = content.findEntry(*header, key)) {
            // The key keeps the spelling the file gives it.
            content.setLine(*entry, content.parsed[*entry].name + "=" + value);
        } else {
            content.insertLine(content.settingsEnd(*header), key + "=" + value);
        }
    } else {
        content.appendSection(section, {{key, value}});
    }
    store(content);
}

void DirectIniFile::EraseSection(const std::string &section)
{
    Content content = loadForChange();
    content.rewriteSections(section, nullptr);
    store(content);
}

void DirectIniFile::ReplaceSection(const std::string &section,
                                   const std::vector<std::pair<std::string, std::string>> &entries)
{
    Content content = loadForChange();
    if (!content.rewriteSections(section, &entries) && !entries.empty())
        content.appendSection(section, entries);
    store(content);
}

void DirectIniFile::DeleteKey(const std::string &section, const std::string &key)
{
    Content content = loadForChange();
    const auto header = content.findSection(section);
    if (!header)
        return;
    if (const auto entry = content.findEntry(*header, key)) {
        content.lines.erase(content.lines.begin() + static_cast<std::ptrdiff_t>(*entry));
        content.parsed.erase(content.parsed.begin() + static_cast<std::ptrdiff_t>(*entry));
        store(content);
    }
}
