#include "platform/DateTime.h"

#include <gtest/gtest.h>

namespace {

using platform::DateTime;

struct PatternCase
{
    const char *pattern;
    const char *text;
};

class FormatDateTimeTest : public testing::TestWithParam<PatternCase>
{
};

TEST_P(FormatDateTimeTest, WritesByPattern)
{
    const DateTime value {2024, 3, 5, 7, 8, 9, 42};
    platform::FormatSettings settings = platform::GermanFormatSettings();
    settings.dateSeparator = '-';
    settings.timeSeparator = '.';
    EXPECT_EQ(platform::FormatDateTime(GetParam().pattern, value, settings), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FormatDateTimeTest,
                         testing::Values(PatternCase {"dd.MM.yyyy", "05.03.2024"},
                                         PatternCase {"d/M/yy", "5-3-24"},
                                         PatternCase {"hh:nn:ss", "07.08.09"},
                                         PatternCase {"h:mm", "7.08"},
                                         PatternCase {"hh:nn:ss.zzz", "07.08.09.042"},
                                         PatternCase {"yyyy'd'MM", "2024d03"}));

TEST(DateTimeTest, GermanTextOfDateAndTime)
{
    EXPECT_EQ(platform::DateTimeText({2021, 3, 2, 4, 5, 6, 0}, platform::GermanFormatSettings()),
              "02.03.2021 04:05:06");
}

TEST(DateTimeTest, DayNumbersRoundTripFromTheEpoch)
{
    EXPECT_EQ(platform::DayNumber(1899, 12, 30), 0);
    EXPECT_EQ(platform::DayNumber(1900, 1, 1), 2);
    EXPECT_EQ(platform::DayNumber(2024, 12, 31) + 1, platform::DayNumber(2025, 1, 1));
    for (long day : {-700000L, -1L, 0L, 1L, 59L, 60L, 45657L, 2958465L}) {
        const DateTime date = platform::DateOfDayNumber(day);
        EXPECT_EQ(platform::DayNumber(date.year, date.month, date.day), day);
    }
}

TEST(DateTimeTest, CalendarRules)
{
    EXPECT_EQ(platform::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(platform::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(platform::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(platform::DaysInMonth(2023, 4), 30);
    EXPECT_FALSE(platform::IsValidDate(2023, 2, 29));
    EXPECT_FALSE(platform::IsValidDate(2023, 13, 1));
    EXPECT_TRUE(platform::IsValidDate(2024, 2, 29));
}

} // namespace
