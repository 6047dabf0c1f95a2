#pragma once

#include "logview/RowTable.h"
#include "logview/SummaryOptions.h"
#include "logview/SummaryRow.h"

#include <string>
#include <string_view>
#include <vector>

namespace logview {

// Condenses a server log into summary rows, reading it line by line in one pass.
//
// An entry is a header line followed by continuation lines. The host prefix comes from the first
// non-empty line (empty lines in front of it belong to no entry); a line begins an entry when it begins
// with that prefix, untrimmed and in the same case. Each continuation line is trimmed; one whose first
// 9 characters are "Database:" names the entry's database (the text behind the colon, the last such
// line counts), every other non-empty one is added to the entry's text followed by one blank.
//
// Each entry gets a type ("WNet", "INet", "Database", "Other"), then the options clear its database and
// date and mask its numbers; its key is date + database + text, trimmed. Entries with equal keys make
// one row that keeps the first entry's values and counts them all.
class LogSummarizer
{
public:
    explicit LogSummarizer(SummaryOptions options = {});

    // Feeds the lines of text (see LogLines.h); its end ends its last line. Returns how many lines
    // it held. Feeding a log in pieces cut behind line feeds gives the same rows as feeding it whole.
    std::size_t AddText(std::string_view text);
    // Feeds one line without its line break.
    void AddLine(std::string_view line);

    // Ends the last entry and hands back the rows in the order of their first entries. The
    // summarizer is then empty and can read another log.
    std::vector<SummaryRow> Finish();

private:
    void BeginEntry(std::string_view header);
    void AddContinuation(std::string_view line);
    void CloseEntry();
    EntryType TypeOfEntry() const;

    SummaryOptions m_options;
    bool m_prefixKnown = false;
    std::string m_prefix;
    bool m_inEntry = false;
    // The open entry; the buffers keep their capacity from entry to entry.
    std::string m_date;
    std::string m_database;
    bool m_hasDatabase = false;
    std::string m_text;
    std::string m_key;
    RowTable m_rows;
};

// The rows of a whole log text with the given options.
std::vector<SummaryRow> SummarizeText(std::string_view text, SummaryOptions options = {});

// The single row that stands in for a log that could not be loaded.
SummaryRow NotLoadedRow();

// The text of the count box: "Die Anzeige enthält <n> Einträge.".
std::string RowCountText(std::size_t rows);

} // namespace logview
