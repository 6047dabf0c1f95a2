#include "platform/TextRules.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using Lines = std::vector<std::string>;

TEST(TextRules, SplitsAtEveryKindOfLineBreakAndAFinalBreakStartsNoLine)
{
    struct Case
    {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r", {"a", ""}},
        {"\n\nx", {"", "", "x"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::SplitLines(c.text), c.lines) << "[" << c.text << "]";
}

TEST(TextRules, TrimsBlanksAndControlCharacters)
{
    EXPECT_EQ(platform::Trimmed("\t \x01 a b \r\n\x1f"), "a b");
    EXPECT_EQ(platform::Trimmed(" \t\n"), "");
    EXPECT_EQ(platform::Trimmed("\xe4"), "\xe4");
}

} // namespace

namespace {

// Only ASCII letters have a case: bytes of other letters (Latin-1 or parts of UTF-8) never change,
// whatever the locale of the process says.
TEST(TextRules, LetterCaseIsAsciiOnly)
{
    std::setlocale(LC_ALL, "");
    EXPECT_TRUE(platform::EqualsIgnoringCase("SysDBA", "sysdba"));
    EXPECT_FALSE(platform::EqualsIgnoringCase("\xc4rger", "\xe4rger"));
    EXPECT_FALSE(platform::EqualsIgnoringCase("abc", "abcd"));
    EXPECT_EQ(platform::AsciiUpperText("a\xe4z@[`{"), "A\xe4Z@[`{");
    EXPECT_EQ(platform::AsciiLowerText("A\xc4Z"), "a\xc4z");
    EXPECT_LT(platform::CompareIgnoringCase("apfel", "Birne"), 0);
    EXPECT_LT(platform::CompareIgnoringCase("ab", "ABC"), 0);
    EXPECT_GT(platform::CompareIgnoringCase("a", "A"), 0); // equal but for case: by the bytes
    EXPECT_EQ(platform::CompareIgnoringCase("x\xe4", "x\xe4"), 0);
}

} // namespace
