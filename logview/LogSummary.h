#pragma once

#include "logview/SummaryRow.h"
#include "logview/TextArena.h"
#include "platform/LargeBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The rows of a summary in the order of their first entries, with their texts. Rows are found by
// key in time independent of the number of rows, so that building a summary takes time linear in
// the size of the log however many distinct rows it has. Rows and texts are kept in large blocks
// that never move: a row stays where it is while more are added.
class LogSummary
{
public:
    LogSummary();
    // A moved-from summary is empty and can be filled again.
    LogSummary(LogSummary &&other) noexcept;
    LogSummary &operator=(LogSummary &&other) noexcept;

    // The number of rows.
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    // The row at index, in the order the rows were added; index below Size().
    const SummaryRow &operator[](std::size_t index) const { return rowAt(index); }

    // The hash of a key, as Find, Add and the batch lookup take it.
    static std::uint64_t Hash(std::string_view key);

    // For a batch of lookups, in steps that each go over the whole batch before the next, so that
    // the batch waits for memory once rather than once a key: PrefetchSlot starts loading the place
    // where the key's search begins; Candidate then gives the first row whose hash resembles the
    // key's (or nullptr), whose memory the caller prefetches in turn. The candidate is the key's
    // row when their keys are equal; otherwise Find decides. Both are inline steps of the
    // summarizer's loop: they are defined in logview/LogSummary_p.h, which only the summary's own
    // sources include.
    inline void PrefetchSlot(std::uint64_t hash) const;
    inline SummaryRow *Candidate(std::uint64_t hash);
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
    // A place of the hash table; it and the table's steps are in logview/LogSummary_p.h.
    struct Slot;

    // One block of rows fills one huge page.
    static constexpr std::size_t kRowsPerBlock = (std::size_t(2) << 20) / sizeof(SummaryRow);
    SummaryRow &rowAt(std::size_t index) const
    {
        char *block = m_rowBlocks[index / kRowsPerBlock].Data();
        return reinterpret_cast<SummaryRow *>(block)[index % kRowsPerBlock];
    }

    // The hash table's steps (logview/LogSummary_p.h).
    static inline std::uint32_t tagOf(std::uint64_t hash);
    inline Slot *slotTable() const;
    inline std::size_t indexOf(std::uint32_t tag) const;

    SummaryRow &appendRow(EntryType type, std::string_view head, std::string_view tail,
                          std::size_t dateSize, std::size_t databaseSize, bool keyed,
                          std::uint32_t tag);
    // The row with this key and tag, or nullptr; only reads, so threads may call it side by side.
    SummaryRow *lookUp(std::string_view key, std::uint32_t tag) const;
    // Marks the rows of later that an earlier part in parts has (adding their counts there).
    static void absorbKnownRows(const std::vector<LogSummary> &parts, std::size_t later,
                                std::vector<char> &absorbed);
    // Appends the rows of later that are not absorbed, in place in later's row blocks.
    void appendSurvivors(LogSummary &&later, const std::vector<char> &absorbed);
    // Builds the table anew for every row.
    void reindex();
    // Room for the next row, which the caller constructs and counts.
    void *nextRowPlace();
    // Makes the row just appended findable; the table has room for it.
    void insertSlot(std::uint32_t tag, std::size_t rowPlusOne);
    // Grows the table until it holds rows rows at most half full.
    void reserve(std::size_t rows);
    void grow();

    std::size_t m_size = 0;
    std::vector<platform::LargeBuffer> m_rowBlocks;
    TextArena m_texts;
    platform::LargeBuffer m_slots; // the hash table, 2^m_slotBits places, at most half in use
    unsigned m_slotBits = 0;
    bool m_indexStale = false; // after FromParts: the table lacks rows until reindex
};
