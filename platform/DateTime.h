#pragma once

#include "platform/FormatSettings.h"

#include <string>
#include <string_view>

// A calendar date with a time of day, and its text in the program's formats.
namespace platform {

struct DateTime
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0; // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool operator==(const DateTime &) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Days since 30.12.1899 (day 0), the epoch of the program's date values; and back.
long DayNumber(int year, int month, int day);
DateTime DateOfDayNumber(long dayNumber);

// Writes a date and time by a pattern: d dd M MM yy yyyy h hh n nn s ss z zzz; "/" stands for the
// date separator and ":" for the time separator; text in double or single quotes and every other
// character are copied as they stand.
std::string FormatDateTime(std::string_view pattern, const DateTime &value,
                           const FormatSettings &settings = CurrentFormatSettings());

// The short date format followed by a blank and the long time format.
std::string DateTimeText(const DateTime &value,
                         const FormatSettings &settings = CurrentFormatSettings());

} // namespace platform
