#include "cli/SummaryTable.h"

#include "cli/TextTable.h"

#include <vector>

namespace {

using Row = TextRow;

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
        Row cells = {std::string(EntryTypeText(row.Type())), OneLine(row.Error())};
        if (!options.ignoreDatabase)
            cells.push_back(OneLine(row.Database()));
        if (!options.ignoreDate)
            cells.push_back(OneLine(row.Date()));
        cells.push_back(std::to_string(row.Count()));
        table.push_back(std::move(cells));
    }
    return table;
}

} // namespace

std::string FormatSummaryTable(const LogSummary &rows, const SummaryOptions &options,
                               bool tabSeparated)
{
    const std::vector<Row> table = tableOf(rows, options);
    if (tabSeparated)
        return TabSeparatedText(table);
    std::vector<bool> rightAligned(table.front().size(), false);
    rightAligned.back() = true; // the count
    return AlignedText(table, rightAligned);
}
