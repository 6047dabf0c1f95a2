#include "platform/ServerLogFile.h"
#include "platform/TemporaryFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(SystemTemporaryFolder, EndsInASeparatorAndFallsBackToTmp)
{
    TempFolder temp;
    ASSERT_EQ(setenv("TMPDIR", temp.path().c_str(), 1), 0);
    EXPECT_EQ(platform::SystemTemporaryFolder(), temp.folder());
    ASSERT_EQ(setenv("TMPDIR", (temp.folder() + "missing").c_str(), 1), 0);
    EXPECT_EQ(platform::SystemTemporaryFolder(), "/tmp/");
    unsetenv("TMPDIR");
}

TEST(DefaultServerLogFile, PrefersTheRootFolderThenThePackagesLogFolder)
{
    TempFolder temp;
    const std::string tools = temp.folder() + "fb/bin/";
    std::filesystem::create_directories(tools);
    const std::string logs = temp.folder() + "log/";
    std::filesystem::create_directories(logs);

    EXPECT_EQ(platform::DefaultServerLogFile(tools, logs), tools + "../firebird.log");
    temp.write("log/firebird3.0.log", "x");
    temp.write("log/firebird2.5.log", "x");
    temp.write("log/other.log", "x");
    EXPECT_EQ(platform::DefaultServerLogFile(tools, logs), logs + "firebird2.5.log");
    temp.write("fb/firebird.log", "x");
    EXPECT_EQ(platform::DefaultServerLogFile(tools, logs), tools + "../firebird.log");
}
