#include "logview/LogSummary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace logview {
namespace {

constexpr unsigned kInitialSlotBits = 10;
constexpr unsigned kLargestSlotBits = 32;
// One block of rows fills one huge page.
static_assert(sizeof(SummaryRow) == 32);
constexpr std::size_t kRowsPerBlock = (std::size_t(2) << 20) / sizeof(SummaryRow);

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

std::uint32_t TagOf(std::uint64_t hash)
{
    return static_cast<std::uint32_t>(hash >> 32);
}

} // namespace

LogSummary::LogSummary()
    : m_slots((std::size_t(1) << kInitialSlotBits) * sizeof(Slot)), m_slotBits(kInitialSlotBits)
{
}

LogSummary::LogSummary(LogSummary &&other) noexcept
    : m_size(std::exchange(other.m_size, 0)),
      m_rowBlocks(std::move(other.m_rowBlocks)),
      m_texts(std::move(other.m_texts)),
      m_slots(std::move(other.m_slots)),
      m_slotBits(std::exchange(other.m_slotBits, 0))
{
    other.m_rowBlocks.clear();
}

LogSummary &LogSummary::operator=(LogSummary &&other) noexcept
{
    if (this != &other) {
        m_size = std::exchange(other.m_size, 0);
        m_rowBlocks = std::move(other.m_rowBlocks);
        other.m_rowBlocks.clear();
        m_texts = std::move(other.m_texts);
        m_slots = std::move(other.m_slots);
        m_slotBits = std::exchange(other.m_slotBits, 0);
    }
    return *this;
}

std::uint64_t LogSummary::Hash(std::string_view key)
{
    // Two independent lanes of multiplications, so that the processor works on both at once; a
    // product carries every bit of its factors into its upper bits, and the final mixer spreads
    // them.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t kOtherMultiplier = 0xC2B2AE3D27D4EB4FULL;
    std::uint64_t first = key.size() * kMultiplier;
    std::uint64_t second = ~key.size();
    const char *data = key.data();
    std::size_t rest = key.size();
    for (; rest >= 16; rest -= 16, data += 16) {
        first = (first ^ Load64(data)) * kMultiplier;
        second = (second ^ Load64(data + 8)) * kOtherMultiplier;
    }
    if (rest >= 8) {
        first = (first ^ Load64(data)) * kMultiplier;
        rest -= 8;
        data += 8;
    }
    if (rest > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, data, rest);
        second = (second ^ tail) * kOtherMultiplier;
    }
    return Mix(first ^ (second >> 32 | second << 32));
}

SummaryRow &LogSummary::RowAt(std::size_t index) const
{
    char *block = m_rowBlocks[index / kRowsPerBlock].data();
    return reinterpret_cast<SummaryRow *>(block)[index % kRowsPerBlock];
}

void LogSummary::PrefetchSlot(std::uint64_t hash) const
{
    if (const Slot *slots = Slots())
        __builtin_prefetch(slots + IndexOf(TagOf(hash)));
}

SummaryRow *LogSummary::Candidate(std::uint64_t hash) const
{
    const Slot *slots = Slots();
    if (!slots)
        return nullptr;
    const std::uint32_t tag = TagOf(hash);
    const std::size_t mask = (std::size_t(1) << m_slotBits) - 1;
    for (std::size_t i = IndexOf(tag);; i = (i + 1) & mask) {
        if (slots[i].rowPlusOne == 0)
            return nullptr;
        if (slots[i].tag == tag)
            return &RowAt(slots[i].rowPlusOne - 1);
    }
}

SummaryRow *LogSummary::Find(std::string_view key, std::uint64_t hash)
{
    return FindTagged(key, TagOf(hash));
}

SummaryRow *LogSummary::FindTagged(std::string_view key, std::uint32_t tag)
{
    const Slot *slots = Slots();
    if (!slots)
        return nullptr;
    const std::size_t mask = (std::size_t(1) << m_slotBits) - 1;
    for (std::size_t i = IndexOf(tag);; i = (i + 1) & mask) {
        const Slot &slot = slots[i];
        if (slot.rowPlusOne == 0)
            return nullptr;
        if (slot.tag == tag) {
            SummaryRow &row = RowAt(slot.rowPlusOne - 1);
            if (SameBytes(row.Key(), key))
                return &row;
        }
    }
}

