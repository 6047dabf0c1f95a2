#include "logview/LogSummary.h"
#include "logview/LogSummary_p.h"

#include "logview/SideBySide.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

constexpr unsigned kInitialSlotBits = 10;
constexpr unsigned kLargestSlotBits = 32;
static_assert(sizeof(SummaryRow) == 32);

// The final mixer of MurmurHash3: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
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
      m_slotBits(std::exchange(other.m_slotBits, 0)),
      m_indexStale(std::exchange(other.m_indexStale, false))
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
        m_indexStale = std::exchange(other.m_indexStale, false);
    }
    return *this;
}

std::uint64_t LogSummary::Hash(std::string_view key)
{
    // Two independent lanes of multiplications, so that the processor works on both at once; a
    // product carries every bit of its factors into its upper bits, and the final mixer spreads
    // them. The last bytes are read as one word that ends with the key (overlapping bytes read
    // before), which the size mixed in at the start keeps apart from other keys.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t kOtherMultiplier = 0xC2B2AE3D27D4EB4FULL;
    const std::size_t size = key.size();
    std::uint64_t first = size * kMultiplier;
    std::uint64_t second = ~size;
    const char *data = key.data();
    if (size >= 8) {
        std::size_t rest = size;
        for (; rest > 16; rest -= 16, data += 16) {
            first = (first ^ Load64(data)) * kMultiplier;
            second = (second ^ Load64(data + 8)) * kOtherMultiplier;
        }
        if (rest > 8)
            first = (first ^ Load64(data)) * kMultiplier;
        second = (second ^ Load64(key.data() + size - 8)) * kOtherMultiplier;
    } else if (size >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, data, 4);
        std::memcpy(&tail, data + size - 4, 4);
        second = (second ^ (std::uint64_t(head) << 32 | tail)) * kOtherMultiplier;
    } else if (size > 0) {
        const std::uint64_t bytes = std::uint64_t(static_cast<unsigned char>(data[0])) << 16
                                    | std::uint64_t(static_cast<unsigned char>(data[size / 2])) << 8
                                    | static_cast<unsigned char>(data[size - 1]);
        second = (second ^ bytes) * kOtherMultiplier;
    }
    return mix(first ^ (second >> 32 | second << 32));
}

SummaryRow *LogSummary::Find(std::string_view key, std::uint64_t hash)
{
    if (m_indexStale)
        reindex();
    return lookUp(key, tagOf(hash));
}

SummaryRow *LogSummary::lookUp(std::string_view key, std::uint32_t tag) const
{
    const Slot *table = slotTable();
    if (!table)
        return nullptr;
    const std::size_t mask = (std::size_t(1) << m_slotBits) - 1;
    for (std::size_t i = indexOf(tag);; i = (i + 1) & mask) {
        const Slot &slot = table[i];
        if (slot.rowPlusOne == 0)
            return nullptr;
        if (slot.tag == tag) {
            SummaryRow &row = rowAt(slot.rowPlusOne - 1);
            if (SameBytes(row.Key(), key))
                return &row;
        }
    }
}

SummaryRow &LogSummary::Add(EntryType type, std::string_view head, std::string_view tail,
                            std::size_t dateSize, std::size_t databaseSize, std::uint64_t hash)
{
    if (m_indexStale)
        reindex();
    reserve(m_size + 1);
    const std::uint32_t tag = tagOf(hash);
    SummaryRow &row = appendRow(type, head, tail, dateSize, databaseSize, true, tag);
    insertSlot(tag, m_size);
    return row;
}

void LogSummary::insertSlot(std::uint32_t tag, std::size_t rowPlusOne)
{
    const std::size_t mask = (std::size_t(1) << m_slotBits) - 1;
    Slot *table = slotTable();
    std::size_t i = indexOf(tag);
    while (table[i].rowPlusOne != 0)
        i = (i + 1) & mask;
    table[i] = {tag, static_cast<std::uint32_t>(rowPlusOne)};
}

void LogSummary::reserve(std::size_t rows)
{
    if (rows > UINT32_MAX - 1)
        throw std::length_error("Die Zusammenfassung hat zu viele Zeilen");
    while (!m_slots.Data() || rows * 2 > (std::size_t(1) << m_slotBits))
        grow();
}

LogSummary LogSummary::FromParts(std::vector<LogSummary> parts)
{
    if (parts.empty())
        return {};
    std::size_t rows = 0;
    for (const LogSummary &part : parts)
        rows += part.m_size;
    if (rows > UINT32_MAX - 1)
        throw std::length_error("Die Zusammenfassung hat zu viele Zeilen");
    std::vector<std::vector<char>> absorbed(parts.size());
    for (std::size_t later = 1; later < parts.size(); ++later)
        absorbKnownRows(parts, later, absorbed[later]);
    LogSummary whole = std::move(parts[0]);
    for (std::size_t later = 1; later < parts.size(); ++later)
        whole.appendSurvivors(std::move(parts[later]), absorbed[later]);
    return whole;
}

