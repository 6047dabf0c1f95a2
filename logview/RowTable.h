#pragma once

#include "logview/SummaryRow.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace logview {

// The summary's rows in the order of their first entries, found by key through a hash table (open
// addressing, linear probing), so that a summary takes time linear in the size of the log however
// many distinct rows it has.
class RowTable
{
public:
    RowTable();

    static std::uint64_t Hash(std::string_view key);

    // The row with this key (hash from Hash(key)), or nullptr.
    SummaryRow *Find(std::string_view key, std::uint64_t hash);
    // Appends a row whose key is not in the table yet.
    SummaryRow &Add(SummaryRow row, std::uint64_t hash);

    const std::vector<SummaryRow> &Rows() const { return m_rows; }
    std::vector<SummaryRow> TakeRows();

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::size_t row = kEmpty; // index into m_rows
    };
    static constexpr std::size_t kEmpty = SIZE_MAX;

    void Grow();

    std::vector<SummaryRow> m_rows;
    std::vector<Slot> m_slots; // a power of two, at most half full
    std::size_t m_mask = 0;
};

} // namespace logview
