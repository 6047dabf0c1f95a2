/*
 * Checks how database names come from folders: an extension is swapped, adjusted to a filter
 * choice, and matching files are listed with a server in front. The first two are tables of
 * strings; the listing runs on real files in a temporary folder.
 */
#include "discovery/DatabasesFromDirectories.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

struct ExtensionCase
{
    const char *path;
    const char *extension;
    const char *result;
};

class ReplaceFileExtensionTest : public testing::TestWithParam<ExtensionCase>
{
};

TEST_P(ReplaceFileExtensionTest, ReplacesFromTheLastDotOfTheFileName)
{
    EXPECT_EQ(ReplaceFileExtension(GetParam().path, GetParam().extension), GetParam().result);
}

// Only a dot after the last slash counts, so "/d.x/a" just gains ".ib". The new extension is used
// as given: "fdb" without a dot gives "/d/afdb".
INSTANTIATE_TEST_SUITE_P(Paths, ReplaceFileExtensionTest,
                         testing::Values(ExtensionCase {"/d/a.bak", ".ib", "/d/a.ib"},
                                         ExtensionCase {"/d/a.b.bak", ".ib", "/d/a.b.ib"},
                                         ExtensionCase {"/d.x/a", ".ib", "/d.x/a.ib"},
                                         ExtensionCase {"/d/a.bak", "fdb", "/d/afdb"},
                                         ExtensionCase {"/d/.hidden", ".ib", "/d/.ib"}));

struct ChoiceCase
{
    int choice;
    const char *before;
    const char *after;
};

class FilterChoiceTest : public testing::TestWithParam<ChoiceCase>
{
};

TEST_P(FilterChoiceTest, AdjustsTheExtensionToTheMask)
{
    EXPECT_EQ(ExtensionAfterFilterChoice(GetParam().choice, GetParam().before), GetParam().after);
}

// Choice 2 fills in ".ib" only when the extension is empty. Choices 0 and 1 remove exactly ".ib";
// ".IB" and ".fdb" stay.
INSTANTIATE_TEST_SUITE_P(Choices, FilterChoiceTest,
                         testing::Values(ChoiceCase {2, "", ".ib"}, ChoiceCase {2, ".fdb", ".fdb"},
                                         ChoiceCase {2, ".ib", ".ib"}, ChoiceCase {0, ".ib", ""},
                                         ChoiceCase {1, ".ib", ""}, ChoiceCase {1, ".fdb", ".fdb"},
                                         ChoiceCase {0, ".IB", ".IB"}, ChoiceCase {0, "", ""}));

TEST(DatabaseNamesTest, FilterListAndStart)
{
    EXPECT_EQ(DatabaseFilterChoices(), (std::vector<std::string> {"*.ib", "*.gdb", "*.bak"}));
    EXPECT_STREQ(kInitialDatabaseFilter, "*.ib");
}

TEST(DatabaseNamesTest, BaseFolderWithItsSeparatorAndServerWithOneColon)
{
    TempFolder temp;
    temp.Write("x/a.gdb", "");
    const std::string base = temp.Folder() + "x/";
    EXPECT_EQ(DatabaseNamesFromDirectories(base, "*.gdb", "", "srv:"),
              std::vector<std::string> {"srv:" + base + "a.gdb"});
    // The missing slash and colon are added, and the mask ignores case. A missing folder gives an
    // empty list, not an error.
    EXPECT_EQ(DatabaseNamesFromDirectories(temp.Folder() + "x", "*.GDB", ".fdb", "srv"),
              std::vector<std::string> {"srv:" + base + "a.fdb"});
    EXPECT_TRUE(DatabaseNamesFromDirectories(temp.Folder() + "missing", "*.gdb", "", "").empty());
}

} // namespace
