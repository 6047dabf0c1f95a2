#include "settings/SettingsSession.h"
#include "SettingsStoreFixture.h"
#include "settings/IniFile.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using SettingsSessions = SettingsStoreFixture;

const std::string kInstalled = "[INI-DATEI]\nGlobal=.\n\n[CodeSite]\nEinstellungenSetzen=False\n\n";

TEST_F(SettingsSessions, CloseWritesBackOnceAndTheEndClosesNothingMore)
{
    installBoth(kInstalled);
    {
        SettingsSession settings;
        ASSERT_TRUE(settings.IsOpen());
        EXPECT_TRUE(IsSharedSettingsFileOpen());
        WriteSetting(kAdminUserKey, "wartung");
        settings.Close();
        EXPECT_FALSE(settings.IsOpen());
        EXPECT_FALSE(IsSharedSettingsFileOpen());
        EXPECT_EQ(workingFile("Setting.Ini"), kInstalled + "[interbase]\nAdminUser=wartung\n\n");

        // Opened again by someone else: neither a second Close nor the session's end touches it.
        ASSERT_TRUE(OpenSettings());
        settings.Close();
        EXPECT_TRUE(IsSharedSettingsFileOpen());
    }
    EXPECT_TRUE(IsSharedSettingsFileOpen());
    CloseSettings();
}

TEST_F(SettingsSessions, AnOwnerThatForgetsToCloseHasTheStoreClosedAtItsEnd)
{
    installBoth(kInstalled);
    {
        SettingsSession settings;
        ASSERT_TRUE(settings.IsOpen());
        WriteSetting(kToolsFolderKey, "/usr/bin/");
    }
    EXPECT_FALSE(IsSharedSettingsFileOpen());
    EXPECT_EQ(workingFile("Setting.Ini"), kInstalled + "[interbase]\nPath=/usr/bin/\n\n");
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(SettingsSessions, AMissingFileLeavesTheSessionClosedWithTheStoresWarning)
{
    writeWorkingFile("Setting.Ini", kInstalled);
    {
        SettingsSession settings;
        EXPECT_FALSE(settings.IsOpen());
        EXPECT_NO_THROW(settings.Close());
    }
    EXPECT_EQ(messages.warnings,
              std::vector<std::string> {"Die wartungskonsole.ini konnte nicht gefunden werden."});
    EXPECT_EQ(workingFile("Setting.Ini"), kInstalled);
}

// Close reports a failed write to its caller; a session whose owner forgot Close shows it in the
// settings' error box instead. Either way the old file stays whole and the session is over.
TEST_F(SettingsSessions, AFailedWriteBackIsReportedByCloseOrShownAtTheEnd)
{
    installBoth(kInstalled);
    {
        SettingsSession settings;
        ASSERT_TRUE(settings.IsOpen());
        WriteSetting(kTempFolderKey, std::string(5000, 't'));
        FileSizeLimit limit(1000);
        EXPECT_THROW(settings.Close(), IniFileError);
        EXPECT_FALSE(settings.IsOpen());
    }
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(workingFile("Setting.Ini"), kInstalled);

    {
        FileSizeLimit limit(1000);
        SettingsSession settings;
        ASSERT_TRUE(settings.IsOpen());
        WriteSetting(kTempFolderKey, std::string(5000, 't'));
    }
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_FALSE(messages.errors[0].empty());
    EXPECT_FALSE(IsSharedSettingsFileOpen());
    EXPECT_EQ(workingFile("Setting.Ini"), kInstalled);
}

// An exception leaves the store as it found it: the files go back at the next open, after the
// exception has been reported.
TEST_F(SettingsSessions, AnExceptionLeavesTheStoreForTheNextOpen)
{
    installBoth(kInstalled);
    try {
        SettingsSession settings;
        ASSERT_TRUE(settings.IsOpen());
        WriteSetting(kAdminUserKey, "wartung");
        throw std::runtime_error("Abbruch");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(IsSharedSettingsFileOpen());
    EXPECT_EQ(workingFile("Setting.Ini"), kInstalled);
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"), kInstalled + "[interbase]\nAdminUser=wartung\n\n");
}

} // namespace
