/*
 * Runs one table of texts through two ways of masking. The first test lets MaskNumbers change a
 * text in place and compares it with the table's expected result. The second takes its expectation
 * from MaskNumbers itself, applied to the line plus a blank, and holds MaskLineWithBlank to it, so
 * its verdict is only as good as the first test's. A new row in the table therefore checks both
 * functions.
 */
#include "logview/NumberMasking.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MaskingCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    std::string text;
    std::string masked;
};

class NumberMasking : public testing::TestWithParam<MaskingCase>
{
};

TEST_P(NumberMasking, MasksTheFirstOccurrenceOfEachPhrase)
{
    // A copy, because the parameter is const and MaskNumbers writes into its argument.
    std::string text = GetParam().text;
    MaskNumbers(text);
    EXPECT_EQ(text, GetParam().masked);
}

// A message line masked while it is copied with its blank gives what masking the line and its
// blank gives.
TEST_P(NumberMasking, MasksALineWhileCopyingItWithItsBlank)
{
    const std::string &line = GetParam().text;
    std::string expected = line + " ";
    MaskNumbers(expected);
    // The start value exposes a call that returns true without writing its result. On false the
    // output is not looked at; instead, masking must have had nothing to change. "error on page"
    // plus its blank becomes "error on page #", so false would fail there.
    std::string masked = "untouched";
    if (MaskLineWithBlank(line, masked))
        EXPECT_EQ(masked, expected);
    else
        EXPECT_EQ(line + " ", expected);
}

// The blank belongs to the phrase: "page " matches, "pages" does not. Further blanks are skipped
// and the next word becomes "#", whatever it is, which is why "page record 5 " loses its record
// phrase. For orphans, the text from behind the phrase through "use)" is replaced by a fixed
// lower-case "(# in use)"; without "use)" just the count in front is masked.
INSTANTIATE_TEST_SUITE_P(
    Rules, NumberMasking,
    testing::Values(
        MaskingCase {"PageKeepsItsCase", "Page 815 is damaged ", "Page # is damaged "},
        MaskingCase {"PageAnyCase", "error on pAgE 815 in table ", "error on pAgE # in table "},
        MaskingCase {"OnlyFirstPage", "Page 12 and page 13 ", "Page # and page 13 "},
        MaskingCase {"PageInsideAWord", "HOMEPAGE 7 x ", "HOMEPAGE # x "},
        MaskingCase {"PageWordToTheEnd", "page 4711", "page #"},
        MaskingCase {"PageAtTheEnd", "error on page ", "error on page #"},
        MaskingCase {"PageEndsTheTextWithoutBlank", "error on page", "error on page"},
        MaskingCase {"RecordEndsTheTextWithoutBlank", "bad Record", "bad Record"},
        MaskingCase {"PageFollowedByBlank", "page  815 x ", "page # x "},
        MaskingCase {"PageWithoutBlankIsNoPhrase", "pages 5 ", "pages 5 "},
        MaskingCase {"Record", "Record 1234 is wrong length ", "Record # is wrong length "},
        MaskingCase {"OnlyFirstRecord", "record 1 record 2 ", "record # record 2 "},
        MaskingCase {"PageThenRecord", "Page 5 Record 6 x ", "Page # Record # x "},
        MaskingCase {"PageMaskTakesTheRecordWord", "page record 5 ", "page # 5 "},
        MaskingCase {"Orphans", "Relation 128: 5 orphan backversions (2 in use) ",
                     "Relation 128: # orphan backversions (# in use) "},
        MaskingCase {"OrphansAnyCase", "R 1: 17 ORPHAN BackVersions (3 IN USE) tail ",
                     "R 1: # ORPHAN BackVersions (# in use) tail "},
        MaskingCase {"OrphansWithoutUse", "Relation 128: 5 orphan backversions ",
                     "Relation 128: # orphan backversions "},
        MaskingCase {"OrphansAtTheStart", "orphan backversions (2 in use) ",
                     "# orphan backversions (# in use) "},
        MaskingCase {"OrphansCountAtTheStart", "5 orphan backversions (2 in use) ",
                     "# orphan backversions (# in use) "},
        MaskingCase {"OrphansUseFarBehind", "9 orphan backversions in page 3 of use) x ",
                     "# orphan backversions (# in use) x "},
        MaskingCase {"AllThree", "Page 3 Record 4 Relation 5: 6 orphan backversions (7 in use) ",
                     "Page # Record # Relation 5: # orphan backversions (# in use) "},
        MaskingCase {"NoPhrase", "INET/inet_error: read errno = 104 ",
                     "INET/inet_error: read errno = 104 "},
        MaskingCase {"Empty", "", ""},
        MaskingCase {"NonAsciiBytes", "Seite \xc3\xa4 page \xc3\xb6\xc3\xbc x ",
                     "Seite \xc3\xa4 page # x "}),
    [](const testing::TestParamInfo<MaskingCase> &info) { return info.param.name; });

} // namespace
