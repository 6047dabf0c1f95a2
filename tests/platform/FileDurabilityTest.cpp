#include "platform/FileSwap.h"
#include "platform/ProcessEnd.h"
#include "platform/Writeback.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {

// How long making and ending the object took.
template<typename Work>
std::chrono::milliseconds timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                 - start);
}

} // namespace

// The file a tool writes may appear only after the writing began, be made anew by the tool, or
// never appear; the background writing follows it, changes none of its bytes, and ends at once.
TEST(BackgroundWriteback, FollowsTheFileAToolWritesAndEndsAtOnce)
{
    TempFolder folder;
    const std::string path = folder.File("kunde.fdb.neu");
    const std::string content(3 * 1024 * 1024, 'x');
    const auto lifetime = timed([&] {
        platform::BackgroundWriteback writeback(path);
        std::this_thread::sleep_for(300ms);
        folder.Write("kunde.fdb.neu", content);
        std::this_thread::sleep_for(300ms);
        std::filesystem::remove(path);
        folder.Write("kunde.fdb.neu", content + "y");
        std::this_thread::sleep_for(300ms);
    });
    EXPECT_LT(lifetime, 3s);
    EXPECT_EQ(folder.Read("kunde.fdb.neu"), content + "y");

    const auto unused = timed([&] { platform::BackgroundWriteback never(folder.File("fehlt")); });
    EXPECT_LT(unused, 1s);
    EXPECT_FALSE(std::filesystem::exists(folder.File("fehlt")));
}

TEST(SharedLibraryLoaded, FindsMappedLibrariesByTheBeginningOfTheirFileName)
{
    EXPECT_TRUE(platform::SharedLibraryLoaded("libc.so"));
    EXPECT_TRUE(platform::SharedLibraryLoaded("libstdc++"));
    EXPECT_FALSE(platform::SharedLibraryLoaded("libEngine")) << "this test never opens a database";
    EXPECT_FALSE(platform::SharedLibraryLoaded("c.so"))
        << "only the beginning of a file name counts";
}

// Work on a file that is a symbolic link goes to the file the link leads to. The folder of that
// file is written without links; a name that is no link stays exactly as given.
TEST(FileBehindLinks, FollowsEveryLinkToTheFileItLeadsTo)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string real = fs::canonical(folder.Path()).string();
    fs::create_directories(folder.File("disk"));
    fs::create_directories(folder.File("data"));
    folder.Write("disk/kunde.fdb", "x");
    fs::create_symlink("../disk/kunde.fdb", folder.File("data/relativ.fdb"));
    fs::create_symlink(folder.File("data/relativ.fdb"), folder.File("kette.fdb"));
    fs::create_symlink("disk", folder.File("ordnerlink"));
    fs::create_symlink("ordnerlink/neu.fdb", folder.File("neu.fdb"));
    fs::create_symlink("schleife2", folder.File("schleife1"));
    fs::create_symlink("schleife1", folder.File("schleife2"));

    struct Case
    {
        std::string path;
        std::string target; // empty: refused
    };
    const Case cases[] = {
        {folder.File("disk/kunde.fdb"), folder.File("disk/kunde.fdb")},
        {"relativ/ohne/link.fdb", "relativ/ohne/link.fdb"},
        {folder.File("data/relativ.fdb"), real + "/disk/kunde.fdb"},
        {folder.File("kette.fdb"), real + "/disk/kunde.fdb"},
        // Not there yet, in a folder reached through a link.
        {folder.File("neu.fdb"), real + "/disk/neu.fdb"},
        {folder.File("schleife1"), ""},
    };
    for (const Case &c : cases) {
        std::string target;
        std::string error;
        const bool followed = platform::FileBehindLinks(c.path, target, error);
        EXPECT_EQ(followed, !c.target.empty()) << c.path;
        if (followed)
            EXPECT_EQ(target, c.target) << c.path;
        else
            EXPECT_EQ(error, "Die symbolischen Links enden in keiner Datei") << c.path;
    }
}

TEST(FolderRefusesNewFiles, NamesWhyAFolderCannotTakeAFile)
{
    TempFolder folder;
    folder.Write("datei", "x");
    EXPECT_EQ(platform::FolderRefusesNewFiles(folder.Folder()), "");
    EXPECT_EQ(platform::FolderRefusesNewFiles(folder.File("fehlt")), "Der Ordner existiert nicht");
    EXPECT_EQ(platform::FolderRefusesNewFiles(folder.File("datei")),
              "Ein Teil des Pfades ist kein Ordner");
}
