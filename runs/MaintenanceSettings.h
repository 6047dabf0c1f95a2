#pragma once

#include "runs/MaintenanceContext.h"

#include <functional>
#include <string>

// The folders, files and credentials of the runs, as the settings store holds them; the store must
// be open.

// Finds the server's gbak when no tools folder is configured; gives its full path or nothing.
using GbakSearch = std::function<std::string()>;

// Reads section interbase in the order OutputText, TempPath, BackupPath, Path, isVersion7, Logfile,
// AdminUser, AdminPassword (a missing key is added with its default) and applies the fallbacks for
// empty values: the output file and the temporary files in the user's private temporary folder
// (made ready when a tool or an operation first needs it), the folder of the gbak that `findGbak`
// finds, and the server's log file next to the tools.
// The record of complete service backups (MaintenanceState::serviceBackupRecordFile) is named
// kServiceBackupRecordName in the folder of the program INI file.
void ReadInterbaseSettings(MaintenanceState &state, const GbakSearch &findGbak);
inline constexpr const char *kServiceBackupRecordName = "dienstsicherungen.tsv";
