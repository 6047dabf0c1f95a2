#include "logview/RowTable.h"

#include <cstring>
#include <utility>

namespace logview {
namespace {

constexpr std::size_t kInitialSlots = 1024;

std::uint64_t Load64(const char *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The final mixer of MurmurHash3: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

RowTable::RowTable() : m_slots(kInitialSlots), m_mask(kInitialSlots - 1) {}

std::uint64_t RowTable::Hash(std::string_view key)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = key.size() * kMultiplier;
    const char *data = key.data();
    std::size_t rest = key.size();
    for (; rest >= 8; rest -= 8, data += 8) {
        h = (h ^ Load64(data)) * kMultiplier;
        h ^= h >> 29;
    }
    if (rest > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, data, rest);
        h = (h ^ tail) * kMultiplier;
    }
    return Mix(h);
}

SummaryRow *RowTable::Find(std::string_view key, std::uint64_t hash)
{
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const Slot &slot = m_slots[i];
        if (slot.row == kEmpty)
            return nullptr;
        if (slot.hash == hash && m_rows[slot.row].key == key)
            return &m_rows[slot.row];
    }
}

SummaryRow &RowTable::Add(SummaryRow row, std::uint64_t hash)
{
    if ((m_rows.size() + 1) * 2 > m_slots.size())
        Grow();
    std::size_t i = hash & m_mask;
    while (m_slots[i].row != kEmpty)
        i = (i + 1) & m_mask;
    m_slots[i] = {hash, m_rows.size()};
    m_rows.push_back(std::move(row));
    return m_rows.back();
}

std::vector<SummaryRow> RowTable::TakeRows()
{
    std::vector<SummaryRow> rows = std::move(m_rows);
    m_rows.clear();
    m_slots.assign(kInitialSlots, Slot{});
    m_mask = kInitialSlots - 1;
    return rows;
}

void RowTable::Grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.size() * 2, Slot{});
    m_mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.row == kEmpty)
            continue;
        std::size_t i = slot.hash & m_mask;
        while (m_slots[i].row != kEmpty)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }
}

} // namespace logview
