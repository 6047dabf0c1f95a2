#include "settings/DirectIniFile.h"

#include "platform/FileReplace.h"
#include "platform/TextRules.h"
#include "settings/IniText.h"

#include <filesystem>
#include <optional>

using platform::EqualsIgnoringCase;
using platform::FileLine;

namespace {

enum class LineKind { Blank, Comment, Header, Entry, Other };

struct ParsedLine
{
    LineKind kind = LineKind::Blank;
    std::string name; // section name of a header, key of an entry
    std::string value;
};

ParsedLine parseLine(const std::string &text)
{
    const std::string line = platform::Trimmed(text);
    if (line.empty())
        return {LineKind::Blank, {}, {}};
    if (line.front() == ';')
        return {LineKind::Comment, {}, {}};
    if (line.front() == '[' && line.back() == ']')
        return {LineKind::Header, platform::Trimmed(line.substr(1, line.size() - 2)), {}};
    const size_t separator = line.find('=');
    if (separator == std::string::npos)
        return {LineKind::Other, line, {}};
    return {LineKind::Entry, platform::Trimmed(line.substr(0, separator)),
            platform::Trimmed(line.substr(separator + 1))};
}

} // namespace

struct DirectIniFile::Content
{
    std::string original;
    std::string byteOrderMark;
    std::vector<FileLine> lines;
    std::string lineBreak;

    explicit Content(const std::string &bytes) : original(bytes)
    {
        std::string text = bytes;
        byteOrderMark = TakeByteOrderMark(text);
        lines = platform::SplitFileLines(text);
        lineBreak = platform::LineBreakOf(text);
    }

    ParsedLine parsed(size_t index) const { return parseLine(lines[index].text); }

    // Index of the header of the first section of that name.
    std::optional<size_t> findSection(const std::string &section, size_t from = 0) const
    {
        for (size_t i = from; i < lines.size(); ++i) {
            const ParsedLine line = parsed(i);
            if (line.kind == LineKind::Header && EqualsIgnoringCase(line.name, section))
                return i;
        }
        return std::nullopt;
    }

    // One past the last line of the section whose header stands at `header`.
    size_t sectionEnd(size_t header) const
    {
        size_t i = header + 1;
        while (i < lines.size() && parsed(i).kind != LineKind::Header)
            ++i;
        return i;
    }

    std::optional<size_t> findEntry(size_t header, const std::string &key) const
    {
        for (size_t i = header + 1; i < sectionEnd(header); ++i) {
            const ParsedLine line = parsed(i);
            if (line.kind == LineKind::Entry && EqualsIgnoringCase(line.name, key))
                return i;
        }
        return std::nullopt;
    }

    void insertLine(size_t at, const std::string &text)
    {
        if (at > 0 && lines[at - 1].lineBreak.empty())
            lines[at - 1].lineBreak = lineBreak;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), FileLine {text, lineBreak});
    }

    // Removes every section of that name, its comments included; blank lines that separate it from
    // the next section stay.
    void eraseSections(const std::string &section)
    {
        while (const auto header = findSection(section)) {
            size_t end = sectionEnd(*header);
            while (end > *header + 1 && parsed(end - 1).kind == LineKind::Blank)
                --end;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*header),
                        lines.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }

    std::string bytes() const { return byteOrderMark + platform::JoinFileLines(lines); }
};

DirectIniFile::DirectIniFile(std::string path) : IniFile(std::move(path)) { }

DirectIniFile::Content DirectIniFile::loadForReading() const
{
    std::string bytes;
    std::string ignored;
    ReadWholeFile(Path(), bytes, ignored);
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
    return entry ? content.parsed(*entry).value : defaultValue;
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
    for (size_t i = *header + 1; i < content.sectionEnd(*header); ++i) {
        const ParsedLine line = content.parsed(i);
        if (line.kind == LineKind::Entry)
            entries.push_back(line.name + "=" + line.value);
        else if (line.kind == LineKind::Other)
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
            content.lines[*entry].text = content.parsed(*entry).name + "=" + value;
        } else {
            size_t after = *header + 1;
            for (size_t i = *header + 1; i < content.sectionEnd(*header); ++i) {
                const LineKind kind = content.parsed(i).kind;
                if (kind == LineKind::Entry || kind == LineKind::Other)
                    after = i + 1;
            }
            content.insertLine(after, key + "=" + value);
        }
    } else {
        if (!content.lines.empty() && !platform::Trimmed(content.lines.back().text).empty())
            content.insertLine(content.lines.size(), "");
        content.insertLine(content.lines.size(), "[" + section + "]");
        content.insertLine(content.lines.size(), key + "=" + value);
    }
    store(content);
}

void DirectIniFile::EraseSection(const std::string &section)
{
    Content content = loadForChange();
    content.eraseSections(section);
    store(content);
}

void DirectIniFile::ReplaceSection(const std::string &section,
                                   const std::vector<std::pair<std::string, std::string>> &entries)
{
    Content content = loadForChange();
    content.eraseSections(section);
    if (!entries.empty()) {
        if (!content.lines.empty() && !platform::Trimmed(content.lines.back().text).empty())
            content.insertLine(content.lines.size(), "");
        content.insertLine(content.lines.size(), "[" + section + "]");
        for (const auto &[key, value] : entries)
            content.insertLine(content.lines.size(), key + "=" + value);
    }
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
        store(content);
    }
}
