#include "controls/InputCompletion.h"

#include <gtest/gtest.h>

namespace {

const platform::FormatSettings kGerman = platform::GermanFormatSettings();
const platform::DateTime kToday {2024, 12, 14, 9, 5, 7, 0};

TEST(CountCharTest, CountsEveryOccurrence)
{
    EXPECT_EQ(CountChar('.', ""), 0);
    EXPECT_EQ(CountChar('.', "1.2.3"), 2);
    EXPECT_EQ(CountChar(':', "1.2.3"), 0);
    EXPECT_EQ(CountChar('a', "aaa"), 3);
}

struct KeyCase
{
    int kind;
    const char *text;
    char key;
    KeyVerdict verdict;
    const char *textAfter;
};

class FilterCheckKeyTest : public testing::TestWithParam<KeyCase>
{
};

TEST_P(FilterCheckKeyTest, LetsThroughOrRefuses)
{
    const KeyCase &c = GetParam();
    char key = c.key;
    std::string text = c.text;
    EXPECT_EQ(FilterCheckKey(key, text, c.kind, kToday, kGerman), c.verdict)
        << "kind " << c.kind << " text '" << c.text << "' key '" << c.key << "'";
    EXPECT_EQ(text, c.textAfter);
    EXPECT_EQ(key, c.verdict == KeyVerdict::Passed ? c.key : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FilterCheckKeyTest,
    testing::Values(
        // Digits and the editing control characters pass in every kind.
        KeyCase {kCompleteInteger, "", '7', KeyVerdict::Passed, ""},
        KeyCase {kCompleteDate, "", 8, KeyVerdict::Passed, ""},
        KeyCase {kCompleteTime, "", 22, KeyVerdict::Passed, ""},
        KeyCase {kCompleteDuration, "", 27, KeyVerdict::Passed, ""},
        KeyCase {kCompleteReal, "", 13, KeyVerdict::Passed, ""},
        KeyCase {kCompleteNothing, "", 'x', KeyVerdict::Passed, ""},
        KeyCase {kCompleteNothing, "", '+', KeyVerdict::Passed, ""},
        KeyCase {kCompleteInteger, "12", 'a', KeyVerdict::Refused, "12"},
        KeyCase {kCompleteInteger, "12", '-', KeyVerdict::Passed, "12"},
        KeyCase {kCompleteInteger, "-12", '-', KeyVerdict::Refused, "-12"},
        KeyCase {kCompleteInteger, "12", ',', KeyVerdict::Refused, "12"},
        KeyCase {kCompleteReal, "12", ',', KeyVerdict::Passed, "12"},
        KeyCase {kCompleteReal, "1,2", ',', KeyVerdict::Refused, "1,2"},
        KeyCase {kCompleteReal, "1,2", '-', KeyVerdict::Passed, "1,2"},
        KeyCase {kCompleteReal, "-1", '-', KeyVerdict::Refused, "-1"},
        KeyCase {kCompleteReal, "1", '.', KeyVerdict::Refused, "1"},
        KeyCase {kCompleteDate, "5", '.', KeyVerdict::Passed, "5"},
        KeyCase {kCompleteDate, "5.3", '.', KeyVerdict::Passed, "5.3"},
        KeyCase {kCompleteDate, "5.3.", '.', KeyVerdict::Refused, "5.3."},
        KeyCase {kCompleteDate, "31.12.2024", '+', KeyVerdict::Consumed, "01.01.2025"},
        KeyCase {kCompleteDate, "01.03.2024", '-', KeyVerdict::Consumed, "29.02.2024"},
        KeyCase {kCompleteDate, "5", '+', KeyVerdict::Consumed, "06.12.2024"},
        KeyCase {kCompleteDate, "", '+', KeyVerdict::Refused, ""},
        KeyCase {kCompleteDate, "", ':', KeyVerdict::Refused, ""},
        KeyCase {kCompleteTime, "7", ':', KeyVerdict::Passed, "7"},
        KeyCase {kCompleteTime, "7:30", ':', KeyVerdict::Passed, "7:30"},
        KeyCase {kCompleteTime, "7:30:", ':', KeyVerdict::Refused, "7:30:"},
        KeyCase {kCompleteTime, "7", '-', KeyVerdict::Refused, "7"},
        KeyCase {kCompleteHoursMinutes, "7", ':', KeyVerdict::Passed, "7"},
        KeyCase {kCompleteHoursMinutes, "7:", ':', KeyVerdict::Refused, "7:"},
        KeyCase {kCompleteHoursMinutes, "7", '-', KeyVerdict::Refused, "7"},
        KeyCase {kCompleteDuration, "7", '-', KeyVerdict::Passed, "7"},
        KeyCase {kCompleteDuration, "-7", '-', KeyVerdict::Refused, "-7"},
        KeyCase {kCompleteDuration, "-7:", ':', KeyVerdict::Refused, "-7:"},
        KeyCase {kCompleteDuration, "-7", ':', KeyVerdict::Passed, "-7"}));

struct CompletionCase
{
    int kind;
    const char *input;
    bool ok;
    const char *output;
};

class CompleteInputTest : public testing::TestWithParam<CompletionCase>
{
};

TEST_P(CompleteInputTest, CompletesShortInput)
{
    const CompletionCase &c = GetParam();
    const Completion completion = CompleteInput(c.input, c.kind, kToday, kGerman);
    EXPECT_EQ(completion.ok, c.ok) << "kind " << c.kind << " input '" << c.input << "'";
    if (c.ok)
        EXPECT_EQ(completion.text, c.output) << "kind " << c.kind << " input '" << c.input << "'";
    else
        EXPECT_EQ(completion.error, "Die eingegebene Zeit ist ungültig.");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CompleteInputTest,
    testing::Values(CompletionCase {kCompleteInteger, "12a", true, "12a"},
                    CompletionCase {kCompleteReal, "1,5", true, "1,5"},
                    // Dates, today being 14.12.2024.
                    CompletionCase {kCompleteDate, "5", true, "05.12.2024"},
                    CompletionCase {kCompleteDate, "17", true, "17.12.2024"},
                    CompletionCase {kCompleteDate, "0503", true, "05.03.2024"},
                    CompletionCase {kCompleteDate, "050399", true, "05.03.1999"},
                    CompletionCase {kCompleteDate, "050379", true, "05.03.2079"},
                    CompletionCase {kCompleteDate, "05031850", true, "05.03.1850"},
                    CompletionCase {kCompleteDate, "5.3.7", true, "05.03.2007"},
                    CompletionCase {kCompleteDate, "5.3.85", true, "05.03.1985"},
                    CompletionCase {kCompleteDate, "5.3.100", true, "05.03.2000"},
                    CompletionCase {kCompleteDate, "5.3.123", true, "05.03.2023"},
                    CompletionCase {kCompleteDate, "5.3.999", true, "05.03.2899"},
                    CompletionCase {kCompleteDate, "5.3.0099", true, "05.03.1999"},
                    CompletionCase {kCompleteDate, "5.3.1000", true, "05.03.1000"},
                    CompletionCase {kCompleteDate, "5.3.1850", true, "05.03.1850"},
                    CompletionCase {kCompleteDate, "5.3", true, "05.03.2024"},
                    CompletionCase {kCompleteDate, "5.", true, "05.12.2024"},
                    CompletionCase {kCompleteDate, "31.2", true, "29.02.2024"},
                    CompletionCase {kCompleteDate, "31.2.2023", true, "28.02.2023"},
                    CompletionCase {kCompleteDate, "0.0.2024", true, "01.01.2024"},
                    CompletionCase {kCompleteDate, "3.13.2024", true, "03.12.2024"},
                    CompletionCase {kCompleteDate, "x.y.z", true, "14.12.2024"},
                    CompletionCase {kCompleteDate, "123", true, "123"},
                    CompletionCase {kCompleteDate, "", true, ""},
                    CompletionCase {kCompleteDate, "5.3.99999", true, "5.3.99999"},
                    // Times of day.
                    CompletionCase {kCompleteTime, "7", true, "7:00:00"},
                    CompletionCase {kCompleteTime, "17", true, "17:00:00"},
                    CompletionCase {kCompleteTime, "7:3", true, "7:03:00"},
                    CompletionCase {kCompleteTime, "7:30", true, "7:30:00"},
                    CompletionCase {kCompleteTime, "17:3", true, "17:03:00"},
                    CompletionCase {kCompleteTime, "17:30", true, "17:30:00"},
                    CompletionCase {kCompleteTime, "173045", true, "17:30:45"},
                    CompletionCase {kCompleteTime, "0730", true, "07:30:00"},
                    CompletionCase {kCompleteTime, "17:30:45", true, "17:30:45"},
                    CompletionCase {kCompleteTime, "12345", true, "12345"},
                    CompletionCase {kCompleteTime, "", true, ""},
                    // Hours and minutes; durations.
                    CompletionCase {kCompleteHoursMinutes, "930", true, "09:30"},
                    CompletionCase {kCompleteHoursMinutes, "7", true, "07:00"},
                    CompletionCase {kCompleteHoursMinutes, "17", true, "17:00"},
                    CompletionCase {kCompleteHoursMinutes, "1730", true, "17:30"},
                    CompletionCase {kCompleteHoursMinutes, "12345", true, "123:45"},
                    CompletionCase {kCompleteHoursMinutes, "7:5", true, "07:05"},
                    CompletionCase {kCompleteHoursMinutes, ":30", true, "00:30"},
                    CompletionCase {kCompleteHoursMinutes, "7:", true, "07:00"},
                    CompletionCase {kCompleteHoursMinutes, "7:309", true, "07:30"},
                    CompletionCase {kCompleteHoursMinutes, "24:00", true, "24:00"},
                    CompletionCase {kCompleteHoursMinutes, "24:01", false, ""},
                    CompletionCase {kCompleteHoursMinutes, "7:60", false, ""},
                    CompletionCase {kCompleteHoursMinutes, "-1:00", false, ""},
                    CompletionCase {kCompleteHoursMinutes, "-7", false, ""},
                    CompletionCase {kCompleteHoursMinutes, "", true, ""},
                    CompletionCase {kCompleteDuration, "-7", true, "-07:00"},
                    CompletionCase {kCompleteDuration, "-130", true, "-01:30"},
                    CompletionCase {kCompleteDuration, "9930", true, "99:30"},
                    CompletionCase {kCompleteDuration, "1:75", false, ""}));

struct NowCase
{
    DateTimeKey key;
    KeyModifiers modifiers;
    int kind;
    const char *text;
};

class CurrentDateTimeTextTest : public testing::TestWithParam<NowCase>
{
};

TEST_P(CurrentDateTimeTextTest, GivesTheCurrentValueForCtrlAlone)
{
    const NowCase &c = GetParam();
    EXPECT_EQ(CurrentDateTimeText(c.key, c.modifiers, c.kind, kToday, kGerman), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CurrentDateTimeTextTest,
    testing::Values(
        NowCase {DateTimeKey::Insert, {false, true, false}, kCompleteDate, "14.12.2024"},
        NowCase {DateTimeKey::Period, {false, true, false}, kCompleteDate, "14.12.2024"},
        NowCase {DateTimeKey::Insert, {false, true, false}, kCompleteTime, "09:05:07"},
        NowCase {DateTimeKey::Period, {false, true, false}, kCompleteHoursMinutes, "09:05"},
        NowCase {DateTimeKey::Insert, {false, true, false}, kCompleteDuration, "09:05"},
        NowCase {DateTimeKey::Insert, {false, true, false}, kCompleteInteger, ""},
        NowCase {DateTimeKey::Insert, {false, true, false}, kCompleteNothing, ""},
        NowCase {DateTimeKey::Insert, {true, true, false}, kCompleteDate, ""},
        NowCase {DateTimeKey::Period, {false, true, true}, kCompleteDate, ""},
        NowCase {DateTimeKey::Insert, {false, false, false}, kCompleteDate, ""},
        NowCase {DateTimeKey::Other, {false, true, false}, kCompleteDate, ""}));

TEST(RemoveThousandSeparatorsTest, RemovesEveryOne)
{
    EXPECT_EQ(RemoveThousandSeparators("1.234.567,5", kGerman), "1234567,5");
    EXPECT_EQ(RemoveThousandSeparators("", kGerman), "");
    EXPECT_EQ(RemoveThousandSeparators("...", kGerman), "");
    platform::FormatSettings english = kGerman;
    english.thousandSeparator = ',';
    EXPECT_EQ(RemoveThousandSeparators("1,234.5", english), "1234.5");
}

} // namespace
