#pragma once

#include "logview/LogSummary.h"
#include "logview/SummaryOptions.h"
#include "logview/SummaryRow.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Condenses a server log into summary rows, reading it line by line in one pass.
//
// An entry is a header line followed by continuation lines. The host prefix comes from the first
// non-empty line (empty lines in front of it belong to no entry); a line begins an entry when it
// begins with that prefix, untrimmed and in the same case. Each continuation line is trimmed; one
// whose first 9 characters are "Database:" names the entry's database (the text behind the colon,
// the last such line counts), every other non-empty one is added to the entry's text followed by
// one blank.
//
// Each entry gets a type ("WNet", "INet", "Database", "Other"), then the options clear its database
// and date and mask its numbers; its key is date + database + text, trimmed. Entries with equal
// keys make one row that keeps the first entry's values and counts them all.
class LogSummarizer
{
public:
    explicit LogSummarizer(SummaryOptions options = {});

    // Feeds the lines of text (see LogLines.h); its end ends its last line. Returns how many lines
    // it held. Feeding a log in pieces cut behind line feeds gives the same rows as feeding it
    // whole; nothing points into text once the call returns.
    std::size_t AddText(std::string_view text);

    // For reading a later part of a log on its own: the host prefix is the one taken from the
    // log's first non-empty line, and the part begins with an entry's header.
    void SetHostPrefix(std::string_view prefix);

    // Ends the last entry and hands back the rows in the order of their first entries. The
    // summarizer is then empty and can read another log.
    LogSummary Finish();

private:
    void firstLine(std::string_view line);
    void nextEntry(std::string_view header);
    void beginEntry(std::string_view header);
    void addContinuation(std::string_view trimmed);
    void closeEntry();
    EntryType typeOfEntry() const;
    void copyText();
    void keepOpenEntry();

    SummaryOptions m_options;
    bool m_prefixKnown = false;
    std::string m_prefix;

    // The open entry. Its text is its message lines, each followed by one blank. While it has one
    // line and needs no change, the text is m_firstLine (pointing into the fed text) and the blank
    // behind it; otherwise it is copied into m_text. The buffers keep their capacity.
    bool m_inEntry = false;
    std::string m_date;
    std::string m_database;
    bool m_hasDatabase = false;
    std::string_view m_firstLine;
    bool m_hasText = false;
    bool m_textCopied = false;
    std::string m_text;

    // Closed entries wait in small batches before their rows are looked up, so that lookups go to
    // memory together instead of one after the other. Several batches are in flight, each a step
    // further than the one behind it (slot asked for, row asked for, text asked for, looked up),
    // so that memory has a whole batch's time to answer each step.
    struct PendingEntry
    {
        std::uint64_t hash;
        SummaryRow *candidate;
        const char *head; // into the fed text, when the row's text is head and one blank
        std::size_t offset; // else where the row's text stands in the batch's texts
        std::size_t size;
        std::size_t dateSize;
        std::size_t databaseSize;
        EntryType type;
    };
    struct PendingBatch
    {
        std::vector<PendingEntry> entries;
        std::string texts;
        bool candidatesFound = false;
    };
    static constexpr std::size_t kBatchesInFlight = 4;
    PendingBatch m_batches[kBatchesInFlight];
    std::size_t m_filling = 0; // the batch closed entries join; the one behind it is the oldest

    PendingBatch &batch(std::size_t behindFilling)
    {
        return m_batches[(m_filling + kBatchesInFlight - behindFilling) % kBatchesInFlight];
    }
    void advanceBatches();
    void findCandidates(PendingBatch &batch);
    void prefetchTexts(const PendingBatch &batch) const;
    void resolve(PendingBatch &batch);
    void resolveAll();

    LogSummary m_summary;
};

// The rows of a whole log text with the given options.
LogSummary SummarizeText(std::string_view text, SummaryOptions options = {});

// The summary of a log that could not be loaded: one row of type "Other", "Anzahl" 1, "Fehler"
// "Das Logfile konnte nicht geladen werden", without database, date or key.
LogSummary NotLoadedSummary();

// The text of the count box: "Die Anzeige enthält <n> Einträge.".
std::string RowCountText(std::size_t rows);
