#include "logview/LogSummarizer.h"

#include "logview/LogBytes.h"
#include "logview/LogHeader.h"
#include "logview/LogLines.h"
#include "logview/LogSummary_p.h"
#include "logview/NumberMasking.h"

#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kDatabaseLabel = "Database:";
constexpr std::size_t kBatchSize = 16;
constexpr std::string_view kBlank = " ";
// An entry's database and text are cut at this size: no real log comes near it, and rows keep their
// sizes in 32 bits.
constexpr std::size_t kLongestText = std::size_t(1) << 31;

} // namespace

LogSummarizer::LogSummarizer(SummaryOptions options) : m_options(options)
{
    m_text.reserve(4096);
    for (PendingBatch &batch : m_batches) {
        batch.entries.reserve(kBatchSize);
        batch.texts.reserve(kBatchSize * 256);
    }
}

std::size_t LogSummarizer::AddText(std::string_view text)
{
    // The common lines (blank, a header, a message line) are handled right here in the loop; what
    // is rare or long goes to functions of its own, so that the loop stays small.
    const std::size_t lines = ForEachLine(
        text, [this](std::string_view line) __attribute__((always_inline)) {
            if (!m_prefixKnown) [[unlikely]] {
                firstLine(line);
                return;
            }
            if (BeginsEntry(line, m_prefix)) {
                nextEntry(line);
                return;
            }
            const std::string_view trimmed = platform::TrimmedView(line);
            if (trimmed.empty())
                return;
            if (!m_hasText && !m_textCopied && trimmed[0] != 'D' && trimmed.size() < kLongestText) {
                m_firstLine = trimmed;
                m_hasText = true;
                return;
            }
            addContinuation(trimmed);
        });
    keepOpenEntry();
    resolveAll(); // the batches point into text
    return lines;
}

void LogSummarizer::SetHostPrefix(std::string_view prefix)
{
    m_prefix = prefix;
    m_prefixKnown = true;
}

// Empty lines in front of the first non-empty one belong to no entry; that one gives the prefix.
void LogSummarizer::firstLine(std::string_view line)
{
    if (platform::IsBlank(line))
        return;
    m_prefix = HostPrefixOf(line);
    m_prefixKnown = true;
    beginEntry(line);
}

void LogSummarizer::nextEntry(std::string_view header)
{
    closeEntry();
    beginEntry(header);
}

void LogSummarizer::beginEntry(std::string_view header)
{
    m_inEntry = true;
    if (!m_options.ignoreDate)
        m_date = HeaderDate(header);
    m_database.clear();
    m_hasDatabase = false;
    m_hasText = false;
    m_textCopied = false;
    m_text.clear();
}

// A trimmed, non-empty continuation line.
void LogSummarizer::addContinuation(std::string_view trimmed)
{
    if (trimmed[0] == 'D' && StartsWith(trimmed, kDatabaseLabel)) {
        if (!m_options.ignoreDatabase)
            m_database.assign(trimmed.substr(kDatabaseLabel.size(), kLongestText));
        m_hasDatabase = true;
        return;
    }
    if (!m_hasText && !m_textCopied && trimmed.size() < kLongestText) {
        m_firstLine = trimmed;
        m_hasText = true;
        return;
    }
    copyText();
    if (m_text.size() + trimmed.size() >= kLongestText)
        return;
    m_text.append(trimmed);
    m_text += ' ';
    m_hasText = true;
}

// From here on the entry's text lives in m_text.
void LogSummarizer::copyText()
{
    if (m_textCopied)
        return;
    if (m_hasText) {
        m_text.assign(m_firstLine);
        m_text += ' ';
    }
    m_textCopied = true;
}

// The fed text goes away: the open entry keeps what it still points to.
void LogSummarizer::keepOpenEntry()
{
    if (m_inEntry)
        copyText();
}

EntryType LogSummarizer::typeOfEntry() const
{
    const std::string_view text = m_textCopied ? std::string_view(m_text) : m_firstLine;
    if (m_hasText && StartsWith(text, "WNET"))
        return EntryType::eWNet;
    if (m_hasText && StartsWith(text, "INET"))
        return EntryType::eINet;
    return m_hasDatabase ? EntryType::eDatabase : EntryType::eOther;
}

