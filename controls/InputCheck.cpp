/*
 * Decides whether the text of an input field is valid for its check mode and what the field should
 * hold afterwards. CheckText drives the rest: it completes short date and time input through
 * CompleteInput, parses the result with the function for the mode, applies the rule for empty
 * fields and finally reformats or clears the text. The parsers return nullopt instead of throwing,
 * and they work on the caller's format settings and date, so the same arguments give the same
 * result.
 */
#include "controls/InputCheck.h"

#include "controls/InputCompletion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Removes only the space character at both ends, no tabs or line breaks; a text of nothing but
// blanks becomes empty.
std::string trimmedBlanks(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// An empty text counts as no number, which also keeps std::stoi in ParseDate and ParseTime from
// seeing an empty part.
bool allDigits(const std::string &text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// Empty parts are kept, so "1..2" gives three parts and the parsers can refuse the middle one.
// Even an empty text gives one part.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// The order of day, month and year in a date pattern, as the letters 'd', 'm', 'y'.
std::string dateOrder(const std::string &pattern)
{
    // Only the first occurrence of each letter counts: "dd.MM.yyyy" gives "dmy" and "yyyy-mm-dd"
    // gives "ymd". Setting bit 0x20 turns an ASCII capital into its small letter.
    std::string order;
    for (char c : pattern) {
        const char letter = static_cast<char>(c | 0x20);
        if ((letter == 'd' || letter == 'm' || letter == 'y')
            && order.find(letter) == std::string::npos)
            order += letter;
    }
    // ParseDate indexes the result and searches it for 'y', so it must hold all three letters; an
    // incomplete pattern falls back to "dmy".
    return order.size() == 3 ? order : "dmy";
}

// The check's own test of a signed duration such as "-12:30".
bool isDuration(const std::string &text, char separator)
{
    // Hours have no upper limit besides that of ParseInteger, so "100:30" is a duration, while
    // ":30" fails for lack of hours and "1:60" for its minutes.
    const std::string unsignedText = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    const std::size_t at = unsignedText.find(separator);
    if (at == std::string::npos || at == 0)
        return false;
    const std::string hours = unsignedText.substr(0, at);
    const std::string minutes = unsignedText.substr(at + 1);
    const auto hourValue = ParseInteger(hours);
    const auto minuteValue = ParseInteger(minutes);
    return hourValue && *hourValue >= 0 && minuteValue && *minuteValue >= 0 && *minuteValue <= 59;
}

std::string groupedDigits(const std::string &digits, char separator)
{
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three:
        // "1234567" gets one before index 1 (six left) and index 4 (three left), giving 1.234.567
        // with a dot.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

int CompletionKind(tCheckMode mode)
{
    // Relies on the completion kinds having the same order as tCheckMode, starting one lower:
    // cNone gives -1, cInteger 0 and cHHMMDuration 5. A mode added or moved in one list must be
    // matched in the other.
    return static_cast<int>(mode) - 1;
}

// Leading blanks and one sign are allowed; trailing blanks, a lone sign and values outside 32 bits
// give nullopt.
std::optional<std::int32_t> ParseInteger(const std::string &text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    std::size_t at = start;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+')
        ++at;
    const std::string digits = text.substr(at);
    if (!allDigits(digits))
        return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Lets 2147483648 through, one above the maximum, because with a minus sign it is the
        // lowest valid value; the test after the sign is applied refuses it when positive. Testing
        // after each digit also keeps value from overflowing on long input.
        if (value > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Copies the text piece by piece into a form std::from_chars reads, independent of the locale.
// With a decimal comma, "-1,5e3" becomes "-1.5e3" and yields -1500.
std::optional<double> ParseReal(const std::string &text, const platform::FormatSettings &settings)
{
    const std::string trimmed = trimmedBlanks(text);
    std::string plain; // the number in the "C" notation
    std::size_t at = 0;
    // A leading plus is dropped, since from_chars does not accept one.
    if (at < trimmed.size() && (trimmed[at] == '-' || trimmed[at] == '+'))
        plain += trimmed[at++] == '-' ? "-" : "";
    int mantissaDigits = 0;
    while (at < trimmed.size() && isDigit(trimmed[at])) {
        plain += trimmed[at++];
        ++mantissaDigits;
    }
    if (at < trimmed.size() && trimmed[at] == settings.decimalSeparator) {
        plain += '.';
        ++at;
        while (at < trimmed.size() && isDigit(trimmed[at])) {
            plain += trimmed[at++];
            ++mantissaDigits;
        }
    }
    // Digits on either side of the separator suffice, so ",5" and "5," are numbers but a separator
    // alone is not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (at < trimmed.size() && (trimmed[at] == 'e' || trimmed[at] == 'E')) {
        plain += 'e';
        ++at;
        if (at < trimmed.size() && (trimmed[at] == '-' || trimmed[at] == '+'))
            plain += trimmed[at++];
        if (at == trimmed.size() || !isDigit(trimmed[at]))
            return std::nullopt;
        while (at < trimmed.size() && isDigit(trimmed[at]))
            plain += trimmed[at++];
    }
    if (at != trimmed.size())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A number too large for a double, such as 1e999, is refused here although its form is
    // correct.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<platform::DateTime> ParseDate(const std::string &text,
                                            const platform::DateTime &today,
                                            const platform::FormatSettings &settings)
{
    const std::vector<std::string> parts = split(trimmedBlanks(text), settings.dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    std::string order = dateOrder(settings.shortDateFormat);
    // Without a year the remaining letters keep their order: "31.12" under "dmy" is read as day
    // and month, and the year stays that of today.
    if (parts.size() == 2)
        order.erase(order.find('y'), 1);
    platform::DateTime date;
    date.year = today.year;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // At most four digits per part, which also keeps std::stoi within its range.
        if (!allDigits(parts[i]) || parts[i].size() > 4)
            return std::nullopt;
        const int value = std::stoi(parts[i]);
        // One or two year digits are placed between 1980 and 2079: 79 becomes 2079 and 80 becomes
        // 1980. Longer years stand as typed.
        if (order[i] == 'd')
            date.day = value;
        else if (order[i] == 'm')
            date.month = value;
        else
            date.year = parts[i].size() <= 2 ? (value < 80 ? value + 2000 : value + 1900) : value;
    }
    if (!platform::IsValidDate(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

std::optional<platform::DateTime> ParseTime(const std::string &text,
                                            const platform::FormatSettings &settings)
{
    const std::vector<std::string> parts = split(trimmedBlanks(text), settings.timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // One digit is enough for a part, and missing seconds stay 0: "7:5" is 07:05:00.
        if (!allDigits(parts[i]) || parts[i].size() > 2)
            return std::nullopt;
        values[i] = std::stoi(parts[i]);
    }
    if (values[0] > 23 || values[1] > 59 || values[2] > 59)
        return std::nullopt;
    platform::DateTime time;
    time.hour = values[0];
    time.minute = values[1];
    time.second = values[2];
    return time;
}

std::string FormatWithThousands(double value, const platform::FormatSettings &settings)
{
    char buffer[400]; // room for the largest double with six decimals
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    const std::string fixed = buffer;

    const std::size_t point = fixed.find('.');
    std::string decimals = fixed.substr(point + 1);
    // Drops trailing zeros, so 2.500000 keeps only the 5 and a whole number shows no separator at
    // all.
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    const bool negative = fixed[0] == '-';
    const std::string digits = fixed.substr(negative ? 1 : 0, point - (negative ? 1 : 0));

    std::string text;
    // A tiny negative value that rounds to zero at six decimals is shown as 0, without a sign.
    if (negative && (digits != "0" || !decimals.empty()))
        text += '-';
    text += groupedDigits(digits, settings.thousandSeparator);
    if (!decimals.empty())
        text += settings.decimalSeparator + decimals;
    return text;
}

std::string WithThousandSeparators(const std::string &text, tCheckMode mode,
                                   const platform::FormatSettings &settings)
{
    // Grouping already in the text is removed first, so formatting a formatted number again does
    // not double its separators.
    const std::string plain = RemoveThousandSeparators(text, settings);
    if (mode == tCheckMode::cInteger) {
        if (const auto number = ParseInteger(plain))
            return FormatWithThousands(*number, settings);
    } else if (mode == tCheckMode::cReal) {
        if (const auto number = ParseReal(plain, settings))
            return FormatWithThousands(*number, settings);
    }
    return text;
}

CheckOutcome CheckText(const std::string &fieldText, const CheckSettings &check,
                       const platform::DateTime &today, const platform::FormatSettings &formats)
{
    const tCheckMode mode = check.mode;
    bool result = true;
    std::string working = fieldText;

    // Completion comes before validation, so that short input such as "0512" is judged as the full
    // date it stands for. If completion fails, the typed text is kept.
    if (mode == tCheckMode::cDate || mode == tCheckMode::cTime || mode == tCheckMode::cHHMM
        || mode == tCheckMode::cHHMMDuration) {
        const Completion completed = CompleteInput(working, CompletionKind(mode), today, formats);
        if (completed.ok)
            working = completed.text;
        else
            result = false;
    }

    std::optional<double> number;
    if (!working.empty()) {
        switch (mode) {
        case tCheckMode::cNone:
            break;
        case tCheckMode::cInteger:
            if (const auto value = ParseInteger(RemoveThousandSeparators(working, formats)))
                number = *value;
            else
                result = false;
            break;
        case tCheckMode::cReal:
            number = ParseReal(RemoveThousandSeparators(working, formats), formats);
            result = result && number.has_value();
            break;
        case tCheckMode::cDate:
            if (const auto date = ParseDate(working, today, formats)) {
                // A date with day number 1 or lower leaves the field empty but still counts as
                // valid; later dates are rewritten in the short date format.
                working = platform::DayNumber(date->year, date->month, date->day) > 1
                              ? platform::FormatDateTime(formats.shortDateFormat, *date, formats)
                              : std::string();
            } else {
                result = false;
            }
            break;
        case tCheckMode::cTime:
        case tCheckMode::cHHMM:
            result = result && ParseTime(working, formats).has_value();
            break;
        case tCheckMode::cHHMMDuration:
            result = isDuration(working, formats.timeSeparator);
            break;
        }
    }

    // Looks at the text as typed, not at the working copy, which the date branch may have emptied.
    if (fieldText.empty() && !check.emptyIsValid)
        result = false;

    // Only valid numbers are regrouped, from the parsed value rather than the text, so decimals
    // beyond the sixth are rounded away.
    if ((mode == tCheckMode::cInteger || mode == tCheckMode::cReal) && result && !fieldText.empty()
        && check.separator && number)
        working = FormatWithThousands(*number, formats);

    CheckOutcome outcome;
    // The error actions apply to a failed check only. Without eClearField the outcome keeps the
    // text, including what completion added to it.
    if (!result) {
        if (check.errorActions.Contains(tErrorAction::eClearField))
            working.clear();
        outcome.beep = check.errorActions.Contains(tErrorAction::eBeep);
    }
    outcome.valid = result;
    outcome.text = working;
    return outcome;
}
