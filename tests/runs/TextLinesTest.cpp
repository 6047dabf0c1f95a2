/*
 * Feeds small texts to textlines::SplitLines and textlines::Trimmed and compares what is left of
 * breaks, empty lines and blank ends.
 */
#include "runs/TextLines.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(TextLines, SplitsAtEveryKindOfLineBreakAndAFinalBreakStartsNoLine)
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
        EXPECT_EQ(textlines::SplitLines(c.text), c.lines) << "[" << c.text << "]";
}

TEST(TextLines, TrimsBlanksAndControlCharacters)
{
    EXPECT_EQ(textlines::Trimmed("\t \x01 a b \r\n\x1f"), "a b");
    EXPECT_EQ(textlines::Trimmed(" \t\n"), "");
    // Where char is signed this byte is negative; it must not pass for a control character.
    EXPECT_EQ(textlines::Trimmed("\xe4"), "\xe4");
}

} // namespace
