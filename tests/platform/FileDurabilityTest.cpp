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
