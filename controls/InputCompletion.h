#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <string>

// Key filter and completion of short input for the checked edit, free of any user interface so that
// other parts (and the suites) can use them. Every separator is the program's current one.
// The completion kind is the check mode less one.
constexpr int kCompleteInteger = 0;
constexpr int kCompleteReal = 1;
constexpr int kCompleteDate = 2;
constexpr int kCompleteTime = 3;
constexpr int kCompleteHoursMinutes = 4;
constexpr int kCompleteDuration = 5;
constexpr int kCompleteNothing = -1; // the unchecked mode

// The message of a refused hours-and-minutes value.
inline constexpr const char *kInvalidTimeMessage = "Die eingegebene Zeit ist ungültig.";

int CountChar(char c, const std::string &text);

// What the key filter did with a typed character.
enum class KeyVerdict {
    Passed, // the character takes effect
    Refused, // dropped with the default beep
    Consumed // a command: dropped without a beep (the text may have changed)
};

// Lets the character through or refuses it by the kind's rules. "+" and "-" in date input move the
// date by one day: the text changes and the key becomes 0. A refused key also becomes 0.
KeyVerdict FilterCheckKey(char &key, std::string &text, int kind, const platform::DateTime &today,
                          const platform::FormatSettings &settings
                          = platform::CurrentFormatSettings());

struct Completion
{
    bool ok = true;
    std::string text; // the completed text when ok
    std::string error; // the conversion error's message otherwise
};

// Completes short input: a bare day becomes a full date, "1230" a time, and so on.
Completion CompleteInput(const std::string &text, int kind, const platform::DateTime &today,
                         const platform::FormatSettings &settings
                         = platform::CurrentFormatSettings());

// Keys and modifiers of the "current date or time" command.
enum class DateTimeKey { Insert, Period, Other };
struct KeyModifiers
{
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The text that Ctrl+Insert or Ctrl+period (Ctrl alone) puts into a field of the kind, else empty.
std::string CurrentDateTimeText(DateTimeKey key, KeyModifiers modifiers, int kind,
                                const platform::DateTime &now,
                                const platform::FormatSettings &settings
                                = platform::CurrentFormatSettings());

std::string RemoveThousandSeparators(const std::string &text,
                                     const platform::FormatSettings &settings
                                     = platform::CurrentFormatSettings());
