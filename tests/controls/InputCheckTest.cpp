#include "controls/InputCheck.h"

#include <gtest/gtest.h>

namespace {

const platform::FormatSettings kGerman = platform::GermanFormatSettings();
const platform::DateTime kToday {2024, 12, 14, 9, 5, 7, 0};

struct CheckCase
{
    tCheckMode mode;
    const char *text;
    bool valid;
    const char *textAfter;
    bool emptyIsValid = true;
    tErrorActions actions = {};
    bool separator = false;
    bool beep = false;
};

class CheckTextTest : public testing::TestWithParam<CheckCase>
{
};

TEST_P(CheckTextTest, CompletesValidatesAndActs)
{
    const CheckCase &c = GetParam();
    const CheckOutcome outcome
        = CheckText(c.text, {c.mode, c.emptyIsValid, c.actions, c.separator}, kToday, kGerman);
    EXPECT_EQ(outcome.valid, c.valid) << "mode " << int(c.mode) << " text '" << c.text << "'";
    EXPECT_EQ(outcome.text, c.textAfter) << "mode " << int(c.mode) << " text '" << c.text << "'";
    EXPECT_EQ(outcome.beep, c.beep);
}

using M = tCheckMode;
const tErrorActions kClear {tErrorAction::eClearField};
const tErrorActions kBeep {tErrorAction::eBeep};

INSTANTIATE_TEST_SUITE_P(
    Modes, CheckTextTest,
    testing::Values(
        CheckCase {M::cNone, "irgendwas", true, "irgendwas"}, CheckCase {M::cNone, "", true, ""},
        CheckCase {M::cNone, "", false, "", false},
        CheckCase {M::cNone, "", false, "", false, kBeep, false, true},
        CheckCase {M::cInteger, "1234567", true, "1234567"},
        CheckCase {M::cInteger, "1234567", true, "1.234.567", true, {}, true},
        CheckCase {M::cInteger, "1.234.567", true, "1.234.567", true, {}, true},
        CheckCase {M::cInteger, "-2147483648", true, "-2147483648"},
        CheckCase {M::cInteger, "2147483648", false, "2147483648"},
        CheckCase {M::cInteger, "12a", false, "", true, kClear},
        CheckCase {M::cInteger, "12a", false, "12a", true, kBeep, false, true},
        CheckCase {M::cInteger, "", false, "", false, kClear},
        CheckCase {M::cReal, "1234,5", true, "1234,5"},
        CheckCase {M::cReal, "-1234567,1234567", true, "-1.234.567,123457", true, {}, true},
        CheckCase {M::cReal, "1e3", true, "1.000", true, {}, true},
        CheckCase {M::cReal, "1,2,3", false, "1,2,3"}, CheckCase {M::cReal, "-", false, "-"},
        CheckCase {M::cDate, "5", true, "05.12.2024"},
        CheckCase {M::cDate, "5.3", true, "05.03.2024"},
        CheckCase {M::cDate, "31.12.1899", true, ""},
        CheckCase {M::cDate, "01.01.1900", true, "01.01.1900"},
        CheckCase {M::cDate, "123", false, "", true, kClear},
        CheckCase {M::cTime, "7", true, "7:00:00"}, CheckCase {M::cTime, "0730", true, "07:30:00"},
        CheckCase {M::cTime, "2400", false, "24:00:00"},
        CheckCase {M::cTime, "12345", false, "12345"}, CheckCase {M::cHHMM, "930", true, "09:30"},
        CheckCase {M::cHHMM, "24:00", false, "24:00"},
        CheckCase {M::cHHMM, "24:01", false, "24:01"},
        CheckCase {M::cHHMM, "-1:00", false, "", true, kClear},
        CheckCase {M::cHHMM, "12345", false, "123:45"},
        CheckCase {M::cHHMMDuration, "-130", true, "-01:30"},
        CheckCase {M::cHHMMDuration, "250:00", true, "250:00"},
        CheckCase {M::cHHMMDuration, "1:75", false, "1:75"},
        CheckCase {M::cHHMMDuration, "", true, ""},
        CheckCase {M::cHHMMDuration, "", false, "", false}));

struct NumberCase
{
    double value;
    const char *text;
};

class FormatWithThousandsTest : public testing::TestWithParam<NumberCase>
{
};

TEST_P(FormatWithThousandsTest, GroupsAndKeepsUpToSixDecimals)
{
    EXPECT_EQ(FormatWithThousands(GetParam().value, kGerman), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Numbers, FormatWithThousandsTest,
                         testing::Values(NumberCase {0, "0"}, NumberCase {12, "12"},
                                         NumberCase {1234, "1.234"},
                                         NumberCase {-123456, "-123.456"},
                                         NumberCase {1234567.5, "1.234.567,5"},
                                         NumberCase {0.0000001, "0"}, NumberCase {-0.0000001, "0"},
                                         NumberCase {0.1234567, "0,123457"}));

TEST(WithThousandSeparatorsTest, ReformatsNumbersOnly)
{
    EXPECT_EQ(WithThousandSeparators("1234567", M::cInteger, kGerman), "1.234.567");
    EXPECT_EQ(WithThousandSeparators("12x", M::cInteger, kGerman), "12x");
    EXPECT_EQ(WithThousandSeparators("1234,5", M::cReal, kGerman), "1.234,5");
    EXPECT_EQ(WithThousandSeparators("1234", M::cNone, kGerman), "1234");
}

TEST(ParseDateTest, ReadsTheShortDateFormat)
{
    EXPECT_EQ(ParseDate("05.03.2024", kToday, kGerman), (platform::DateTime {2024, 3, 5}));
    EXPECT_EQ(ParseDate("5.3", kToday, kGerman), (platform::DateTime {2024, 3, 5}));
    EXPECT_EQ(ParseDate("5.3.99", kToday, kGerman), (platform::DateTime {1999, 3, 5}));
    EXPECT_FALSE(ParseDate("30.02.2024", kToday, kGerman));
    EXPECT_FALSE(ParseDate("5", kToday, kGerman));
    EXPECT_FALSE(ParseDate("a.b.c", kToday, kGerman));
    platform::FormatSettings american = kGerman;
    american.dateSeparator = '/';
    american.shortDateFormat = "M/d/yyyy";
    EXPECT_EQ(ParseDate("3/5/2024", kToday, american), (platform::DateTime {2024, 3, 5}));
}

TEST(ParseTimeTest, ReadsHoursMinutesAndSeconds)
{
    EXPECT_TRUE(ParseTime("23:59:59", kGerman));
    EXPECT_TRUE(ParseTime("7:05", kGerman));
    EXPECT_FALSE(ParseTime("24:00", kGerman));
    EXPECT_FALSE(ParseTime("7", kGerman));
    EXPECT_FALSE(ParseTime("7:60", kGerman));
    EXPECT_FALSE(ParseTime("123:45", kGerman));
}

TEST(ParseNumberTest, IntegersAndRealsInTheProgramFormats)
{
    EXPECT_EQ(ParseInteger("  -42"), -42);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_FALSE(ParseInteger("4 2"));
    EXPECT_FALSE(ParseInteger(""));
    EXPECT_EQ(ParseReal("-1,5", kGerman), -1.5);
    EXPECT_EQ(ParseReal(",5", kGerman), 0.5);
    EXPECT_FALSE(ParseReal("1.5", kGerman));
    EXPECT_FALSE(ParseReal("e5", kGerman));
}

} // namespace
