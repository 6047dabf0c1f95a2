#include "operations/BackupRestore.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(BackupFileName(state, c.database, c.folder, c.mirror), c.backupFile)
            << c.database;
        EXPECT_EQ(RestoreFileName(state, c.database, c.folder, c.mirror), c.backupFile)
            << c.database;
    }
}
