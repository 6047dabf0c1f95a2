/*
 * Keeps one static table of columns and answers lookups from it: a row pairs a column's names with
 * either a function that gives a number or one that gives a text. Cells, names and positions all
 * follow the table's row order, so that order is also the layout of a written line. The enum's
 * values index the same rows, which ties the two orders together.
 */
#include "health/HealthColumns.h"

#include "health/ColumnTable.h"

#include <algorithm>

namespace {

// A figure's text where the figures could be read.
template<typename Write>
std::string ofFigures(const DatabaseHealth &health, Write write)
{
    return health.figures ? write(*health.figures) : std::string();
}

// Rows must stand in the order of HealthColumn, since HealthColumnOf uses the enumerator's value
// as the index: eNext is 5 and its row is the sixth. Each row sets exactly one of number and text.
// A row put in the middle shifts the positions by which older history lines are read; one added at
// the end leaves their cells in place.
const std::vector<HealthColumnInfo> &columns()
{
    static const std::vector<HealthColumnInfo> table = {
        {HealthColumn::eDatabase, "Datenbank", "Datenbank", nullptr,
         [](const DatabaseHealth &health) { return health.database; }},
        {HealthColumn::eLevel, "Zustand", "Zustand", nullptr,
         [](const DatabaseHealth &health) { return std::string(HealthLevelText(health.level)); }},
        {HealthColumn::ePageSize, "Seitengroesse", "Seitengröße",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.pageSize); }, nullptr},
        {HealthColumn::eOds, "ODS", "ODS", nullptr,
         [](const DatabaseHealth &health) { return ofFigures(health, OdsText); }},
        {HealthColumn::eSize, "Groesse", "Größe",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.SizeBytes()); },
         nullptr},
        {HealthColumn::eNext, "Naechste", "Nächste",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.nextTransaction); },
         nullptr},
        {HealthColumn::eOit, "OIT", "OIT",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.oldestTransaction); },
         nullptr},
        {HealthColumn::eOat, "OAT", "OAT",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.oldestActive); },
         nullptr},
        {HealthColumn::eOst, "OST", "OST",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.oldestSnapshot); },
         nullptr},
        {HealthColumn::eGap, "Abstand", "Abstand",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.Gap()); }, nullptr},
        {HealthColumn::eSweep, "Sweep", "Sweep",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.sweepInterval); },
         nullptr},
        {HealthColumn::eForcedWrites, "ForcedWrites", "Forced Writes", nullptr,
         [](const DatabaseHealth &health) {
             return ofFigures(health, [](const DatabaseFigures &f) {
                 return std::string(f.forcedWrites ? "an" : "aus");
             });
         }},
        {HealthColumn::eShutdown, "Abschaltung", "Abschaltung", nullptr,
         [](const DatabaseHealth &health) {
             return ofFigures(health, [](const DatabaseFigures &f) {
                 return std::string(ShutdownModeText(f.shutdown));
             });
         }},
        {HealthColumn::eAttachments, "Verbindungen", "Verbindungen",
         [](const DatabaseFigures &f) { return static_cast<std::uint64_t>(f.otherAttachments); },
         nullptr},
        {HealthColumn::eOwner, "AeltesteTransaktion", "Älteste Transaktion", nullptr,
         [](const DatabaseHealth &health) {
             // Figures without an owner are a normal result; the cell is then empty, just as for
             // unread figures.
             return ofFigures(health, [](const DatabaseFigures &f) {
                 return f.oldestActiveOwner ? OwnerText(*f.oldestActiveOwner) : std::string();
             });
         }},
        {HealthColumn::eReasons, "Gruende", "Gründe", nullptr,
         [](const DatabaseHealth &health) { return ReasonsText(health); }},
    };
    return table;
}

// Tabs and line breaks would break the table's and the history's lines: each becomes a blank.
} // namespace

std::string HealthColumnText(const HealthColumnInfo &column, const DatabaseHealth &health)
{
    // A null number marks a text column. Its function gets the whole health, so the name, the
    // verdict and the reasons can be written even without figures.
    if (!column.number)
        return column.text(health);
    // Unread figures give an empty cell rather than 0; HistoryOf relies on this to pass over such
    // lines.
    return health.figures ? std::to_string(column.number(*health.figures)) : std::string();
}

const std::vector<HealthColumnInfo> &HealthColumns()
{
    return columns();
}

const HealthColumnInfo &HealthColumnOf(HealthColumn column)
{
    // at() throws std::out_of_range for an enumerator without a row instead of reading past the
    // table.
    return columns().at(static_cast<std::size_t>(column));
}

std::vector<std::string> HealthColumnNames()
{
    return ColumnNamesOf(columns());
}

// Compares exactly with name, not with the window's caption: "Naechste" gives 5, "Nächste" gives
// -1.
int HealthColumnIndex(const std::string &name)
{
    const std::vector<HealthColumnInfo> &table = columns();
    for (std::size_t index = 0; index < table.size(); ++index)
        if (name == table[index].name)
            return static_cast<int>(index);
    return -1;
}

std::vector<std::string> HealthCells(const DatabaseHealth &health)
{
    return CellsOf(columns(), health, HealthColumnText);
}
