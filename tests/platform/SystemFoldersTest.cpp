#include "platform/ServerLogFile.h"
#include "platform/TemporaryFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

TEST(SystemTemporaryFolder, EndsInASeparatorAndFallsBackToTmp)
{
    TempFolder temp;
    ASSERT_EQ(setenv("TMPDIR", temp.Path().c_str(), 1), 0);
    EXPECT_EQ(platform::SystemTemporaryFolder(), temp.Folder());
    ASSERT_EQ(setenv("TMPDIR", (temp.Folder() + "missing").c_str(), 1), 0);
    EXPECT_EQ(platform::SystemTemporaryFolder(), "/tmp/");
    unsetenv("TMPDIR");
}

TEST(DefaultServerLogFile, PrefersTheRootFolderThenThePackagesLogFolder)
{
    TempFolder temp;
    const std::string tools = temp.Folder() + "fb/bin/";
    std::filesystem::create_directories(tools);
    const std::string logs = temp.Folder() + "log/";
    std::filesystem::create_directories(logs);

    EXPECT_EQ(platform::DefaultServerLogFile(tools, logs), tools + "../firebird.log");
    temp.Write("log/firebird3.0.log", "x");
    temp.Write("log/firebird2.5.log", "x");
    temp.Write("log/other.log", "x");
    EXPECT_EQ(platform::DefaultServerLogFile(tools, logs), logs + "firebird2.5.log");
    temp.Write("fb/firebird.log", "x");
    EXPECT_EQ(platform::DefaultServerLogFile(tools, logs), tools + "../firebird.log");
}

namespace {

constexpr uid_t kNobody = 65534;

mode_t modeOf(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

// What stands at <temp>/wartungskonsole-<uid> before the folder is made ready, and whether it is
// then used.
TEST(PrivateTemporaryFolder, IsTheUsersOwnWith700AndRefusesWhatOthersPlanted)
{
    TempFolder temp;
    ASSERT_EQ(setenv("TMPDIR", temp.Path().c_str(), 1), 0);
    const std::string expected
        = temp.Folder() + "wartungskonsole-" + std::to_string(geteuid()) + "/";
    ASSERT_EQ(platform::PrivateTemporaryFolderName(), expected);
    const std::string path = expected.substr(0, expected.size() - 1);
    const std::string elsewhere = temp.File("elsewhere");

    struct Case
    {
        const char *what;
        std::function<void()> plant;
        const char *refusal; // empty: the folder is used
    };
    const Case cases[] = {
        {"nothing", [] {}, ""},
        {"an own folder others may enter",
         [&] {
             ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
         },
         ""},
        {"a link to an own folder",
         [&] {
             std::filesystem::create_directory(elsewhere);
             std::filesystem::create_directory_symlink(elsewhere, path);
         },
         "ist ein symbolischer Link"},
        {"a file", [&] { temp.Write(path.substr(temp.Folder().size()), "x"); }, "ist kein Ordner"},
        {"another user's folder",
         [&] {
             ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
             ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
         },
         "gehört einem anderen Benutzer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(elsewhere);
        c.plant();
        const mode_t elsewhereMode = modeOf(elsewhere);
        std::string folder;
        std::string error;
        const bool used = platform::MakePrivateTemporaryFolder(folder, error);
        EXPECT_EQ(folder, expected);
        if (std::string(c.refusal).empty()) {
            EXPECT_TRUE(used) << error;
            EXPECT_EQ(modeOf(path), 0700u);
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(path)));
        } else {
            EXPECT_FALSE(used);
            EXPECT_EQ(error, "Der Ordner für temporäre Dateien " + expected + " " + c.refusal
                                 + "; er wird nicht verwendet.");
        }
        EXPECT_EQ(modeOf(elsewhere), elsewhereMode) << "a link's target is never changed";
    }
    unsetenv("TMPDIR");
}
