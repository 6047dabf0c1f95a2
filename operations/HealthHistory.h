#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The history that `wartung zustand --verlauf` keeps: one line per database and look, the time
// stamp (UTC, "2026-12-16T20:05:00Z") and then the columns of the --tsv table.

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

// The history file of the health window: section Zustand, key Verlauf of the program INI file,
// written with its default, the file of the hourly timer. The settings store must be open.
std::string ReadHealthHistoryFile();
inline constexpr const char *kDefaultHealthHistory = "/var/lib/wartungskonsole/zustand.tsv";
