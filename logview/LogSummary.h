#pragma once

#include "logview/SummaryRow.h"
#include "logview/TextArena.h"
#include "platform/LargeBuffer.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The rows of a summary in the order of their first entries, with their texts. Rows are found by
// key through a hash table (open addressing, linear probing), so that building a summary takes time
// linear in the size of the log however many distinct rows it has. Rows and texts are kept in large
// blocks that never move: a row stays where it is while more are added.
class LogSummary
{
public:
    LogSummary();
    // A moved-from summary is empty and can be filled again.
    LogSummary(LogSummary &&other) noexcept;
    LogSummary &operator=(LogSummary &&other) noexcept;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const SummaryRow &operator[](std::size_t index) const { return RowAt(index); }

    static std::uint64_t Hash(std::string_view key);

    // For a batch of lookups, in steps that each go over the whole batch before the next, so that
    // the batch waits for memory once rather than once a key: PrefetchSlot starts loading the slot
    // the key's search begins with; Candidate then gives the first row whose slot carries the key's
    // tag (or nullptr), whose memory the caller prefetches in turn. The candidate is the key's row
    // when their keys are equal; otherwise Find decides.
    void PrefetchSlot(std::uint64_t hash) const
    {
        // Unconditional: the compiler drops a prefetch that stands alone in a branch. A prefetch
        // never faults, so the address of a missing or outdated table does no harm.
        const std::uintptr_t table = reinterpret_cast<std::uintptr_t>(m_slots.data());
        __builtin_prefetch(
            reinterpret_cast<const void *>(table + IndexOf(TagOf(hash)) * sizeof(Slot)));
    }
    SummaryRow *Candidate(std::uint64_t hash)
    {
        if (m_indexStale)
            Reindex();
        const Slot *table = Slots();
        if (!table)
            return nullptr;
        const std::uint32_t tag = TagOf(hash);
        const std::size_t mask = (std::size_t(1) << m_slotBits) - 1;
        for (std::size_t i = IndexOf(tag);; i = (i + 1) & mask) {
            if (table[i].rowPlusOne == 0)
                return nullptr;
            if (table[i].tag == tag)
                return &RowAt(table[i].rowPlusOne - 1);
        }
    }
    // The row with this key (hash from Hash(key)), or nullptr.
    SummaryRow *Find(std::string_view key, std::uint64_t hash);
    // Appends a row whose text, date + database + error, is head followed by tail, and whose key
    // (that text trimmed) is not in the summary yet; hash is Hash of that key. Throws
    // std::length_error beyond 2^32 - 1 rows.
    SummaryRow &Add(EntryType type, std::string_view head, std::string_view tail,
                    std::size_t dateSize, std::size_t databaseSize, std::uint64_t hash);
    // Appends a row with an empty key that no Find reaches.
    SummaryRow &AddWithoutKey(EntryType type, std::string_view error);
    // The summary of a log read in consecutive parts, from the summaries of the parts in their
    // order: a row whose key an earlier part has adds its count to that part's row, the others
    // follow in their order. The parts' rows are looked up side by side on several threads; the
    // parts' memory is taken over, so that nothing is copied.
    static LogSummary FromParts(std::vector<LogSummary> parts);

private:
    // Slots keep the upper half of the key's hash; the table's index is the top bits of it, so the
    // table can grow without hashing the keys again.
    struct Slot
    {
        std::uint32_t tag;
        std::uint32_t rowPlusOne; // 0: the slot is free
    };

    // One block of rows fills one huge page.
    static constexpr std::size_t kRowsPerBlock = (std::size_t(2) << 20) / sizeof(SummaryRow);
    static std::uint32_t TagOf(std::uint64_t hash)
    {
        return static_cast<std::uint32_t>(hash >> 32);
    }
    SummaryRow &RowAt(std::size_t index) const
    {
        char *block = m_rowBlocks[index / kRowsPerBlock].data();
        return reinterpret_cast<SummaryRow *>(block)[index % kRowsPerBlock];
    }
    SummaryRow &AppendRow(EntryType type, std::string_view head, std::string_view tail,
                          std::size_t dateSize, std::size_t databaseSize, bool keyed,
                          std::uint32_t tag);
    // The row with this key and tag, or nullptr; only reads, so threads may call it side by side.
    SummaryRow *LookUp(std::string_view key, std::uint32_t tag) const;
    // Marks the rows of later that an earlier part in parts has (adding their counts there).
    static void AbsorbKnownRows(const std::vector<LogSummary> &parts, std::size_t later,
                                std::vector<char> &absorbed);
    // Appends the rows of later that are not absorbed, in place in later's row blocks.
    void AppendSurvivors(LogSummary &&later, const std::vector<char> &absorbed);
    // Builds the table anew for every row.
    void Reindex();
    // Room for the next row, which the caller constructs and counts.
    void *NextRowPlace();
    // Makes the row just appended findable; the table has room for it.
    void InsertSlot(std::uint32_t tag, std::size_t rowPlusOne);
    // Grows the table until it holds rows rows at most half full.
    void Reserve(std::size_t rows);
    Slot *Slots() const { return reinterpret_cast<Slot *>(m_slots.data()); }
    std::size_t IndexOf(std::uint32_t tag) const
    {
        return m_slotBits ? tag >> (32 - m_slotBits) : 0;
    }
    void Grow();

    std::size_t m_size = 0;
    std::vector<platform::LargeBuffer> m_rowBlocks;
    TextArena m_texts;
    platform::LargeBuffer m_slots; // 2^m_slotBits of them, at most half in use
    unsigned m_slotBits = 0;
    bool m_indexStale = false; // after FromParts: the table lacks rows until Reindex
};
