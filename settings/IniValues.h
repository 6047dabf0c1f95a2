#pragma once

#include "settings/IniFile.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Typed access to INI values, forgiving by design: without a file object reads return their default
// and writes are skipped; a key that is read but missing is created with its default; a Boolean
// that cannot be understood is reset to its default and reported once through the error callback.
// The functions keep no state. Failures of the file object itself (a file that cannot be written)
// reach the caller as IniFileError.

// Receives the message to show; may be empty.
using IniErrorCallback = std::function<void(const std::string &message)>;

// The conversion error of ParseIniBool; ReadIniBool catches it.
class IniConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Default of the internal read that tells a missing key from a present one.
inline constexpr const char *MissingKeyMarker = "#empty#";

std::string ReadIniString(IniFile *file, const IniErrorCallback &callback,
                          const std::string &section, const std::string &key,
                          const std::string &defaultValue);
void WriteIniString(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                    const std::string &key, const std::string &value);
bool ReadIniBool(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                 const std::string &key, bool defaultValue);
// Clears `list` and fills it with the section's entries (key "=" value) in file order; a missing
// section is created empty.
void ReadIniSection(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                    std::vector<std::string> &list);
bool IniSectionExists(IniFile *file, const IniErrorCallback &callback, const std::string &section);
void EraseIniSection(IniFile *file, const IniErrorCallback &callback, const std::string &section);
// Writes the section anew with these entries (key, value), in one change of the file where it can.
void ReplaceIniSection(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                       const std::vector<std::pair<std::string, std::string>> &entries);
void DeleteIniKey(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                  const std::string &key);
// Writes the value and tells the user through the callback that the entry was reset.
void ResetIniEntry(IniFile *file, const IniErrorCallback &callback, const std::string &section,
                   const std::string &key, const std::string &value);

// "True", "-1" and "1" are true, "False" and "0" false, ignoring letter case and surrounding
// blanks; anything else throws IniConversionError("Ungütiger BooleanWert").
bool ParseIniBool(const std::string &text);
std::string IniBoolText(bool value);

// The value of a section entry "key=value" as a section read gives it: the text after the first
// "="; an entry without "=" whole.
std::string EntryValue(const std::string &entry);
std::vector<std::string> EntryValues(const std::vector<std::string> &entries);