void LogSummary::absorbKnownRows(const std::vector<LogSummary> &parts, std::size_t later,
                                 std::vector<char> &absorbed)
{
    const LogSummary &part = parts[later];
    absorbed.assign(part.m_size, 0);
    // A key is looked up in the earlier parts in their order: where an earlier part has it too,
    // the first has it as a row of its own. Rows of one part have distinct keys, so no two threads
    // ever count into the same row.
    auto absorbRange = [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t kBatch = 16;
        for (std::size_t first = begin; first < end; first += kBatch) {
            const std::size_t count = std::min(kBatch, end - first);
            for (std::size_t i = 0; i < count; ++i)
                parts[0].PrefetchSlot(std::uint64_t(part.rowAt(first + i).KeyTag()) << 32);
            for (std::size_t i = first; i < first + count; ++i) {
                const SummaryRow &row = part.rowAt(i);
                if (!row.IsKeyed())
                    continue;
                for (std::size_t earlier = 0; earlier < later; ++earlier) {
                    if (SummaryRow *known = parts[earlier].lookUp(row.Key(), row.KeyTag())) {
                        known->CountMore(row.Count());
                        absorbed[i] = 1;
                        break;
                    }
                }
            }
        }
    };
    // A few rows are not worth a thread.
    const std::size_t threads
        = part.m_size < 16384 ? 1
                              : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const std::size_t share = (part.m_size + threads - 1) / threads;
    RunSideBySide(threads, [&](std::size_t range) {
        const std::size_t begin = std::min(range * share, part.m_size);
        absorbRange(begin, std::min(begin + share, part.m_size));
    });
}

void LogSummary::appendSurvivors(LogSummary &&later, const std::vector<char> &absorbed)
{
    // later's blocks go behind this summary's; its rows move forward over the free places, so the
    // place written never lies behind the row read.
    const std::size_t laterBase = m_rowBlocks.size() * kRowsPerBlock;
    for (platform::LargeBuffer &block : later.m_rowBlocks)
        m_rowBlocks.push_back(std::move(block));
    std::size_t written = m_size;
    for (std::size_t i = 0; i < later.m_size; ++i) {
        if (absorbed[i])
            continue;
        if (written != laterBase + i)
            new (&rowAt(written)) SummaryRow(rowAt(laterBase + i));
        ++written;
    }
    m_size = written;
    m_rowBlocks.resize((m_size + kRowsPerBlock - 1) / kRowsPerBlock);
    m_texts.Adopt(std::move(later.m_texts));
    m_indexStale = m_indexStale || later.m_size > 0;
    later = LogSummary();
}

void LogSummary::reindex()
{
    m_indexStale = false;
    unsigned bits = kInitialSlotBits;
    while ((m_size + 1) * 2 > (std::size_t(1) << bits))
        ++bits;
    m_texts.Recycle(
        std::exchange(m_slots, platform::LargeBuffer((std::size_t(1) << bits) * sizeof(Slot))));
    m_slotBits = bits;
    for (std::size_t i = 0; i < m_size; ++i)
        if (const SummaryRow &row = rowAt(i); row.IsKeyed())
            insertSlot(row.KeyTag(), i + 1);
}

SummaryRow &LogSummary::AddWithoutKey(EntryType type, std::string_view error)
{
    return appendRow(type, error, {}, 0, 0, false, 0);
}

SummaryRow &LogSummary::appendRow(EntryType type, std::string_view head, std::string_view tail,
                                  std::size_t dateSize, std::size_t databaseSize, bool keyed,
                                  std::uint32_t tag)
{
    void *place = nextRowPlace();
    const char *stored = m_texts.Store(head, tail);
    const std::size_t errorSize = head.size() + tail.size() - dateSize - databaseSize;
    SummaryRow *row
        = new (place) SummaryRow(type, stored, dateSize, databaseSize, errorSize, keyed, tag);
    ++m_size;
    return *row;
}

void *LogSummary::nextRowPlace()
{
    if (m_size == m_rowBlocks.size() * kRowsPerBlock)
        m_rowBlocks.emplace_back(kRowsPerBlock * sizeof(SummaryRow));
    return &rowAt(m_size);
}

void LogSummary::grow()
{
    const Slot *old = slotTable();
    const std::size_t oldCount = old ? std::size_t(1) << m_slotBits : 0;
    const unsigned bits = old ? m_slotBits + 1 : kInitialSlotBits;
    if (bits > kLargestSlotBits)
        throw std::length_error("Die Zusammenfassung hat zu viele Zeilen");
    platform::LargeBuffer grown((std::size_t(1) << bits) * sizeof(Slot)); // zero: all slots free
    Slot *target = reinterpret_cast<Slot *>(grown.Data());
    const std::size_t mask = (std::size_t(1) << bits) - 1;
    for (std::size_t i = 0; i < oldCount; ++i) {
        if (old[i].rowPlusOne == 0)
            continue;
        std::size_t j = old[i].tag >> (32 - bits);
        while (target[j].rowPlusOne != 0)
            j = (j + 1) & mask;
        target[j] = old[i];
    }
    m_texts.Recycle(std::exchange(m_slots, std::move(grown)));
    m_slotBits = bits;
}
