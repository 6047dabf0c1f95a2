#pragma once

#include "settings/IniFile.h"

#include <string>
#include <vector>

// An INI file acted on directly: every read sees the file's present content, and every write, erase
// or delete changes only the lines concerned and replaces the file at once (atomically), leaving
// all other lines, comments and blank lines byte for byte as they were (a leading UTF-8 byte-order
// mark included). This is how the program INI file is kept.
//
// Lines end at CR, LF or CR LF and are read by the rules of settings/IniLine.h. The first section
// and the first key of a name count. A new key goes after the last entry of its section, a new
// section to the end of the file. Comments and blank lines after a section's last entry lead to
// the next section: erasing or replacing a section keeps them. Every operation reads the whole
// file once and is linear in its length. A file that is no 8-bit text (a file saved in UTF-16)
// reads as empty and is never changed.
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
    // Removes every section of that name: its header, its entries and the comments among them; the
    // comments and blank lines after its last entry stay.
    void EraseSection(const std::string &section) override;
    void DeleteKey(const std::string &section, const std::string &key) override;
    // Writes the entries in place of the first section's old ones (where its first entry stood),
    // keeping its header and every comment and blank line in it; later sections of that name lose
    // their header and entries, not their comments. A missing section is appended (not when
    // `entries` is empty).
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
