#include "platform/DateTime.h"

#include <cstdio>

namespace platform {
namespace {

std::string padded(int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

int runLength(std::string_view pattern, std::size_t at)
{
    std::size_t end = at;
    while (end < pattern.size() && (pattern[end] | 0x20) == (pattern[at] | 0x20))
        ++end;
    return static_cast<int>(end - at);
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

// Civil-from-days arithmetic (proleptic Gregorian calendar), shifted to the 1899-12-30 epoch.
long DayNumber(int year, int month, int day)
{
    const long y = year - (month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long daysSince1970 = era * 146097 + dayOfEra - 719468;
    return daysSince1970 + 25569;
}

DateTime DateOfDayNumber(long dayNumber)
{
    const long z = dayNumber - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    DateTime date;
    date.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

std::string FormatDateTime(std::string_view pattern, const DateTime &value,
                           const FormatSettings &settings)
{
    std::string text;
    bool afterHour = false; // "m" right after an hour means minutes, as in "hh:mm"
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == '"' || c == '\'') {
            const std::size_t end = pattern.find(c, at + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            text.append(pattern.substr(at + 1, stop - at - 1));
            at = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        const int length = runLength(pattern, at);
        const int width = length >= 2 ? 2 : 1;
        const char letter = static_cast<char>(c | 0x20);
        if (letter == 'd') {
            text += padded(value.day, width);
        } else if (letter == 'm') {
            text += padded(c == 'm' && afterHour ? value.minute : value.month, width);
        } else if (letter == 'y') {
            text += length <= 2 ? padded(value.year % 100, 2) : padded(value.year, 4);
        } else if (letter == 'h') {
            text += padded(value.hour, width);
        } else if (letter == 'n') {
            text += padded(value.minute, width);
        } else if (letter == 's') {
            text += padded(value.second, width);
        } else if (letter == 'z') {
            text += padded(value.millisecond, length >= 3 ? 3 : 1);
        } else if (c == '/') {
            text.append(static_cast<std::size_t>(length), settings.dateSeparator);
        } else if (c == ':') {
            text.append(static_cast<std::size_t>(length), settings.timeSeparator);
        } else {
            text.append(pattern.substr(at, static_cast<std::size_t>(length)));
        }
        if (letter == 'h')
            afterHour = true;
        else if (letter >= 'a' && letter <= 'z')
            afterHour = false;
        at += static_cast<std::size_t>(length);
    }
    return text;
}

std::string DateTimeText(const DateTime &value, const FormatSettings &settings)
{
    return FormatDateTime(settings.shortDateFormat, value, settings) + ' '
           + FormatDateTime(settings.longTimeFormat, value, settings);
}

} // namespace platform
