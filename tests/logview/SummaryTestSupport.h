/*
 * Gives the log tests a shared example log and a way to compare summaries. Values flattens a
 * LogSummary into RowValues, whose equality lets GoogleTest compare whole vectors, and PrintTo
 * makes a mismatch readable. Everything at namespace scope is inline or a type, so several test
 * files can include this header in one program.
 */
#pragma once

#include "logview/LogSummary.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The example log: four entries of host SRV1, two page errors, a network error, orphan back
// versions.
inline const std::string kExampleLog = "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n"
                                       "\tDatabase: C:\\DATA\\SHOP.GDB\n"
                                       "\tPage 4711 is damaged in table ORDERS\n"
                                       "\n"
                                       "SRV1 (Server)\tTue Jan 02 10:15:40 2007\n"
                                       "\tDatabase: C:\\DATA\\SHOP.GDB\n"
                                       "\tPage 815 is damaged in table ORDERS\n"
                                       "\n"
                                       "SRV1 (Client)\tWed Jan 03 08:00:01 2007\n"
                                       "\tINET/inet_error: connect failed\n"
                                       "\n"
                                       "SRV1 (Server)\tWed Jan 03 09:30:00 2007\n"
                                       "\tDatabase: C:\\DATA\\STOCK.GDB\n"
                                       "\tRelation 128: 5 orphan backversions (2 in use)\n";

// A summary row as plain values, to compare whole summaries in one assertion.
struct RowValues
{
    EntryType type = EntryType::eOther;
    std::string error;
    std::string database;
    std::string date;
    std::string key;
    std::uint64_t count = 0;

    // Compares all six members, so an expected row must also give the right key and count; a
    // member left out of it stands for its default, such as an empty string or 0.
    bool operator==(const RowValues &) const = default;
};

// Keeps the order of the summary, so a test can also check which row comes first. The texts are
// copied into strings of their own and stay valid after the summary is gone.
inline std::vector<RowValues> Values(const LogSummary &summary)
{
    std::vector<RowValues> rows;
    for (std::size_t i = 0; i < summary.Size(); ++i) {
        const SummaryRow &row = summary[i];
        rows.push_back({row.Type(), std::string(row.Error()), std::string(row.Database()),
                        std::string(row.Date()), std::string(row.Key()), row.Count()});
    }
    return rows;
}

// GoogleTest finds this function by its name and the argument's type, so it must stay in the
// namespace of RowValues.
inline void PrintTo(const RowValues &row, std::ostream *out)
{
    *out << "{" << EntryTypeText(row.type) << " | \"" << row.error << "\" | \"" << row.database
         << "\" | \"" << row.date << "\" | " << row.count << " | key \"" << row.key << "\"}";
}
