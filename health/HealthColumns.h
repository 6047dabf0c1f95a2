#pragma once

#include "health/DatabaseHealth.h"

#include <cstdint>
#include <string>
#include <vector>

// The columns of the health figures, one table for every place that shows or keeps them: the table
// of `wartung zustand` (aligned or tab-separated), the history file (after its time stamp) and the
// health window. A column has its name (the table's caption and the history's, ASCII without
// blanks), the window's caption, and the way a database's value is written.
enum class HealthColumn {
    eDatabase,
    eLevel,
    ePageSize,
    eOds,
    eSize,
    eNext,
    eOit,
    eOat,
    eOst,
    eGap,
    eSweep,
    eForcedWrites,
    eShutdown,
    eAttachments,
    eOwner,
    eReasons,
};

struct HealthColumnInfo
{
    HealthColumn column;
    const char *name; // "Naechste"
    const char *caption; // "Nächste"
    // The figure of a column that holds a number (written right-aligned, sorted as a number),
    // written as a whole number; null for the columns of text.
    std::uint64_t (*number)(const DatabaseFigures &figures);
    // The value of a column of text as written; null for the columns of numbers.
    std::string (*text)(const DatabaseHealth &health);
};

// The value of a column as written: the number or the text; empty in the columns of the figures
// where they could not be read.
std::string HealthColumnText(const HealthColumnInfo &column, const DatabaseHealth &health);

// The columns in the order of the table and of the history.
const std::vector<HealthColumnInfo> &HealthColumns();
const HealthColumnInfo &HealthColumnOf(HealthColumn column);

// The column names in the table's order.
std::vector<std::string> HealthColumnNames();
// The position of a named column in the table's order; -1 for a name that is none.
int HealthColumnIndex(const std::string &name);
// One cell per column in the table's order, each on one line (tabs and line breaks become blanks).
std::vector<std::string> HealthCells(const DatabaseHealth &health);
