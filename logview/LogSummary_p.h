#pragma once

#include "logview/LogSummary.h"

#include <cstddef>
#include <cstdint>

// The inside of LogSummary's hash table (open addressing, linear probing), seen only by the
// summary's own sources: LogSummary.cpp and the summarizer, whose loop looks keys up in batches.
// The steps stay inline so that the batch lookup costs no call.

// Slots keep the upper half of the key's hash; the table's index is the top bits of it, so the
// table can grow without hashing the keys again.
struct LogSummary::Slot
{
    std::uint32_t tag;
    std::uint32_t rowPlusOne; // 0: the slot is free
};

inline std::uint32_t LogSummary::tagOf(std::uint64_t hash)
{
    return static_cast<std::uint32_t>(hash >> 32);
}

inline LogSummary::Slot *LogSummary::slotTable() const
{
    return reinterpret_cast<Slot *>(m_slots.Data());
}

inline std::size_t LogSummary::indexOf(std::uint32_t tag) const
{
    return m_slotBits ? tag >> (32 - m_slotBits) : 0;
}

inline void LogSummary::PrefetchSlot(std::uint64_t hash) const
{
    // Unconditional: the compiler drops a prefetch that stands alone in a branch. A prefetch never
    // faults, so the address of a missing or outdated table does no harm.
    const std::uintptr_t table = reinterpret_cast<std::uintptr_t>(m_slots.Data());
    __builtin_prefetch(reinterpret_cast<const void *>(table + indexOf(tagOf(hash)) * sizeof(Slot)));
}

inline SummaryRow *LogSummary::Candidate(std::uint64_t hash)
{
    if (m_indexStale)
        reindex();
    const Slot *table = slotTable();
    if (!table)
        return nullptr;
    const std::uint32_t tag = tagOf(hash);
    const std::size_t mask = (std::size_t(1) << m_slotBits) - 1;
    for (std::size_t i = indexOf(tag);; i = (i + 1) & mask) {
        if (table[i].rowPlusOne == 0)
            return nullptr;
        if (table[i].tag == tag)
            return &rowAt(table[i].rowPlusOne - 1);
    }
}
