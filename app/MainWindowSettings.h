#pragma once

#include "app/MaintenanceContext.h"

#include <functional>
#include <string>
#include <vector>

// What the main window reads from and writes to the settings store; the store must be open.

// Finds the server's gbak when no tools folder is configured; gives its full path or nothing.
using GbakSearch = std::function<std::string()>;

// Reads section interbase in the order OutputText, TempPath, BackupPath, Path, isVersion7, Logfile,
// AdminUser, AdminPassword (a missing key is added with its default) and applies the fallbacks for
// empty values: the output file beside the program, the user's private temporary folder (made
// ready when an operation first needs it), the folder of the gbak that `findGbak` finds, and the
// server's log file next to the tools.
void ReadInterbaseSettings(MaintenanceState &state, const GbakSearch &findGbak);

// The remembered database names of section Datenbanken, in the section's order.
std::vector<std::string> ReadDatabaseNames();
// Replaces section Datenbanken with the names, keyed 0, 1, 2, ... in the given order, in one change
// of the file: a failure leaves the old section whole.
void WriteDatabaseNames(const std::vector<std::string> &names);

// The values of section Buttons, in the section's order.
std::vector<std::string> ReadToolbarValues();
