#include "cli/SummaryTable.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Tabs and line breaks would break a column; the summary's texts are shown on one line anyway.
std::string oneLine(std::string_view text)
{
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return line;
}

// Characters shown, counting a UTF-8 sequence once.
std::size_t displayWidth(const std::string &text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::vector<Row> tableOf(const LogSummary &rows, const SummaryOptions &options)
{
    std::vector<Row> table;
    Row captions = {"Typ", "Fehler"};
    if (!options.ignoreDatabase)
        captions.push_back("Datenbank");
    if (!options.ignoreDate)
        captions.push_back("Datum");
    captions.push_back("Anzahl");
    table.push_back(captions);
    for (std::size_t index = 0; index < rows.Size(); ++index) {
        const SummaryRow &row = rows[index];
        Row cells = {std::string(EntryTypeText(row.Type())), oneLine(row.Error())};
        if (!options.ignoreDatabase)
            cells.push_back(oneLine(row.Database()));
        if (!options.ignoreDate)
            cells.push_back(oneLine(row.Date()));
        cells.push_back(std::to_string(row.Count()));
        table.push_back(std::move(cells));
    }
    return table;
}

std::string tabSeparatedText(const std::vector<Row> &table)
{
    std::string text;
    for (const Row &row : table) {
        for (std::size_t column = 0; column < row.size(); ++column)
            text += (column ? "\t" : "") + row[column];
        text += '\n';
    }
    return text;
}

std::string alignedText(const std::vector<Row> &table)
{
    std::vector<std::size_t> widths(table.front().size(), 0);
    for (const Row &row : table)
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], displayWidth(row[column]));
    std::string text;
    for (const Row &row : table) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            const std::string padding(widths[column] - displayWidth(row[column]), ' ');
            const bool count = column + 1 == row.size();
            line += column ? "  " : "";
            line += count ? padding + row[column] : row[column] + padding;
        }
        text += line.substr(0, line.find_last_not_of(' ') + 1) + '\n';
    }
    return text;
}

} // namespace

std::string FormatSummaryTable(const LogSummary &rows, const SummaryOptions &options,
                               bool tabSeparated)
{
    const std::vector<Row> table = tableOf(rows, options);
    return tabSeparated ? tabSeparatedText(table) : alignedText(table);
}
