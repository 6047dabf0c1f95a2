#include "logview/LogSummarizer.h"

#include "logview/LogHeader.h"
#include "logview/LogLines.h"
#include "logview/NumberMasking.h"
#include "logview/TextRules.h"

#include <utility>

namespace logview {
namespace {

constexpr std::string_view kDatabaseLabel = "Database:";

} // namespace

std::string_view EntryTypeText(EntryType type)
{
    switch (type) {
    case EntryType::eWNet:
        return "WNet";
    case EntryType::eINet:
        return "INet";
    case EntryType::eDatabase:
        return "Database";
    case EntryType::eOther:
        break;
    }
    return "Other";
}

LogSummarizer::LogSummarizer(SummaryOptions options) : m_options(options)
{
    m_text.reserve(4096);
    m_key.reserve(4096);
}

std::size_t LogSummarizer::AddText(std::string_view text)
{
    return ForEachLine(text, [this](std::string_view line) { AddLine(line); });
}

void LogSummarizer::AddLine(std::string_view line)
{
    if (!m_prefixKnown) {
        if (IsBlankLine(line))
            return;
        m_prefix = HostPrefixOf(line);
        m_prefixKnown = true;
        BeginEntry(line);
        return;
    }
    if (StartsWith(line, m_prefix)) {
        CloseEntry();
        BeginEntry(line);
        return;
    }
    AddContinuation(line);
}

void LogSummarizer::BeginEntry(std::string_view header)
{
    m_inEntry = true;
    if (!m_options.ignoreDate)
        m_date = HeaderDate(header);
    m_database.clear();
    m_hasDatabase = false;
    m_text.clear();
}

void LogSummarizer::AddContinuation(std::string_view line)
{
    const std::string_view trimmed = Trimmed(line);
    if (trimmed.empty())
        return;
    if (StartsWith(trimmed, kDatabaseLabel)) {
        m_database.assign(trimmed.substr(kDatabaseLabel.size()));
        m_hasDatabase = true;
        return;
    }
    m_text.append(trimmed);
    m_text.push_back(' ');
}

EntryType LogSummarizer::TypeOfEntry() const
{
    if (StartsWith(m_text, "WNET"))
        return EntryType::eWNet;
    if (StartsWith(m_text, "INET"))
        return EntryType::eINet;
    return m_hasDatabase ? EntryType::eDatabase : EntryType::eOther;
}

void LogSummarizer::CloseEntry()
{
    if (!m_inEntry)
        return;
    m_inEntry = false;
    const EntryType type = TypeOfEntry();
    const std::string_view database = m_options.ignoreDatabase ? std::string_view() : m_database;
    const std::string_view date = m_options.ignoreDate ? std::string_view() : m_date;
    if (m_options.group)
        MaskNumbers(m_text);

    std::string_view key;
    if (date.empty() && database.empty()) {
        key = Trimmed(m_text);
    } else {
        m_key.assign(date);
        m_key += database;
        m_key += m_text;
        key = Trimmed(m_key);
    }
    const std::uint64_t hash = RowTable::Hash(key);
    if (SummaryRow *row = m_rows.Find(key, hash)) {
        ++row->count;
        return;
    }
    m_rows.Add(SummaryRow{type, m_text, std::string(database), std::string(date), std::string(key), 1},
               hash);
}

std::vector<SummaryRow> LogSummarizer::Finish()
{
    CloseEntry();
    m_prefixKnown = false;
    m_prefix.clear();
    return m_rows.TakeRows();
}

std::vector<SummaryRow> SummarizeText(std::string_view text, SummaryOptions options)
{
    LogSummarizer summarizer(options);
    summarizer.AddText(text);
    return summarizer.Finish();
}

SummaryRow NotLoadedRow()
{
    SummaryRow row;
    row.type = EntryType::eOther;
    row.error = "Das Logfile konnte nicht geladen werden";
    row.count = 1;
    return row;
}

std::string RowCountText(std::size_t rows)
{
    return "Die Anzeige enthält " + std::to_string(rows) + " Einträge.";
}

} // namespace logview
