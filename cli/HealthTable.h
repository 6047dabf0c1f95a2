#pragma once

#include "cli/TextTable.h"
#include "operations/DatabaseHealth.h"

#include <string>
#include <vector>

// The health figures as text for `wartung zustand`: the column names, one row of cells per
// database (empty cells where the figures could not be read), and the whole table, aligned or
// tab-separated.
const TextRow &HealthColumnNames();
TextRow HealthCells(const DatabaseHealth &health);
std::string FormatHealthTable(const std::vector<DatabaseHealth> &databases, bool tabSeparated);
