#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace logview {

enum class EntryType { eWNet, eINet, eDatabase, eOther };

// The text shown in the "Typ" column.
std::string_view EntryTypeText(EntryType type);

// One row of the summary: the values of the first entry that produced the key, and how many entries
// share that key.
struct SummaryRow
{
    EntryType type = EntryType::eOther;
    std::string error;    // "Fehler": the entry's text, masked when grouping, ends in one blank
    std::string database; // "Datenbank": normally begins with a blank, empty when ignored
    std::string date;     // "Datum", e.g. "Jan 02 2007", empty when ignored
    std::string key;      // the grouping key, never shown
    std::uint64_t count = 0; // "Anzahl"

    bool operator==(const SummaryRow &) const = default;
};

} // namespace logview
