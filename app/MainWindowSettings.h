#pragma once

#include <string>
#include <vector>

// What the main window alone reads from and writes to the settings store; the store must be open.

// The remembered database names of section Datenbanken, in the section's order, trimmed; blank ones
// are left out.
std::vector<std::string> ReadDatabaseNames();
// Replaces section Datenbanken with the names, trimmed and without blank ones, keyed 0, 1, 2, ...
// in the given order, in one change of the file: a failure leaves the old section whole.
void WriteDatabaseNames(const std::vector<std::string> &names);

// The values of section Buttons, in the section's order.
std::vector<std::string> ReadToolbarValues();
