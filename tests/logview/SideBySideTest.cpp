#include "logview/SideBySide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

// Every part runs once, the first on the calling thread; the caller is told while it waits.
TEST(SideBySide, RunsEveryPartAndKeepsTheCallerInformedWhileWaiting)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> runs(4, 0);
    std::atomic<bool> firstOnCaller {false};
    int waits = 0;
    RunSideBySide(
        runs.size(),
        [&](std::size_t part) {
            ++runs[part];
            if (part == 0)
                firstOnCaller = std::this_thread::get_id() == caller;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        },
        [&] { ++waits; });
    EXPECT_EQ(runs, std::vector<int>(4, 1));
    EXPECT_TRUE(firstOnCaller);
    EXPECT_GT(waits, 0);
}

// A failing part does not leave the others running: its failure comes after all have ended.
TEST(SideBySide, AFailureIsThrownOnceEveryPartHasEnded)
{
    std::atomic<int> ended {0};
    EXPECT_THROW(RunSideBySide(3,
                               [&](std::size_t part) {
                                   if (part == 1)
                                       throw std::runtime_error("Teil 1");
                                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                   ++ended;
                               }),
                 std::runtime_error);
    EXPECT_EQ(ended, 2);
}
