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

// Every separator ends a field, so empty fields at either end and between two separators stay.
TEST(TextRules, SplitsFieldsAtEverySeparator)
{
    const std::pair<std::string, Lines> cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\tb", {"a", "b"}},
        {"\ta\t\tb\t", {"", "a", "", "b", ""}},
    };
    for (const auto &[line, fields] : cases)
        EXPECT_EQ(platform::SplitFields(line, '\t'), fields) << "[" << line << "]";
}

// A file's lines break where the text's lines break, each keeping its own break, so that joining
// them gives the bytes back.
TEST(TextRules, FileLinesBreakAtEveryKindOfLineBreakAndJoinToTheSameBytes)
{
    struct Case
    {
        std::string bytes;
        Lines texts;
        Lines breaks;
        std::string lineBreak;
    };
    const Case cases[] = {
        {"", {}, {}, "\n"},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"\r\n", "\r", "\n", ""}, "\r\n"},
        {"a\rb\r", {"a", "b"}, {"\r", "\r"}, "\r"},
        {"a\n\r\nb", {"a", "", "b"}, {"\n", "\r\n", ""}, "\n"},
        {"\r\r\n", {"", ""}, {"\r", "\r\n"}, "\r"},
    };
    for (const auto &c : cases) {
        const auto lines = platform::SplitFileLines(c.bytes);
        Lines texts;
        Lines breaks;
        for (const auto &line : lines) {
            texts.push_back(line.text);
            breaks.push_back(line.lineBreak);
        }
        EXPECT_EQ(texts, c.texts) << "[" << c.bytes << "]";
        EXPECT_EQ(breaks, c.breaks) << "[" << c.bytes << "]";
        EXPECT_EQ(texts, platform::SplitLines(c.bytes)) << "[" << c.bytes << "]";
        EXPECT_EQ(platform::JoinFileLines(lines), c.bytes);
        EXPECT_EQ(platform::LineBreakOf(c.bytes), c.lineBreak) << "[" << c.bytes << "]";
    }
}

// Names of settings match in code page 1252 and in UTF-8, ignoring ASCII letter case only.
TEST(TextRules, SettingNamesMatchInEitherSpelling)
{
    const std::string utf8 = "VerbindeÜberTPC";
    const std::string cp1252 = "Verbinde\xDC"
                               "berTPC";
    EXPECT_TRUE(platform::SameNameIgnoringCase(cp1252, utf8));
    EXPECT_TRUE(platform::SameNameIgnoringCase(utf8, "verbindeÜbertpc"));
    EXPECT_TRUE(platform::SameNameIgnoringCase("VERBINDE\xDC"
                                               "BERTPC",
                                               utf8));
    EXPECT_FALSE(platform::SameNameIgnoringCase("verbinde\xFC"
                                                "bertpc",
                                                utf8)); // ü is not Ü
    EXPECT_FALSE(platform::SameNameIgnoringCase("VerbindeUberTPC", utf8));
    EXPECT_EQ(platform::AsUtf8("\x80 \xC4\xD6\xDC\xDF\xE4"), "€ ÄÖÜßä");
    EXPECT_EQ(platform::AsUtf8("schon UTF-8: ä"), "schon UTF-8: ä");
    EXPECT_FALSE(platform::IsValidUtf8("\xC0\x80")); // an overlong form
    EXPECT_FALSE(platform::IsValidUtf8("\xED\xA0\x80")); // a surrogate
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

namespace {

TEST(TextRules, LongLinesBreakAtBlanksNeverInsideAWord)
{
    using Pieces = std::vector<std::string>;
    const struct
    {
        std::string line;
        std::size_t width;
        Pieces expected;
    } cases[] = {
        {"kurz genug", 10, {"kurz genug"}},
        {"eins zwei drei", 9, {"eins zwei", "drei"}},
        {"Größe über alles", 10, {"Größe über", "alles"}}, // umlauts count as one character
        {"a /ein/sehr/langer/pfad b", 5, {"a", "/ein/sehr/langer/pfad", "b"}},
        {"  eingerückt und lang", 13, {"  eingerückt", "und lang"}},
        {"", 10, {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::BreakAtBlanks(c.line, c.width), c.expected) << c.line;
}

} // namespace
