/*
 * Runs the directory scanner on real files in a temporary folder and compares its list of entries,
 * and the size and time lists that run beside it, with what was created. The recursive scan lists
 * names relative to the start folder, marks folders with a closing slash and finishes the
 * subfolders before a folder's own files. Kind 0 gives files and folders, 1 files and 2 folders.
 * The file system returns names in no fixed order, so tests with several subfolders or files
 * either read that order first or sort the result.
 */
#include "discovery/DirectoryScanner.h"

#include "platform/FormatSettings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The subfolder names of a folder in the order in which the file system returns them.
TextList folderOrder(const fs::path &folder)
{
    TextList names;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    return names;
}

class DirectoryScannerTest : public testing::Test
{
protected:
    void SetUp() override { platform::SetFormatSettings(platform::GermanFormatSettings()); }

    void MakeFolder(const std::string &name) const { fs::create_directories(temp.Path() / name); }
    void MakeFile(const std::string &name, const std::string &bytes = {}) const
    {
        temp.Write(name, bytes);
    }

    // The mask is joined directly to the folder, which already ends in a slash. Without that
    // slash, the folder's own name would become part of the mask.
    TextList Scan(const std::string &mask, int kind) const
    {
        TextList entries;
        ScanDirectoryTreeNames(entries, temp.Folder() + mask, kind, true);
        return entries;
    }

    TempFolder temp;
};

// a.gdb in the start folder, b.gdb in sub1, c.gdb in sub2.
class ScannerExampleTest : public DirectoryScannerTest
{
protected:
    void SetUp() override
    {
        DirectoryScannerTest::SetUp();
        MakeFile("a.gdb");
        MakeFile("sub1/b.gdb");
        MakeFile("sub2/c.gdb");
        MakeFile("sub1/notes.txt");
        // Read after everything has been created, since new entries may change the order. The
        // tests index two names, hence the ASSERT.
        order = folderOrder(temp.Path());
        ASSERT_EQ(order.size(), 2u);
    }

    std::string FileIn(const std::string &folder) const
    {
        // Takes any name but "sub1" for sub2, which is enough for the two folders made above.
        return folder == "sub1" ? "b.gdb" : "c.gdb";
    }

    TextList order;
};

TEST_F(ScannerExampleTest, SubfoldersFilesComeBeforeTheFolderOwnFiles)
{
    const TextList expected {order[0] + "/" + FileIn(order[0]), order[1] + "/" + FileIn(order[1]),
                             "a.gdb"};
    EXPECT_EQ(Scan("*.gdb", kFilesOnly), expected);
}

TEST_F(ScannerExampleTest, KindZeroListsEachFolderJustBeforeItsFiles)
{
    const TextList expected {order[0] + "/", order[0] + "/" + FileIn(order[0]), order[1] + "/",
                             order[1] + "/" + FileIn(order[1]), "a.gdb"};
    EXPECT_EQ(Scan("*.gdb", kFilesAndFolders), expected);
}

TEST_F(ScannerExampleTest, KindTwoListsFoldersOnlyWhateverTheMask)
{
    EXPECT_EQ(Scan("*.gdb", kFoldersOnly), (TextList {order[0] + "/", order[1] + "/"}));
}

TEST_F(ScannerExampleTest, AnyOtherKindListsNothingButStillClears)
{
    // An unknown kind adds nothing, but the clear flag still counts: "old" goes with true and
    // stays with false.
    TextList entries {"old"};
    ScanDirectoryTreeNames(entries, temp.Folder() + "*.gdb", 3, true);
    EXPECT_TRUE(entries.empty());
    entries = {"old"};
    ListDirectory(entries, nullptr, nullptr, temp.Folder(), -1, false);
    EXPECT_EQ(entries, TextList {"old"});
}

TEST_F(ScannerExampleTest, WithoutTheClearFlagNewEntriesFollowTheOldOnes)
{
    // All three lists start with one entry so that they stay in step. The scan appends to each,
    // and the clear flag empties each.
    TextList entries {"first"}, sizes {"1"}, times {"t"};
    ScanDirectoryTree(entries, &sizes, &times, temp.Folder() + "a.*", 1, false);
    EXPECT_EQ(entries, (TextList {"first", "a.gdb"}));
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_EQ(times.size(), 2u);
    ScanDirectoryTree(entries, &sizes, &times, temp.Folder() + "a.*", 1, true);
    EXPECT_EQ(entries, (TextList {"a.gdb"}));
    EXPECT_EQ(sizes.size(), 1u);
    EXPECT_EQ(times.size(), 1u);
}

