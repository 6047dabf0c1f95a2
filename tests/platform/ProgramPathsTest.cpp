#include "platform/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramPaths, DescribeTheRunningExecutableWithTrailingSeparators)
{
    const auto &paths = platform::CurrentProgramPaths();
    EXPECT_EQ(paths.executableName, "test_platform");
    EXPECT_TRUE(std::filesystem::exists(paths.programFolder + "test_platform"));
    EXPECT_EQ(paths.programFolder.back(), '/');
    EXPECT_EQ(paths.workingFolder.back(), '/');
}

TEST(ProgramPaths, TestsCanReplaceThem)
{
    platform::SetProgramPathsForTesting({"/a/", "/b/", "prog"});
    EXPECT_EQ(platform::CurrentProgramPaths().programFolder, "/a/");
    EXPECT_EQ(platform::CurrentProgramPaths().workingFolder, "/b/");
    EXPECT_EQ(platform::CurrentProgramPaths().executableName, "prog");
}
