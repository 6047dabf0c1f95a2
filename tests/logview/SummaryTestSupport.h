#pragma once

#include "logview/SummaryRow.h"

#include <ostream>
#include <string>

namespace logview {

// Readable rows in failure messages.
inline void PrintTo(const SummaryRow &row, std::ostream *out)
{
    *out << "{" << EntryTypeText(row.type) << " | \"" << row.error << "\" | \"" << row.database
         << "\" | \"" << row.date << "\" | " << row.count << " | key \"" << row.key << "\"}";
}

} // namespace logview
