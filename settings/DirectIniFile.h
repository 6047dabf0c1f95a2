#pragma once

#include "settings/IniFile.h"

#include <string>
#include <vector>

// An INI file acted on directly: every read sees the file's present content, and every write, erase
// or delete changes only the lines concerned and replaces the file at once (atomically), leaving
// all other lines, comments and blank lines byte for byte as they were (a leading UTF-8 byte-order
// mark included). This is how the program INI file is kept.
//
// A line "[" name "]" (after trimming) opens a section; a line with "=" is an entry whose key and
// value are trimmed; lines beginning with ";" are comments. The first section and the first key of
// a name count. A new key goes after the last entry of its section, a new section to the end of the
// file.
class DirectIniFile : public IniFile
{
public:
    explicit DirectIniFile(std::string path);

    // Reads return the default when the file is missing or cannot be read.
    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) const override;
    bool SectionExists(const std::string &section) const override;
    std::vector<std::string> SectionEntries(const std::string &section) const override;
    // Changes throw IniFileError when the file cannot be read or written; the file is then
    // unchanged. A missing file is created by the first write.
    void WriteString(const std::string &section, const std::string &key,
                     const std::string &value) override;
    // Removes every section of that name, its comments included; blank lines that separate it from
    // the next section stay.
    void EraseSection(const std::string &section) override;
    void DeleteKey(const std::string &section, const std::string &key) override;
    void ReplaceSection(const std::string &section,
                        const std::vector<std::pair<std::string, std::string>> &entries) override;
    // Nothing is held back: every change has reached the file already.
    void UpdateFile() override { }

private:
    struct Content;
    Content loadForReading() const;
    Content loadForChange() const;
    void store(const Content &content) const;
};