void LogSummarizer::closeEntry()
{
    if (!m_inEntry)
        return;
    m_inEntry = false;
    const EntryType type = typeOfEntry();
    if (m_options.group) {
        if (m_textCopied)
            MaskNumbers(m_text);
        else if (m_hasText && MaskLineWithBlank(m_firstLine, m_text))
            m_textCopied = true; // m_text is the line, its blank and the masks
    }
    const std::string_view database = m_options.ignoreDatabase ? std::string_view() : m_database;
    const std::string_view date = m_options.ignoreDate ? std::string_view() : m_date;

    PendingBatch &filling = batch(0);
    PendingEntry pending {0, nullptr, nullptr, 0, 0, date.size(), database.size(), type};
    std::string_view key;
    if (m_hasText && !m_textCopied && date.empty() && database.empty()) {
        // The most common entry: one message line, grouped by its text alone. Its key is the line
        // itself, trimmed already; nothing needs to be copied.
        pending.head = m_firstLine.data();
        pending.size = m_firstLine.size();
        key = m_firstLine;
    } else {
        copyText();
        pending.offset = filling.texts.size();
        filling.texts += date;
        filling.texts += database;
        filling.texts += m_text;
        pending.size = filling.texts.size() - pending.offset;
        key = platform::TrimmedView(std::string_view(filling.texts).substr(pending.offset));
    }
    pending.hash = LogSummary::Hash(key);
    m_summary.PrefetchSlot(pending.hash);
    filling.entries.push_back(pending);
    if (filling.entries.size() == kBatchSize)
        advanceBatches();
}

void LogSummarizer::advanceBatches()
{
    resolve(batch(kBatchesInFlight - 1));
    prefetchTexts(batch(2));
    findCandidates(batch(1));
    m_filling = (m_filling + 1) % kBatchesInFlight; // the oldest, empty now
}

// The slots were asked for as the entries closed; now their rows are.
void LogSummarizer::findCandidates(PendingBatch &batch)
{
    for (PendingEntry &pending : batch.entries) {
        pending.candidate = m_summary.Candidate(pending.hash);
        if (pending.candidate)
            __builtin_prefetch(pending.candidate);
    }
    batch.candidatesFound = true;
}

void LogSummarizer::prefetchTexts(const PendingBatch &batch) const
{
    for (const PendingEntry &pending : batch.entries)
        if (pending.candidate)
            __builtin_prefetch(pending.candidate->Date().data());
}

// A candidate found before rows of the batches ahead were added may miss a row they added; where
// it is not the entry's row, the table decides.
void LogSummarizer::resolve(PendingBatch &batch)
{
    if (!batch.candidatesFound)
        findCandidates(batch);
    for (const PendingEntry &pending : batch.entries) {
        const std::string_view head
            = pending.head ? std::string_view(pending.head, pending.size)
                           : std::string_view(batch.texts).substr(pending.offset, pending.size);
        const std::string_view tail = pending.head ? kBlank : std::string_view();
        const std::string_view key = pending.head ? head : platform::TrimmedView(head);
        SummaryRow *row = pending.candidate && SameBytes(pending.candidate->Key(), key)
                              ? pending.candidate
                              : m_summary.Find(key, pending.hash);
        if (row)
            row->CountOneMore();
        else
            m_summary.Add(pending.type, head, tail, pending.dateSize, pending.databaseSize,
                          pending.hash);
    }
    batch.entries.clear();
    batch.texts.clear();
    batch.candidatesFound = false;
}

// Every batch in flight, oldest first.
void LogSummarizer::resolveAll()
{
    for (std::size_t behind = kBatchesInFlight; behind-- > 0;)
        resolve(batch(behind));
}

LogSummary LogSummarizer::Finish()
{
    closeEntry();
    resolveAll();
    m_prefixKnown = false;
    m_prefix.clear();
    LogSummary summary = std::move(m_summary);
    m_summary = LogSummary();
    return summary;
}

LogSummary SummarizeText(std::string_view text, SummaryOptions options)
{
    LogSummarizer summarizer(options);
    summarizer.AddText(text);
    return summarizer.Finish();
}

LogSummary NotLoadedSummary()
{
    LogSummary summary;
    summary.AddWithoutKey(EntryType::eOther, "Das Logfile konnte nicht geladen werden");
    return summary;
}

std::string RowCountText(std::size_t rows)
{
    return "Die Anzeige enthält " + std::to_string(rows) + " Einträge.";
}