SummaryRow &LogSummary::Add(EntryType type, std::string_view head, std::string_view tail,
                            std::size_t dateSize, std::size_t databaseSize, std::uint64_t hash)
{
    Reserve(m_size + 1);
    const std::uint32_t tag = TagOf(hash);
    SummaryRow &row = AppendRow(type, head, tail, dateSize, databaseSize, true, tag);
    InsertSlot(tag);
    return row;
}

void LogSummary::InsertSlot(std::uint32_t tag)
{
    const std::size_t mask = (std::size_t(1) << m_slotBits) - 1;
    Slot *slots = Slots();
    std::size_t i = IndexOf(tag);
    while (slots[i].rowPlusOne != 0)
        i = (i + 1) & mask;
    slots[i] = {tag, static_cast<std::uint32_t>(m_size)};
}

void LogSummary::Reserve(std::size_t rows)
{
    if (rows > UINT32_MAX - 1)
        throw std::length_error("Die Zusammenfassung hat zu viele Zeilen");
    while (!m_slots.data() || rows * 2 > (std::size_t(1) << m_slotBits))
        Grow();
}

void LogSummary::Merge(LogSummary &&later)
{
    if (&later == this)
        return;
    if (m_size == 0) {
        *this = std::move(later);
        return;
    }
    Reserve(m_size + later.m_size);
    // In batches, like the summarizer's lookups: first every slot of a batch is asked for, then
    // the rows are looked up.
    constexpr std::size_t kBatch = 16;
    const Slot *slots = Slots();
    for (std::size_t first = 0; first < later.m_size; first += kBatch) {
        const std::size_t count = std::min(kBatch, later.m_size - first);
        for (std::size_t i = 0; i < count; ++i)
            __builtin_prefetch(slots + IndexOf(later.RowAt(first + i).KeyTag()));
        for (std::size_t i = 0; i < count; ++i) {
            const SummaryRow &row = later.RowAt(first + i);
            SummaryRow *mine = row.IsKeyed() ? FindTagged(row.Key(), row.KeyTag()) : nullptr;
            if (mine) {
                mine->CountMore(row.Count());
                continue;
            }
            new (NextRowPlace()) SummaryRow(row);
            ++m_size;
            if (row.IsKeyed())
                InsertSlot(row.KeyTag());
        }
    }
    m_texts.Adopt(std::move(later.m_texts));
    later = LogSummary();
}

SummaryRow &LogSummary::AddWithoutKey(EntryType type, std::string_view error)
{
    return AppendRow(type, error, {}, 0, 0, false, 0);
}

SummaryRow &LogSummary::AppendRow(EntryType type, std::string_view head, std::string_view tail,
                                  std::size_t dateSize, std::size_t databaseSize, bool keyed,
                                  std::uint32_t tag)
{
    void *place = NextRowPlace();
    const char *stored = m_texts.Store(head, tail);
    const std::size_t errorSize = head.size() + tail.size() - dateSize - databaseSize;
    SummaryRow *row
        = new (place) SummaryRow(type, stored, dateSize, databaseSize, errorSize, keyed, tag);
    ++m_size;
    return *row;
}

void *LogSummary::NextRowPlace()
{
    if (m_size == m_rowBlocks.size() * kRowsPerBlock)
        m_rowBlocks.emplace_back(kRowsPerBlock * sizeof(SummaryRow));
    return &RowAt(m_size);
}

void LogSummary::Grow()
{
    const Slot *old = Slots();
    const std::size_t oldCount = old ? std::size_t(1) << m_slotBits : 0;
    const unsigned bits = old ? m_slotBits + 1 : kInitialSlotBits;
    if (bits > kLargestSlotBits)
        throw std::length_error("Die Zusammenfassung hat zu viele Zeilen");
    platform::LargeBuffer grown((std::size_t(1) << bits) * sizeof(Slot)); // zero: all slots free
    Slot *target = reinterpret_cast<Slot *>(grown.data());
    const std::size_t mask = (std::size_t(1) << bits) - 1;
    for (std::size_t i = 0; i < oldCount; ++i) {
        if (old[i].rowPlusOne == 0)
            continue;
        std::size_t j = old[i].tag >> (32 - bits);
        while (target[j].rowPlusOne != 0)
            j = (j + 1) & mask;
        target[j] = old[i];
    }
    m_slots = std::move(grown);
    m_slotBits = bits;
}

} // namespace logview
