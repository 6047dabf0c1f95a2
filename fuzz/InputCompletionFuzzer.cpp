// The input completion, key filter and check of the checked edit on arbitrary text, in every kind
// and mode and with the formats a system may have:
// - nothing throws, whatever the text;
// - a check that passes leaves a text that the mode's conversion accepts;
// - a completion that succeeds is not refused by a second completion of its own result.
#include "controls/InputCheck.h"
#include "controls/InputCompletion.h"
#include "fuzz/FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// With WK_FUZZ_VERBOSE set, each input's case is printed: for reading a finding.
void describe(const platform::FormatSettings &formats, const platform::DateTime &today,
              tCheckMode mode, const std::string &text, const CheckOutcome &outcome)
{
    if (!std::getenv("WK_FUZZ_VERBOSE"))
        return;
    std::fprintf(stderr,
                 "format %s date '%c' time '%c' decimal '%c' thousand '%c' today %d-%d-%d mode %d "
                 "text [%s] -> valid %d text [%s]\n",
                 formats.shortDateFormat.c_str(), formats.dateSeparator, formats.timeSeparator,
                 formats.decimalSeparator, formats.thousandSeparator, today.year, today.month,
                 today.day, static_cast<int>(mode), text.c_str(), outcome.valid,
                 outcome.text.c_str());
}

// The program's two conventions (German, and English for other locales) and a few more whose date
// format agrees with its separator, as a system's regional settings always do.
platform::FormatSettings chooseFormats(FuzzedDataProvider &data)
{
    struct DateConvention
    {
        const char *format;
        char separator;
    };
    static const DateConvention dates[]
        = {{"dd.MM.yyyy", '.'}, {"M/d/yyyy", '/'}, {"d.M.yyyy", '.'},
           {"dd/MM/yyyy", '/'}, {"MM/dd/yy", '/'}, {"yyyy-MM-dd", '-'}};
    struct NumberConvention
    {
        char decimal;
        char thousand;
    };
    static const NumberConvention numbers[] = {{',', '.'}, {'.', ','}, {',', ' '}, {'.', '\''}};
    static const char timeSeparators[] = {':', '.'};
    const DateConvention date = data.PickValueInArray(dates);
    const NumberConvention number = data.PickValueInArray(numbers);
    platform::FormatSettings formats;
    formats.shortDateFormat = date.format;
    formats.dateSeparator = date.separator;
    formats.decimalSeparator = number.decimal;
    formats.thousandSeparator = number.thousand;
    formats.timeSeparator = data.PickValueInArray(timeSeparators);
    return formats;
}

platform::DateTime chooseToday(FuzzedDataProvider &data)
{
    platform::DateTime today;
    today.year = data.ConsumeIntegralInRange(1900, 2199);
    today.month = data.ConsumeIntegralInRange(1, 12);
    today.day = data.ConsumeIntegralInRange(1, platform::DaysInMonth(today.year, today.month));
    return today;
}

void checkAccepted(const CheckOutcome &outcome, tCheckMode mode, const platform::DateTime &today,
                   const platform::FormatSettings &formats)
{
    if (!outcome.valid || outcome.text.empty())
        return;
    const std::string plain = RemoveThousandSeparators(outcome.text, formats);
    switch (mode) {
    case tCheckMode::cInteger:
        FUZZ_CHECK(ParseInteger(plain).has_value());
        break;
    case tCheckMode::cReal:
        FUZZ_CHECK(ParseReal(plain, formats).has_value());
        break;
    case tCheckMode::cDate:
        FUZZ_CHECK(ParseDate(outcome.text, today, formats).has_value());
        break;
    case tCheckMode::cTime:
    case tCheckMode::cHHMM:
        FUZZ_CHECK(ParseTime(outcome.text, formats).has_value());
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const platform::FormatSettings formats = chooseFormats(data);
    const platform::DateTime today = chooseToday(data);
    const auto mode = static_cast<tCheckMode>(data.ConsumeIntegralInRange(0, 6));
    CheckSettings settings;
    settings.mode = mode;
    settings.emptyIsValid = data.ConsumeBool();
    settings.separator = data.ConsumeBool();
    settings.errorActions
        = data.ConsumeBool() ? tErrorActions {tErrorAction::eBeep} : tErrorActions {};
    char key = data.ConsumeIntegral<char>();
    const std::string text = data.ConsumeRemainingBytesAsString();

    try {
        const int kind = CompletionKind(mode);
        const Completion completion = CompleteInput(text, kind, today, formats);
        if (completion.ok && kind != kCompleteNothing) {
            const Completion again = CompleteInput(completion.text, kind, today, formats);
            FUZZ_CHECK(again.ok);
        }
        std::string edited = text;
        FilterCheckKey(key, edited, kind, today, formats);
        const CheckOutcome outcome = CheckText(text, settings, today, formats);
        describe(formats, today, mode, text, outcome);
        checkAccepted(outcome, mode, today, formats);
        WithThousandSeparators(text, mode, formats);
        RemoveThousandSeparators(text, formats);
    } catch (...) {
        FUZZ_CHECK(!"no exception leaves the completion or the check");
    }
    return 0;
}
