#include "operations/HealthHistory.h"

#include "platform/TextRules.h"
#include "settings/SettingsStore.h"

#include <cstdio>
#include <ctime>

namespace {

// The history's columns: time stamp, then Datenbank, Zustand, ..., Naechste (6), OAT (8),
// Abstand (10).
constexpr size_t kDatabase = 1;
constexpr size_t kNext = 6;
constexpr size_t kOat = 8;
constexpr size_t kGap = 10;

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
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    return static_cast<std::int64_t>(timegm(&parts));
}

std::vector<HistoryPoint> HistoryOf(const std::string &text, const std::string &database,
                                    std::int64_t since)
{
    std::vector<HistoryPoint> points;
    for (const std::string &line : platform::SplitLines(text)) {
        const std::vector<std::string> cells = platform::SplitFields(line, '\t');
        if (cells.size() <= kGap || cells[kDatabase] != database)
            continue;
        HistoryPoint point;
        point.time = ParseUtcTimeStamp(cells[0]);
        if (point.time < since || !wholeNumber(cells[kNext], point.nextTransaction)
            || !wholeNumber(cells[kOat], point.oldestActive)
            || !wholeNumber(cells[kGap], point.gap))
            continue;
        points.push_back(point);
    }
    return points;
}

std::string ReadHealthHistoryFile()
{
    return ReadProgramString("Zustand", "Verlauf", kDefaultHealthHistory);
}
