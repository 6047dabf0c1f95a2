#pragma once

#include "logview/LogSummary.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace logview {

// A summary row as plain values, to compare whole summaries in one assertion.
struct RowValues
{
    EntryType type = EntryType::eOther;
    std::string error;
    std::string database;
    std::string date;
    std::string key;
    std::uint64_t count = 0;

    bool operator==(const RowValues &) const = default;
};

inline std::vector<RowValues> Values(const LogSummary &summary)
{
    std::vector<RowValues> rows;
    for (std::size_t i = 0; i < summary.size(); ++i) {
        const SummaryRow &row = summary[i];
        rows.push_back({row.Type(), std::string(row.Error()), std::string(row.Database()),
                        std::string(row.Date()), std::string(row.Key()), row.Count()});
    }
    return rows;
}

inline void PrintTo(const RowValues &row, std::ostream *out)
{
    *out << "{" << EntryTypeText(row.type) << " | \"" << row.error << "\" | \"" << row.database
         << "\" | \"" << row.date << "\" | " << row.count << " | key \"" << row.key << "\"}";
}

} // namespace logview
