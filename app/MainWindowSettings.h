#pragma once

#include "settings/SettingsKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the main window alone reads from and writes to the settings store; the store must be open.

// The remembered database names of section Datenbanken, in the section's order, trimmed; blank ones
// are left out.
std::vector<std::string> ReadDatabaseNames();
// Replaces section Datenbanken with the names, trimmed and without blank ones, keyed 0, 1, 2, ...
// in the given order, in one change of the file: a failure leaves the old section whole.
void WriteDatabaseNames(const std::vector<std::string> &names);

// What the window shows at its next start, from section Hauptfenster and section Datenbankliste of
// the program INI file: whether it is in list mode, and the list's lines.
struct RememberedSelection
{
    bool listMode = false;
    std::vector<std::string> listLines;
};
RememberedSelection ReadRememberedSelection();
void WriteRememberedSelection(const RememberedSelection &selection);

// The folder the backup (kLastBackupFolderKey) or restore dialog (kLastRestoreFolderKey) was last
// confirmed with, in section Hauptfenster of the program INI file; empty when none.
std::string ReadLastFolder(const SettingKey &key);
void WriteLastFolder(const SettingKey &key, const std::string &folder);

// The duration in milliseconds of the last successful single run of an action (its name,
// "acDoBackup") on a database, in section Laufzeiten of the program INI file under the key
// "<action> <database>"; none when there is none. A database whose name cannot stand in a key
// (it holds "=") has none and keeps none.
std::optional<std::int64_t> ReadLastDuration(const std::string &action,
                                             const std::string &database);
void WriteLastDuration(const std::string &action, const std::string &database,
                       std::int64_t milliseconds);

// The values of section Buttons, in the section's order.
std::vector<std::string> ReadToolbarValues();
