#pragma once

#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsMessages.h"

#include <string>
#include <vector>

// The settings store: the one module that knows where the settings live. It owns the shared
// settings file "Setting.Ini" (working folder first, then program folder; held in memory and
// written back whole) and the program INI file named after the executable (in the folder that key
// [INI-DATEI] Global names; changed in place). Users open the store, read or write, and close it
// again, best through a session (settings/SettingsSession.h) that closes it when it ends:
//
//     SettingsSession settings;
//     if (settings.IsOpen()) {
//         const std::string user = ReadSetting(kAdminUserKey);
//         settings.Close();
//     }
//
// While a file is not open its reads return their default and its writes are skipped. A missing key
// that is read is created with its default. A file that cannot be read or written back throws
// IniFileError (settings/IniFile.h) out of OpenSettings, CloseSettings or a program-file write; the
// file concerned is then left as it was.
//
// The functions here and those of settings/WindowPlacement.h act on the one store object of the
// process, which holds both files, the run flags and the window placement's layout lists.

// Start-up step: clears the run flags and fixes the program INI file name and the working folder
// from platform/ProgramPaths.h. Runs once before any window exists (and at the start of each
// suite).
void InitSettingsStore();
// A tool that was given its settings folder (which became its working folder) looks for
// Setting.Ini there only, never in its program folder: what a start of the program left beside the
// executable is not taken for the named folder's settings. Until the next InitSettingsStore.
void LookForSettingsInWorkingFolderOnly();
// Final step after the main window is gone: closes what is open, drops the window placement lists
// and registers the program's folder with the updater, once per run.
void FinishSettingsStore();

// Closes whatever is open, then opens both files anew; true when both are open. Shows a warning and
// returns false when a file is missing (silently while the program ends). The first successful open
// of a run also sets up the logging facility and, when asked to, the German formats.
bool OpenSettings();
// Writes both files back and releases them.
void CloseSettings();
// Full path of the shared settings file, or empty when there is none. Where no file has the exact
// name "Setting.Ini", a file whose name matches it ignoring letter case counts. A file that other
// users may change (platform/FileTrust.h) counts as missing; OpenSettings shows a warning naming it
// and the reason, for the program INI file too.
std::string FindSharedSettingsFile();

std::string ReadSharedString(const std::string &section, const std::string &key,
                             const std::string &defaultValue);
bool ReadSharedBool(const std::string &section, const std::string &key, bool defaultValue);
void WriteSharedString(const std::string &section, const std::string &key,
                       const std::string &value);
void ReadSharedSection(const std::string &section, std::vector<std::string> &list);
void EraseSharedSection(const std::string &section);
std::string ReadProgramString(const std::string &section, const std::string &key,
                              const std::string &defaultValue);
bool ReadProgramBool(const std::string &section, const std::string &key, bool defaultValue);
void WriteProgramString(const std::string &section, const std::string &key,
                        const std::string &value);
void ReadProgramSection(const std::string &section, std::vector<std::string> &list);
void EraseProgramSection(const std::string &section);
// Writes the section of the program INI file anew with these entries (key, value) in one change:
// should the file not be writable, the old section stays whole.
void ReplaceProgramSection(const std::string &section,
                           const std::vector<std::pair<std::string, std::string>> &entries);

// The rows of settings/SettingsKeys.h, each in its own file: a read returns, and writes, the row's
// default when the key is missing (SettingDefaultOf; a Boolean's as ReadSharedBool does).
std::string SettingDefaultOf(const SettingKey &key);
std::string ReadSetting(const SettingKey &key);
bool ReadSettingBool(const SettingKey &key);
void WriteSetting(const SettingKey &key, const std::string &value);
// The sections of key families, as the Shared and Program functions above do.
void ReadSettingSection(const SettingSection &section, std::vector<std::string> &list);
void EraseSettingSection(const SettingSection &section);
void ReplaceSettingSection(const SettingSection &section,
                           const std::vector<std::pair<std::string, std::string>> &entries);
// One key of a family; a missing one reads as, and is written, empty.
std::string ReadSettingEntry(const SettingSection &section, const std::string &key);
void WriteSettingEntry(const SettingSection &section, const std::string &key,
                       const std::string &value);

// The error callback of the value access: an error box with the message.
void ShowSettingsError(const std::string &message);

// Where the store's message boxes go; without one they are written to standard error. The object
// must live as long as it is set.
void SetSettingsMessages(SettingsMessages *messages);
SettingsMessages &CurrentSettingsMessages();
// Set by the main window while it is destroyed at program end: the warnings about missing settings
// files are then not shown.
void SetProgramEnding(bool ending);

// Full path of the program INI file while the store is open, else empty.
std::string OpenProgramIniFile();

// Whether the shared settings file is open now (window placement needs it).
bool IsSharedSettingsFileOpen();
