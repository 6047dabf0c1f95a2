/*
 * Exercises the entry that RegisterWithUpdater keeps in an INI-style file shared with other
 * programs: the folder of the given executable, stored under its file name. Each test gets its own
 * temporary folder, and SetUp points XDG_CONFIG_HOME into it until TearDown puts the environment
 * back. The checks compare the file's bytes, its mode and inode, the names left in the folder and
 * the recorded error boxes.
 */
#include "settings/UpdaterRegistration.h"
#include "SettingsTestSupport.h"
#include "platform/LockedFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace {

class UpdaterRegistration : public ::testing::Test
{
protected:
    // Declaration order matters: both paths build on root, and the previous values are read before
    // SetUp changes the environment.
    TempFolder root;
    std::string configuration = root.Folder() + "config/";
    std::string updaterFile = configuration + "MorvaneUpdates.ini";
    RecordingMessages messages;
    std::string previousConfiguration = valueOf("XDG_CONFIG_HOME");
    std::string previousHome = valueOf("HOME");

    static std::string valueOf(const char *name)
    {
        const char *value = std::getenv(name);
        return value ? value : "";
    }
    static void restore(const char *name, const std::string &value)
    {
        // valueOf turns an unset variable into an empty string, so an empty value is undone by
        // removing the variable.
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    void SetUp() override
    {
        std::filesystem::create_directories(configuration);
        setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
    }
    void TearDown() override
    {
        restore("XDG_CONFIG_HOME", previousConfiguration);
        restore("HOME", previousHome);
    }

    // A file replaced by a new one has another inode, which shows a rewrite even when the bytes
    // are the same.
    ino_t inodeOf(const std::string &path)
    {
        struct stat status
        {
        };
        stat(path.c_str(), &status);
        return status.st_ino;
    }
};

TEST_F(UpdaterRegistration, TheFileLivesInTheUsersConfigurationFolder)
{
    EXPECT_EQ(UpdaterFilePath(), updaterFile);
    setenv("HOME", "/home/admin", 1);
    // A relative XDG_CONFIG_HOME is treated like a missing one: the path falls back to .config
    // under HOME.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(UpdaterFilePath(), "/home/admin/.config/MorvaneUpdates.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UpdaterFilePath(), "/home/admin/.config/MorvaneUpdates.ini");
}

TEST_F(UpdaterRegistration, AMissingFileIsCreatedWithOneLine)
{
    std::filesystem::remove_all(configuration);
    RegisterWithUpdater("/opt/wartung/bin/wartungskonsole", messages);
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"), "wartungskonsole=/opt/wartung/bin/\n");
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(UpdaterRegistration, TheSameFolderLeavesTheFileUntouched)
{
    // The entry matches despite its capitals. The trailing backslash, the byte that is not UTF-8
    // and the missing last line end would show any rewriting.
    const std::string bytes
        = "[odd section]\r\nOther=C:\\x\\\r\nWARTUNGSKONSOLE=/opt/wartung/bin/\r\n\xFC";
    root.Write("config/MorvaneUpdates.ini", bytes);
    const ino_t before = inodeOf(updaterFile);
    RegisterWithUpdater("/opt/wartung/bin/wartungskonsole", messages);
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"), bytes);
    EXPECT_EQ(inodeOf(updaterFile), before);
}

TEST_F(UpdaterRegistration, AnotherFolderReplacesOnlyThatEntry)
{
    // Two entries match when case is ignored. The first is replaced, name included, and the second
    // stays, as do the foreign lines, the CR LF ends and the 0640 mode.
    root.Write("config/MorvaneUpdates.ini",
               "[odd "
               "section]\r\nOther=C:\\x\\\r\n\xE4=\xFC\r\nWartungskonsole=/old/"
               "\r\nwartungskonsole=/second/\r\n");
    std::filesystem::permissions(updaterFile, std::filesystem::perms(0640));
    RegisterWithUpdater("/opt/wartung/bin/wartungskonsole", messages);
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"),
              "[odd section]\r\nOther=C:\\x\\\r\n\xE4=\xFC\r\nwartungskonsole=/opt/wartung/bin/\r\n"
              "wartungskonsole=/second/\r\n");
    EXPECT_EQ(PermissionBits(updaterFile), 0640u);
    EXPECT_EQ(FileNamesIn(configuration), std::vector<std::string> {"MorvaneUpdates.ini"});
}

TEST_F(UpdaterRegistration, AnEntryIsAppendedWhenTheProgramIsNew)
{
    // The last line has no line end, so one must be added before the new entry.
    root.Write("config/MorvaneUpdates.ini", "Other=/x/");
    RegisterWithUpdater("/opt/wartung/bin/wartungskonsole", messages);
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"),
              "Other=/x/\nwartungskonsole=/opt/wartung/bin/\n");
}

TEST_F(UpdaterRegistration, AFileHeldByAnotherProgramGivesOneErrorBox)
{
    root.Write("config/MorvaneUpdates.ini", "wartungskonsole=/old/\n");
    // The lock is held until the test ends, so both attempts below meet a busy file.
    const auto holder = platform::LockedFile::TryOpen(updaterFile);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(OpenUpdaterFile(updaterFile));
    RegisterWithUpdater("/opt/wartung/bin/wartungskonsole", messages);
    EXPECT_EQ(messages.errors,
              std::vector<std::string> {
                  "Auf die MVU-Konfigurationsdatei konnte nicht zugegriffen werden."});
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"), "wartungskonsole=/old/\n");
}

TEST_F(UpdaterRegistration, AFailedWriteGivesTheErrorBoxAndKeepsTheOldFile)
{
    const std::string old = "Other=/x/\nwartungskonsole=/old/\n";
    root.Write("config/MorvaneUpdates.ini", old);
    {
        // The old text has 32 bytes and the new one would need 65, so writing it fails partway.
        // The block lifts the limit before the checks run.
        FileSizeLimit limit(old.size());
        RegisterWithUpdater("/opt/a/much/longer/folder/than/before/wartungskonsole", messages);
    }
    EXPECT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"), old);
    EXPECT_EQ(FileNamesIn(configuration), std::vector<std::string> {"MorvaneUpdates.ini"});
}

TEST_F(UpdaterRegistration, ALockIsReleasedWithItsFile)
{
    root.Write("config/MorvaneUpdates.ini", "");
    // The returned file is dropped at once; a lock that outlived it would make the next open fail.
    platform::LockedFile::TryOpen(updaterFile).reset();
    EXPECT_TRUE(OpenUpdaterFile(updaterFile));
}

} // namespace
