/*
 * Writes looks at databases as tab-separated lines and reads such text back into the points of one
 * database. Writing takes the cells from the column table; reading splits a line, finds cells by
 * column name through the same table and turns the needed ones into numbers. A line that fails one
 * of these steps is dropped alone, and the lines after it are still read.
 */
#include "health/HealthHistory.h"

#include "health/HealthColumns.h"
#include "platform/TextRules.h"
#include "settings/SettingsStore.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <utility>

namespace {

// Takes digits only, as std::stoull would also accept leading blanks and a minus sign. Nineteen
// digits give at most 9999999999999999999, which fits into 64 bits, so the conversion cannot
// overflow. On false, value stays untouched.
bool wholeNumber(const std::string &text, std::uint64_t &value)
{
    if (text.empty() || text.size() > 19
        || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(text);
    return true;
}

} // namespace

std::int64_t ParseUtcTimeStamp(const std::string &text)
{
    std::tm parts {};
    int year = 0;
    int month = 0;
    char zone = 0;
    if (text.size() != 20
        || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &parts.tm_mday,
                       &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &zone)
               != 7
        || zone != 'Z')
        return -1;
    // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. timegm
    // takes the parts as UTC whatever the local time zone is.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    return static_cast<std::int64_t>(timegm(&parts));
}

std::string UtcTimeStampOf(std::int64_t seconds)
{
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm parts {};
    gmtime_r(&value, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string HealthHistoryLines(const std::vector<DatabaseHealth> &databases,
                               const std::string &timeStamp)
{
    std::string lines;
    for (const DatabaseHealth &health : databases) {
        lines += timeStamp;
        for (const std::string &cell : HealthCells(health))
            lines += "\t" + cell;
        lines += "\n";
    }
    return lines;
}

const std::string &HistoryLine::Cell(const std::string &columnName) const
{
    // Static, so that the reference stays valid after the call; a reference to a found cell lives
    // only as long as this line's cells.
    static const std::string none;
    const int index = HealthColumnIndex(columnName);
    return index < 0 || static_cast<std::size_t>(index) >= cells.size()
               ? none
               : cells[static_cast<std::size_t>(index)];
}

std::optional<HistoryLine> ReadHistoryLine(const std::string &line)
{
    std::vector<std::string> cells = platform::SplitFields(line, '\t');
    if (cells.size() < 2)
        return std::nullopt;
    HistoryLine read;
    read.timeStamp = std::move(cells.front());
    read.cells.assign(std::make_move_iterator(cells.begin() + 1),
                      std::make_move_iterator(cells.end()));
    return read;
}

std::vector<HistoryPoint> HistoryOf(const std::string &text, const std::string &database,
                                    std::int64_t since)
{
    const std::string databaseColumn = HealthColumnOf(HealthColumn::eDatabase).name;
    const std::string nextColumn = HealthColumnOf(HealthColumn::eNext).name;
    const std::string oatColumn = HealthColumnOf(HealthColumn::eOat).name;
    const std::string gapColumn = HealthColumnOf(HealthColumn::eGap).name;
    std::vector<HistoryPoint> points;
    for (const std::string &written : platform::SplitLines(text)) {
        const std::optional<HistoryLine> line = ReadHistoryLine(written);
        if (!line || line->Cell(databaseColumn) != database)
            continue;
        HistoryPoint point;
        point.time = ParseUtcTimeStamp(line->timeStamp);
        // A stamp that is not understood parses to -1 and so falls before any since of 0 or more.
        // A look without figures left these cells empty, which wholeNumber refuses.
        if (point.time < since || !wholeNumber(line->Cell(nextColumn), point.nextTransaction)
            || !wholeNumber(line->Cell(oatColumn), point.oldestActive)
            || !wholeNumber(line->Cell(gapColumn), point.gap))
            continue;
        points.push_back(point);
    }
    return points;
}

std::string ReadHealthHistoryFile()
{
    return ReadSetting(kHealthHistoryKey);
}