TEST_F(DirectoryScannerTest, FolderMatchingTheMaskIsNotListedButItsContentIs)
{
    // The mask picks files, not the folders to walk: old.gdb is left out as a folder but still
    // entered, and readme inside it fails the mask.
    MakeFile("old.gdb/inner.gdb");
    MakeFile("old.gdb/readme");
    EXPECT_EQ(Scan("*.gdb", kFilesOnly), TextList {"old.gdb/inner.gdb"});
}

TEST_F(DirectoryScannerTest, EmptySubfolderAddsOnlyItsOwnEntry)
{
    MakeFolder("empty");
    EXPECT_TRUE(Scan("*.*", kFilesOnly).empty());
    EXPECT_EQ(Scan("*.*", kFilesAndFolders), TextList {"empty/"});
    EXPECT_EQ(Scan("*.*", kFoldersOnly), TextList {"empty/"});
}

TEST_F(DirectoryScannerTest, DepthFirstThroughNestedFolders)
{
    MakeFile("x/y/z/deep.ib");
    MakeFile("x/y/mid.ib");
    MakeFile("x/top.ib");
    // Each folder's entry comes before its content, and its own files come after its subfolders:
    // deep.ib, then mid.ib, then top.ib.
    EXPECT_EQ(Scan("*.ib", kFilesAndFolders),
              (TextList {"x/", "x/y/", "x/y/z/", "x/y/z/deep.ib", "x/y/mid.ib", "x/top.ib"}));
}

TEST_F(DirectoryScannerTest, PathWithoutClosingSeparatorIsAMaskInItsParent)
{
    MakeFile("Data/inside.gdb");
    MakeFile("other/DATA", "x");
    TextList entries;
    // Without a closing slash the last part is a mask for the parent folder, so Data itself is
    // listed and not its content. The scan below applies that mask in the subfolders too, ignoring
    // case, and finds the file other/DATA.
    ListDirectory(entries, nullptr, nullptr, temp.File("Data"), 0, true);
    EXPECT_EQ(entries, TextList {"Data/"});
    EXPECT_EQ(Scan("Data", kFilesOnly), TextList {"other/DATA"});
}

TEST_F(DirectoryScannerTest, HiddenEntriesAreListed)
{
    MakeFile(".hidden.gdb");
    MakeFile(".cache/x.gdb");
    MakeFile("readonly.gdb");
    chmod(temp.File("readonly.gdb").c_str(), 0444);
    TextList entries = Scan("*.gdb", kFilesOnly);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (TextList {".cache/x.gdb", ".hidden.gdb", "readonly.gdb"}));
}

TEST_F(DirectoryScannerTest, MissingStartFolderGivesNothing)
{
    TextList entries {"old"};
    ScanDirectoryTreeNames(entries, temp.Folder() + "missing/*.gdb", 0, true);
    EXPECT_TRUE(entries.empty());
    // Here the list is already empty, so this shows only that a missing folder adds nothing.
    ListDirectory(entries, nullptr, nullptr, temp.Folder() + "missing/", 0, true);
    EXPECT_TRUE(entries.empty());
}

TEST_F(DirectoryScannerTest, ListDirectoryListsOneFolderWithoutDotEntries)
{
    MakeFile("a.gdb", "12345");
    MakeFile("b.txt");
    MakeFile("sub/c.gdb");
    TextList entries, sizes, times;
    ListDirectory(entries, &sizes, &times, temp.Folder(), 0, true);
    // Three entries mean that "." and ".." are left out and that sub/c.gdb, one level down, is not
    // reached.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(sizes.size(), 3u);
    EXPECT_EQ(times.size(), 3u);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (TextList {"a.gdb", "b.txt", "sub/"}));

    ListDirectory(entries, &sizes, &times, temp.Folder() + "*.GDB", 1, true);
    EXPECT_EQ(entries, TextList {"a.gdb"});
    EXPECT_EQ(sizes, TextList {"5"});
    ListDirectory(entries, nullptr, nullptr, temp.Folder(), 2, true);
    EXPECT_EQ(entries, TextList {"sub/"});
}

