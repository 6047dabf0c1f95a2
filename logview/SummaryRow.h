#pragma once

#include "logview/LogBytes.h"

#include <cstdint>
#include <string_view>

enum class EntryType : std::uint8_t { eWNet, eINet, eDatabase, eOther };

// The text shown in the "Typ" column.
std::string_view EntryTypeText(EntryType type);

// One row of the summary: the values of the first entry that produced the key, and how many entries
// share that key. Its texts live in the summary that holds the row, as one stored text: date +
// database + error; the key is that text trimmed.
class SummaryRow
{
public:
    // Sizes fit the fields: a date has at most 11 characters, the summarizer keeps an entry's
    // database and text below 4 GiB.
    // keyTag: the upper half of the key's hash (see LogSummary::Hash), 0 for a row without key.
    SummaryRow(EntryType type, const char *text, std::size_t dateSize, std::size_t databaseSize,
               std::size_t errorSize, bool keyed, std::uint32_t keyTag)
        : m_text(text),
          m_databaseSize(static_cast<std::uint32_t>(databaseSize)),
          m_errorSize(static_cast<std::uint32_t>(errorSize)),
          m_keyTag(keyTag),
          m_dateSize(static_cast<std::uint8_t>(dateSize)),
          m_type(type),
          m_keyed(keyed)
    {
    }

    EntryType Type() const { return m_type; }
    // "Fehler": the entry's text, masked when grouping; it ends in one blank.
    std::string_view Error() const { return {m_text + m_dateSize + m_databaseSize, m_errorSize}; }
    // "Datenbank": normally begins with a blank; empty when ignored or not named.
    std::string_view Database() const { return {m_text + m_dateSize, m_databaseSize}; }
    // "Datum", e.g. "Jan 02 2007"; empty when ignored.
    std::string_view Date() const { return {m_text, m_dateSize}; }
    // The grouping key, never shown.
    std::string_view Key() const
    {
        return m_keyed ? platform::TrimmedView({m_text, m_dateSize + m_databaseSize + m_errorSize})
                       : std::string_view();
    }
    // "Anzahl".
    std::uint64_t Count() const { return m_count; }
    void CountOneMore() { ++m_count; }
    void CountMore(std::uint64_t entries) { m_count += entries; }
    // Whether a lookup by key can find the row.
    bool IsKeyed() const { return m_keyed; }
    // Kept so that summaries can be merged without hashing their keys again.
    std::uint32_t KeyTag() const { return m_keyTag; }

private:
    const char *m_text;
    std::uint64_t m_count = 1;
    std::uint32_t m_databaseSize;
    std::uint32_t m_errorSize;
    std::uint32_t m_keyTag;
    std::uint8_t m_dateSize;
    EntryType m_type;
    bool m_keyed;
};
