/*
 * Helps while a date, time or number is typed: it filters single keys, expands short input to full
 * form and supplies the current date or time as text. CompleteInput picks the completion by kind
 * and is used by CheckText as well as by the day shifting inside FilterCheckKey. That shifting in
 * turn parses with ParseDate, so this code and the input check depend on each other. Completion
 * fills in and limits values but mostly leaves the verdict on validity to the check.
 */
#include "controls/InputCompletion.h"

#include "controls/InputCheck.h"

#include <cstdio>
#include <optional>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The control characters every kind lets through: Ctrl+C, Backspace, line feed, carriage return,
// Ctrl+V, Ctrl+X and Escape.
bool isPassedControl(char c)
{
    return c == 3 || c == 8 || c == 10 || c == 13 || c == 22 || c == 24 || c == 27;
}

bool contains(const std::string &text, char c)
{
    return text.find(c) != std::string::npos;
}

// A whole number: optional leading blanks, an optional sign, digits.
std::optional<long> wholeNumber(const std::string &text)
{
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (text[at] == '-' || text[at] == '+')
        negative = text[at++] == '-';
    // Nine digits at most, so the value fits a long even where that has 32 bits.
    if (at == text.size() || text.size() - at > 9)
        return std::nullopt;
    long value = 0;
    for (; at < text.size(); ++at) {
        if (!isDigit(text[at]))
            return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

std::string twoDigits(long value)
{
    // Large enough for any 64-bit long with its sign; the width in the format is a minimum, so
    // longer values are not cut.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02ld", value);
    return buffer;
}

std::string fourDigits(long value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04ld", value);
    return buffer;
}

// Step 1 of the date completion: separators for input typed as digits only.
std::string spreadDateDigits(const std::string &text, const platform::DateTime &today, char sep)
{
    const std::string month = std::to_string(today.month);
    const std::string year = std::to_string(today.year);
    // The length alone decides, with the digits taken as day, month, year. In June 2024 "5"
    // becomes "05.6.2024"; completeDate pads the month afterwards. Other lengths, such as three or
    // five, come back unchanged.
    switch (text.size()) {
    case 1:
        return "0" + text + sep + month + sep + year;
    case 2:
        return text + sep + month + sep + year;
    case 4:
        return text.substr(0, 2) + sep + text.substr(2, 2) + sep + year;
    case 6: {
        const auto shortYear = wholeNumber(text.substr(4, 2));
        // The same split at 80 as in ParseDate: "311279" ends in 2079, "311280" in 1980.
        const std::string fullYear
            = shortYear ? std::to_string(*shortYear < 80 ? *shortYear + 2000 : *shortYear + 1900)
                        : text.substr(4, 2);
        return text.substr(0, 2) + sep + text.substr(2, 2) + sep + fullYear;
    }
    case 8:
        return text.substr(0, 2) + sep + text.substr(2, 2) + sep + text.substr(4, 4);
    default:
        return text;
    }
}

std::string completeDate(const std::string &input, const platform::DateTime &today, char sep)
{
    const std::string text = contains(input, sep) ? input : spreadDateDigits(input, today, sep);
    const std::size_t first = text.find(sep);
    // Still no separator after the spreading means the length fits no short form; the text goes
    // back as typed for the check to judge.
    if (first == std::string::npos)
        return text;
    const std::size_t second = text.find(sep, first + 1);
    const std::string dayPart = text.substr(0, first);
    const std::string monthPart = second == std::string::npos
                                      ? text.substr(first + 1)
                                      : text.substr(first + 1, second - first - 1);
    const std::string yearPart
        = second == std::string::npos ? std::string() : text.substr(second + 1);

    // A part that is missing or no number takes today's value, so "15." becomes the 15th of the
    // current month.
    long day = wholeNumber(dayPart).value_or(today.day);
    long month = wholeNumber(monthPart).value_or(today.month);
    long year = wholeNumber(yearPart).value_or(today.year);
    // A year below 80 lies in this century; 80 to 999 have 1900 added (123 is 2023). A year of four
    // digits stands as typed, so 1850 stays 1850.
    if (year < 80)
        year += 2000;
    else if (year < 1000)
        year += 1900;
    // Values beyond the calendar are pulled to its nearest end instead of being refused: month 0
    // becomes 1 and month 13 becomes 12.
    if (month == 0)
        month = 1;
    else if (month > 12)
        month = 12;
    if (year < 1 || year > 9999 || month < 1 || day < 0)
        return text; // no date can be formed
    // The last day depends on the year and the corrected month, so it is looked up after both are
    // settled: "31.2.2023" becomes 28.02.2023, while 2024 gives the 29th.
    const long lastDay = platform::DaysInMonth(static_cast<int>(year), static_cast<int>(month));
    if (day == 0)
        day = 1;
    else if (day > lastDay)
        day = lastDay;
    return twoDigits(day) + sep + twoDigits(month) + sep + fourDigits(year);
}

// Length and place of the first separator together select the form: "7" becomes 7:00:00, "7:5"
// becomes 7:05:00, "1230" becomes 12:30:00 and "123045" becomes 12:30:45. A text that matches no
// form is returned as it is; the values themselves are not tested here.
std::string completeTime(const std::string &text, char sep)
{
    const std::size_t found = text.find(sep);
    const std::size_t position = found == std::string::npos ? 0 : found + 1; // 1-based, 0: none
    const std::string seconds = std::string(1, sep) + "00";
    switch (text.size()) {
    case 1:
    case 2:
        if (position == 0)
            return text + sep + "00" + seconds;
        break;
    case 3:
        if (position == 2)
            return text.substr(0, 1) + sep + "0" + text.substr(2, 1) + seconds;
        break;
    case 4:
        if (position == 2)
            return text.substr(0, 1) + sep + text.substr(2, 2) + seconds;
        if (position == 3)
            return text.substr(0, 2) + sep + "0" + text.substr(3, 1) + seconds;
        if (position == 0)
            return text.substr(0, 2) + sep + text.substr(2, 2) + seconds;
        break;
    case 5:
        if (position == 3)
            return text.substr(0, 2) + sep + text.substr(3, 2) + seconds;
        break;
    case 6:
        if (position == 0)
            return text.substr(0, 2) + sep + text.substr(2, 2) + sep + text.substr(4, 2);
        break;
    default:
        break;
    }
    return text;
}

std::string twoCharacterPart(const std::string &part)
{
    if (part.empty())
        return "00";
    return part.size() == 1 ? "0" + part : part;
}

// Returns hours and minutes padded to at least two characters, or a refusal with a message. The
// sign is taken off first and put back at the end, so both kinds share the steps between.
Completion completeHoursMinutes(const std::string &input, int kind, char sep)
{
    const bool negative = !input.empty() && input[0] == '-';
    std::string text = negative ? input.substr(1) : input;
    // An empty text or a lone minus is handed back as accepted, since there is nothing to
    // complete.
    if (text.empty())
        return {true, input, {}};
    if (!contains(text, sep)) {
        // The last two of three or more digits are the minutes: "12345" becomes 123:45 and "730"
        // becomes 07:30. One or two digits are hours: "7" becomes 07:00.
        if (text.size() >= 4)
            text = text.substr(0, text.size() - 2) + sep + text.substr(text.size() - 2);
        else if (text.size() == 3)
            text = "0" + text.substr(0, 1) + sep + text.substr(1);
        else if (text.size() == 2)
            text = text + sep + "00";
        else
            text = "0" + text + sep + "00";
    }
    const std::size_t at = text.find(sep);
    const std::string hours = twoCharacterPart(text.substr(0, at));
    // Only two characters after the separator are used, so "7:305" becomes 07:30.
    const std::string minutes = twoCharacterPart(text.substr(at + 1, 2));

    bool accepted = false;
    if (kind == kCompleteHoursMinutes)
        accepted
            = !negative && ((hours < "24" && minutes < "60") || (hours == "24" && minutes == "00"));
    else
        accepted = minutes < "60" && hours >= "00";
    // The refusal carries no text, so a caller must keep its own copy, as CheckText does.
    if (!accepted)
        return {false, {}, kInvalidTimeMessage};
    return {true, (negative ? "-" : "") + hours + sep + minutes, {}};
}

// "+" and "-" in date input: the date one day later or earlier, if the text is a date.
std::optional<std::string> shiftedDate(const std::string &text, int days,
                                       const platform::DateTime &today,
                                       const platform::FormatSettings &settings)
{
    // Completing first lets a short text such as "31.12" be shifted too.
    const Completion completed = CompleteInput(text, kCompleteDate, today, settings);
    const auto date = ParseDate(completed.text, today, settings);
    if (!date)
        return std::nullopt;
    // Counting in day numbers carries over month and year ends: one day after 31.12.2023 is
    // 01.01.2024.
    const platform::DateTime shifted
        = platform::DateOfDayNumber(platform::DayNumber(date->year, date->month, date->day) + days);
    return platform::FormatDateTime(settings.shortDateFormat, shifted, settings);
}

} // namespace

int CountChar(char c, const std::string &text)
{
    int count = 0;
    for (char each : text)
        count += each == c ? 1 : 0;
    return count;
}

// Passed leaves the key as it is. Refused sets it to 0. Consumed also sets it to 0 but has already
// replaced the text, so the caller must take over both arguments.
KeyVerdict FilterCheckKey(char &key, std::string &text, int kind, const platform::DateTime &today,
                          const platform::FormatSettings &settings)
{
    if (kind == kCompleteNothing || isDigit(key) || isPassedControl(key))
        return KeyVerdict::Passed;
    bool passes = false;
    switch (kind) {
    case kCompleteInteger:
        // Only a second minus is stopped; the place of the first is unknown here, so "5-" can be
        // typed and is refused later by ParseInteger.
        passes = key == '-' && !contains(text, '-');
        break;
    case kCompleteReal:
        passes = (key == '-' || key == settings.decimalSeparator) && !contains(text, key);
        break;
    case kCompleteDate:
        // Tested before the shift keys: where the date separator is itself '-', that key separates
        // and does not move the date back.
        if (key == settings.dateSeparator) {
            passes = CountChar(key, text) < 2;
        } else if (key == '+' || key == '-') {
            // The direction is read from the key before the next line clears it, which happens
            // whether or not the text was a date.
            const auto shifted = shiftedDate(text, key == '+' ? 1 : -1, today, settings);
            key = 0;
            if (!shifted)
                return KeyVerdict::Refused;
            text = *shifted;
            return KeyVerdict::Consumed;
        }
        break;
    case kCompleteTime:
        // Two separators leave room for seconds; the kinds without seconds below allow just one.
        passes = key == settings.timeSeparator && CountChar(key, text) < 2;
        break;
    case kCompleteHoursMinutes:
        passes = key == settings.timeSeparator && !contains(text, key);
        break;
    case kCompleteDuration:
        passes = (key == settings.timeSeparator || key == '-') && !contains(text, key);
        break;
    default:
        break;
    }
    if (!passes)
        key = 0;
    return passes ? KeyVerdict::Passed : KeyVerdict::Refused;
}

// Only the two hour and minute kinds can report failure. The others return ok even for text they
// could not complete, so ok alone does not prove a valid value.
Completion CompleteInput(const std::string &text, int kind, const platform::DateTime &today,
                         const platform::FormatSettings &settings)
{
    switch (kind) {
    case kCompleteDate:
        return {true, completeDate(text, today, settings.dateSeparator), {}};
    case kCompleteTime:
        return {true, completeTime(text, settings.timeSeparator), {}};
    case kCompleteHoursMinutes:
    case kCompleteDuration:
        return completeHoursMinutes(text, kind, settings.timeSeparator);
    default:
        return {true, text, {}};
    }
}

std::string CurrentDateTimeText(DateTimeKey key, KeyModifiers modifiers, int kind,
                                const platform::DateTime &now,
                                const platform::FormatSettings &settings)
{
    // Reacts to Ctrl without Shift or Alt only; an empty result means that this key supplies no
    // text.
    if (key == DateTimeKey::Other || !modifiers.control || modifiers.shift || modifiers.alt)
        return {};
    switch (kind) {
    case kCompleteDate:
        return platform::FormatDateTime(settings.shortDateFormat, now, settings);
    case kCompleteTime:
        return platform::FormatDateTime(settings.longTimeFormat, now, settings);
    case kCompleteHoursMinutes:
    case kCompleteDuration:
        // Built by hand in the same two-digit form that completeHoursMinutes produces, without
        // seconds.
        return twoDigits(now.hour) + settings.timeSeparator + twoDigits(now.minute);
    default:
        return {};
    }
}

std::string RemoveThousandSeparators(const std::string &text,
                                     const platform::FormatSettings &settings)
{
    std::string result;
    result.reserve(text.size());
    // Removes the separator wherever it stands, without checking the groups: with a dot, "1.2.3"
    // becomes "123".
    for (char c : text) {
        if (c != settings.thousandSeparator)
            result += c;
    }
    return result;
}
