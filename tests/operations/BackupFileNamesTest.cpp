#include "operations/BackupRestore.h"
#include "operations/BackupSideFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

TEST(BackupFileNames, FollowTheFlagTheFolderAndTheMirrorChoice)
{
    struct Case
    {
        bool isVersion7;
        std::string database, folder, mirror, backupFile;
    } cases[] = {
        {true, "srv01:C:\\Daten\\kunde.gdb", "", "", "srv01:C:\\Daten\\kunde.Bak"},
        {true, "localhost:/data/kunde.fdb", "", "", "localhost:/data/kunde.Bak"},
        {true, "/data/kunde", "", "", "/data/kunde.Bak"},
        {false, "srv01:C:\\Daten\\Kunden\\kunde.gdb", "D:\\Sicherung\\", "1",
         "D:\\Sicherung\\Daten\\Kunden\\kunde.Bak"},
        {false, "srv01:C:\\Daten\\Kunden\\kunde.gdb", "D:\\Sicherung\\", "0",
         "D:\\Sicherung\\kunde.Bak"},
        {false, "srv01:C:\\Daten\\Andere\\kunde.gdb", "D:\\Sicherung\\", "0",
         "D:\\Sicherung\\kunde.Bak"},
        {false, "localhost:/data/kunden/kunde.fdb", "/sicherung/", "1",
         "/sicherung/data/kunden/kunde.Bak"},
        {false, "/data/kunde.v2.fdb", "/sicherung/", "", "/sicherung/data/kunde.v2.Bak"},
        {false, "/data/kunde.fdb", "", "0", "kunde.Bak"},
    };
    for (const auto &c : cases) {
        MaintenanceState state;
        state.isVersion7 = c.isVersion7;
        const BackupTarget target = ReadBackupTarget({c.folder, c.mirror});
        EXPECT_EQ(BackupFileName(state, c.database, target), c.backupFile) << c.database;
        EXPECT_EQ(RestoreFileName(state, c.database, target), c.backupFile) << c.database;
    }
}

// The folder is taken as it stands; the mirror flag is off only for exactly "0".
TEST(BackupFileNames, TheTargetIsReadFromTheFirstTwoTexts)
{
    const struct
    {
        std::string mirror;
        bool mirrorFolders;
    } cases[] = {
        {"0", false}, {"1", true}, {"", true}, {" 0", true}, {"00", true}, {"nein", true},
    };
    for (const auto &c : cases) {
        const BackupTarget target = ReadBackupTarget({" /sicherung ", c.mirror, "x", "y", "z"});
        EXPECT_EQ(target.folder, " /sicherung ");
        EXPECT_EQ(target.mirrorFolders, c.mirrorFolders) << '"' << c.mirror << '"';
    }
}

// The side file lies beside the backup file, under the same server prefix; a backup file on
// another machine is written where it stands. Two side files of one run never share a name.
TEST(BackupFileNames, SideFilesLieBesideTheBackupOnThisMachineOnly)
{
    const struct
    {
        std::string backupFile;
        bool inPlace;
    } cases[] = {
        {"/data/kunde.Bak", false},
        {"localhost:/data/kunde.Bak", false},
        {"srv01:/data/kunde.Bak", true},
        {"srv01:C:\\Daten\\kunde.Bak", true},
    };
    for (const auto &c : cases) {
        const BackupSideFile side(c.backupFile);
        EXPECT_EQ(side.WritesInPlace(), c.inPlace) << c.backupFile;
        EXPECT_EQ(side.FinalName(), c.backupFile);
        if (c.inPlace)
            EXPECT_EQ(side.WriteName(), c.backupFile);
        else
            EXPECT_THAT(side.WriteName(), ::testing::StartsWith(c.backupFile + ".unfertig-"
                                                                + std::to_string(getpid()) + "-"));
    }
    const BackupSideFile first("/data/kunde.Bak");
    const BackupSideFile second("/data/kunde.Bak");
    EXPECT_NE(first.WriteName(), second.WriteName());
}
