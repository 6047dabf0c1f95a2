#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A file that cannot be read or written back. The message is German and names the file and the
// reason; it reaches the caller of the operation that needed the file.
class IniFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The primitive operations of an INI file object that the typed value access builds on. Section and
// key names are matched without regard to ASCII letter case, and a name in code page 1252 matches
// the same name in UTF-8 (platform::SameNameIgnoringCase); a key found keeps the spelling the file
// gives it, a new one is written as given. Texts are bytes, never re-encoded.
class IniFile
{
public:
    virtual ~IniFile() = default;

    // The stored value, or `defaultValue` when the section or the key is missing (a key present
    // with an empty value yields the empty text).
    virtual std::string ReadString(const std::string &section, const std::string &key,
                                   const std::string &defaultValue) const = 0;
    // Creates the section and the key when they are missing.
    virtual void WriteString(const std::string &section, const std::string &key,
                             const std::string &value)
        = 0;
    virtual bool SectionExists(const std::string &section) const = 0;
    // The section's entries in file order, each as key "=" value.
    virtual std::vector<std::string> SectionEntries(const std::string &section) const = 0;
    // Removes the section with all its keys.
    virtual void EraseSection(const std::string &section) = 0;
    virtual void DeleteKey(const std::string &section, const std::string &key) = 0;
    // Writes the section anew with these entries (key, value). Held in memory, the section is
    // removed and written again at the end of the file; a file acted on directly keeps its place
    // and its comments and does it in one write, so a failure leaves the old section whole.
    virtual void ReplaceSection(const std::string &section,
                                const std::vector<std::pair<std::string, std::string>> &entries)
    {
        EraseSection(section);
        for (const auto &[key, value] : entries)
            WriteString(section, key, value);
    }
    // Makes every change held back reach the file.
    virtual void UpdateFile() = 0;

    const std::string &Path() const { return m_path; }

protected:
    explicit IniFile(std::string path) : m_path(std::move(path)) { }

private:
    std::string m_path;
};
