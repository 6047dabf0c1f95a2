#include "platform/ProcessThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(ProcessThreads, AThreadIsSeenWhileItRunsAndAwaitedUntilItHasEnded)
{
    const std::vector<long> before = platform::ThreadsOfThisProcess();
    ASSERT_FALSE(before.empty()) << "the calling thread itself";
    EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));

    std::atomic<bool> release {false};
    std::thread worker([&release] {
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    const std::vector<long> started
        = platform::ThreadsStartedBetween(before, platform::ThreadsOfThisProcess());
    ASSERT_EQ(started.size(), 1u);

    EXPECT_FALSE(platform::WaitForThreadsToEnd(started, 20ms)) << "it still runs";
    release = true;
    worker.detach(); // like the engine's threads: nobody joins it
    EXPECT_TRUE(platform::WaitForThreadsToEnd(started, 10s));
    EXPECT_TRUE(platform::ThreadsStartedBetween(before, platform::ThreadsOfThisProcess()).empty());
    EXPECT_TRUE(platform::WaitForThreadsToEnd({}, 0ms));
}
