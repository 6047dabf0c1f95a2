#include "cli/HealthTable.h"

namespace {

std::string number(std::uint64_t value)
{
    return std::to_string(value);
}

} // namespace

const TextRow &HealthColumnNames()
{
    static const TextRow names = {
        "Datenbank", "Zustand",      "Seitengroesse", "ODS",          "Groesse",
        "Naechste",  "OIT",          "OAT",           "OST",          "Abstand",
        "Sweep",     "ForcedWrites", "Abschaltung",   "Verbindungen", "AeltesteTransaktion",
        "Gruende",
    };
    return names;
}

TextRow HealthCells(const DatabaseHealth &health)
{
    TextRow cells = {OneLine(health.database), HealthLevelText(health.level)};
    if (health.figures) {
        const DatabaseFigures &figures = *health.figures;
        cells.insert(cells.end(),
                     {number(static_cast<std::uint64_t>(figures.pageSize)), OdsText(figures),
                      number(figures.SizeBytes()), number(figures.nextTransaction),
                      number(figures.oldestTransaction), number(figures.oldestActive),
                      number(figures.oldestSnapshot), number(figures.Gap()),
                      number(figures.sweepInterval), figures.forcedWrites ? "an" : "aus",
                      ShutdownModeText(figures.shutdown),
                      number(static_cast<std::uint64_t>(figures.otherAttachments)),
                      figures.oldestActiveOwner ? OneLine(OwnerText(*figures.oldestActiveOwner))
                                                : std::string()});
    } else {
        cells.resize(HealthColumnNames().size() - 1);
    }
    cells.push_back(OneLine(ReasonsText(health)));
    return cells;
}

std::string FormatHealthTable(const std::vector<DatabaseHealth> &databases, bool tabSeparated)
{
    std::vector<TextRow> table = {HealthColumnNames()};
    for (const DatabaseHealth &health : databases)
        table.push_back(HealthCells(health));
    if (tabSeparated)
        return TabSeparatedText(table);
    std::vector<bool> rightAligned(HealthColumnNames().size(), false);
    for (std::size_t column = 2; column <= 13; ++column)
        rightAligned[column] = column != 3 && column != 11 && column != 12; // the numbers
    return AlignedText(table, rightAligned);
}
