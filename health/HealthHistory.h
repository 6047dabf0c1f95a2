#pragma once

#include "health/DatabaseHealth.h"
#include "settings/SettingsKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The history that `wartung zustand --verlauf` keeps: one line per database and look, the time
// stamp (UTC, "2026-12-16T20:05:00Z") and then the cells of the columns of the --tsv table
// (health/HealthColumns.h).

// One history line per database: the time stamp, a tab, then the cells of `wartung zustand --tsv`.
std::string HealthHistoryLines(const std::vector<DatabaseHealth> &databases,
                               const std::string &timeStamp);

// One line of the history read back: its time stamp and its cells by the columns' names.
struct HistoryLine
{
    std::string timeStamp;
    std::vector<std::string> cells; // in the order of HealthColumns()

    // The cell of a named column (HealthColumnInfo::name); empty for a name that is none and for a
    // cell the line lacks.
    const std::string &Cell(const std::string &columnName) const;
};

// A history line as HealthHistoryLines writes it; none for a line without a cell after its time
// stamp.
std::optional<HistoryLine> ReadHistoryLine(const std::string &line);

struct HistoryPoint
{
    std::int64_t time = 0; // Unix time
    std::uint64_t nextTransaction = 0;
    std::uint64_t oldestActive = 0;
    std::uint64_t gap = 0;
};

// The points of one database from `since` on, in the order of the lines; lines of other
// databases, of looks that could not read it, and lines that are not understood are passed over.
std::vector<HistoryPoint> HistoryOf(const std::string &text, const std::string &database,
                                    std::int64_t since);

// Unix time of "2026-12-16T20:05:00Z"; -1 for anything else.
std::int64_t ParseUtcTimeStamp(const std::string &text);
// The Unix time in UTC as ISO 8601, the history's first column: "2026-12-16T20:05:00Z".
std::string UtcTimeStampOf(std::int64_t seconds);

// The history file of the health window: section Zustand, key Verlauf of the program INI file,
// written with its default, the file of the hourly timer. The settings store must be open.
std::string ReadHealthHistoryFile();
inline constexpr const char *kDefaultHealthHistory = kHealthHistoryKey.defaultText.data();