TEST_F(DirectoryScannerTest, SizesAndTimesRunParallelInTheProgramFormats)
{
    MakeFile("sub/b.ib", "abc");
    MakeFile("a.ib", "12345");
    // tm counts years from 1900 and months from 0, so a month of 2 is March. With tm_isdst at -1,
    // mktime works out daylight saving itself, and the result reads as 04:05:06 local time.
    std::tm local {};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 2;
    local.tm_hour = 4;
    local.tm_min = 5;
    local.tm_sec = 6;
    local.tm_isdst = -1;
    const timespec stamp {std::mktime(&local), 0};
    const timespec stamps[2] {stamp, stamp};
    // Stamped only after all files exist, because creating sub/b.ib changes the time of sub. The
    // folder reports size "0".
    for (const char *name : {"sub", "sub/b.ib", "a.ib"})
        ASSERT_EQ(utimensat(AT_FDCWD, temp.File(name).c_str(), stamps, 0), 0);

    TextList entries, sizes, times;
    ScanDirectoryTree(entries, &sizes, &times, temp.Folder() + "*.ib", 0, true);
    EXPECT_EQ(entries, (TextList {"sub/", "sub/b.ib", "a.ib"}));
    EXPECT_EQ(sizes, (TextList {"0", "3", "5"}));
    EXPECT_EQ(times, TextList(3, "02.03.2021 04:05:06"));
}

TEST_F(DirectoryScannerTest, LinkBackToAFolderAboveIsListedButNotWalked)
{
    MakeFile("a/b/x.gdb");
    // Both links lead to a folder that the walk is already inside, so following them would never
    // end. They still appear as folders.
    fs::create_directory_symlink(temp.Path() / "a", temp.Path() / "a/b/up");
    fs::create_directory_symlink(temp.Path(), temp.Path() / "a/root");
    EXPECT_EQ(Scan("*.gdb", kFilesOnly), TextList {"a/b/x.gdb"});
    TextList folders = Scan("*", kFoldersOnly);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (TextList {"a/", "a/b/", "a/b/up/", "a/root/"}));
}

TEST_F(DirectoryScannerTest, LinkToAFolderElsewhereIsWalkedAndBrokenLinksAreFiles)
{
    MakeFile("real/r.gdb");
    MakeFolder("other");
    fs::create_directory_symlink(temp.Path() / "real", temp.Path() / "other/link");
    // A link whose target is missing cannot be a folder, so it is listed as a file if its name
    // fits the mask. Files behind the good link are named by the link's path.
    fs::create_symlink(temp.Path() / "gone.gdb", temp.Path() / "other/broken.gdb");
    TextList entries;
    ScanDirectoryTreeNames(entries, temp.Folder() + "other/*.gdb", 1, true);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (TextList {"broken.gdb", "link/r.gdb"}));
}

TEST_F(DirectoryScannerTest, LinksIntoAFolderAlreadyWalkedAreListedButNotWalkedAgain)
{
    MakeFile("real/x.gdb");
    MakeFolder("links");
    fs::create_directory_symlink(temp.Path() / "real", temp.Path() / "links/one");
    fs::create_directory_symlink(temp.Path() / "real", temp.Path() / "links/two");
    TextList entries;
    ScanDirectoryTreeNames(entries, temp.Folder() + "links/", 0, true);
    std::sort(entries.begin(), entries.end());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "one/");
    // Whichever link the file system returns first is walked, the other only listed. After
    // sorting, that is either one/, one/x.gdb, two/ or one/, two/, two/x.gdb.
    EXPECT_TRUE(entries[1] == "one/x.gdb" || entries[1] == "two/") << entries[1];
    EXPECT_TRUE(entries[2] == "two/" || entries[2] == "two/x.gdb") << entries[2];
}

TEST(ComputerNameTest, IsTheSystemsHostName)
{
    std::ifstream file("/proc/sys/kernel/hostname");
    std::string expected;
    std::getline(file, expected);
    // Checked separately because `expected` stays empty if the /proc file cannot be read, and two
    // empty names would compare equal.
    EXPECT_FALSE(GetLocalComputerName().empty());
    EXPECT_EQ(GetLocalComputerName(), expected);
}

} // namespace
