#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <cstdint>
#include <optional>
#include <string>

// The input check of the checked edit by its check mode, and the number, date and time conversions
// it rests on, in the program's current formats.
enum class tCheckMode { cNone, cInteger, cReal, cDate, cTime, cHHMM, cHHMMDuration };

enum class tErrorAction { eClearField = 1, eDoNotExit = 2, eBeep = 4 };

// A set of error actions.
class tErrorActions
{
public:
    tErrorActions() = default;
    tErrorActions(std::initializer_list<tErrorAction> actions)
    {
        for (tErrorAction action : actions)
            m_bits |= static_cast<unsigned>(action);
    }
    bool Contains(tErrorAction action) const { return m_bits & static_cast<unsigned>(action); }
    bool IsEmpty() const { return m_bits == 0; }
    bool operator==(const tErrorActions &) const = default;

private:
    unsigned m_bits = 0;
};

// The completion kind of a check mode (kCompleteNothing for cNone).
int CompletionKind(tCheckMode mode);

// Conversions as the check uses them; nullopt when the text is no such value.
std::optional<std::int32_t> ParseInteger(const std::string &text);
std::optional<double> ParseReal(const std::string &text, const platform::FormatSettings &settings
                                                         = platform::CurrentFormatSettings());
// A date in the order of the short date format; a missing year is the current one.
std::optional<platform::DateTime>
ParseDate(const std::string &text, const platform::DateTime &today,
          const platform::FormatSettings &settings = platform::CurrentFormatSettings());
// A time of day: hours, minutes and optional seconds.
std::optional<platform::DateTime> ParseTime(const std::string &text,
                                            const platform::FormatSettings &settings
                                            = platform::CurrentFormatSettings());

// A number with thousand separators and up to six decimals (the format "0,.######").
std::string FormatWithThousands(double value, const platform::FormatSettings &settings
                                              = platform::CurrentFormatSettings());

// The text reformatted with thousand separators when it is a number of the mode, else unchanged.
std::string WithThousandSeparators(const std::string &text, tCheckMode mode,
                                   const platform::FormatSettings &settings
                                   = platform::CurrentFormatSettings());

struct CheckSettings
{
    tCheckMode mode = tCheckMode::cNone;
    bool emptyIsValid = true;
    tErrorActions errorActions;
    bool separator = false;
};

struct CheckOutcome
{
    bool valid = true;
    std::string text; // what the field should hold afterwards
    bool beep = false; // the error sound is due
};

// The check of a field's text: completion, validation, the empty rule, thousand separators and
// the error actions, as one pure step.
CheckOutcome CheckText(const std::string &fieldText, const CheckSettings &settings,
                       const platform::DateTime &today,
                       const platform::FormatSettings &formats = platform::CurrentFormatSettings());
