#pragma once

#include "settings/IniFile.h"

#include <optional>
#include <string>
#include <vector>

// An INI file held in memory: read whole when the object is made, written back whole by UpdateFile.
// This is how the shared settings file is kept.
//
// Reading splits the file at CR, LF and CR LF, trims each line of blanks and control characters,
// skips empty lines and lines beginning with ";", opens a section at a line "[" name "]" (name
// trimmed), ignores lines before the first section, splits an entry at its first "=" (key and value
// trimmed) and keeps a line without "=" unchanged. Writing back emits each section in order: its
// header, its entries as key "=" value, one empty line. Comments, blank lines and blanks around "="
// are therefore not kept. New keys go to the end of their section, new sections to the end of the
// file; a changed key keeps its place. The file keeps the line break it used, and a leading UTF-8
// byte-order mark.
class MemIniFile : public IniFile
{
public:
    // Reads the file; a missing file gives an empty object. Throws IniFileError when the file
    // exists but cannot be read, is no 8-bit text (a file saved in UTF-16), or holds settings but
    // no section, so that such a file is never written back over.
    explicit MemIniFile(std::string path);

    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) const override;
    void WriteString(const std::string &section, const std::string &key,
                     const std::string &value) override;
    bool SectionExists(const std::string &section) const override;
    std::vector<std::string> SectionEntries(const std::string &section) const override;
    void EraseSection(const std::string &section) override;
    void DeleteKey(const std::string &section, const std::string &key) override;
    // Replaces the file atomically with Text(); throws IniFileError when it cannot, leaving the old
    // file as it was. A file whose bytes as read equal Text() is not touched, so settings that did
    // not change are never rewritten (a read-only settings folder stays usable).
    void UpdateFile() override;

    // The bytes that UpdateFile writes.
    std::string Text() const;

private:
    struct Entry
    {
        std::string key; // the whole line when it holds no "="
        std::string value;
        bool hasSeparator = true;
    };
    struct Section
    {
        std::string name;
        std::vector<Entry> entries;
    };

    // False when the bytes hold settings but no section at all, so that nothing could be read and
    // a write-back would lose them all.
    bool parse(const std::string &bytes);
    Section *findSection(const std::string &name);
    const Section *findSection(const std::string &name) const;
    static const Entry *findEntry(const Section &section, const std::string &key);

    std::vector<Section> m_sections;
    std::string m_lineBreak;
    std::string m_byteOrderMark;
    std::optional<std::string> m_bytesRead; // the file as read; nothing when there was none
};
