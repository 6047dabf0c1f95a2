/*
 * Checks the way from the user's choice to the file a backup is written to. The first test covers
 * the name made from flag, database and target. The second runs ExecuteBackupAction with scripted
 * dialogs and a recording operation, to see which target reaches each database. The third covers
 * BackupSideFile, which decides whether a backup is written under a temporary name beside the
 * final one or directly in place. No backup is made in these tests.
 */
#include "operations/BackupActions.h"
#include "operations/BackupRestore.h"
#include "operations/BackupSideFile.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

TEST(BackupFileNames, FollowTheFlagTheFolderAndTheMirrorChoice)
{
    // With isVersion7 on, the file stays beside the database under its server prefix, and folder
    // and mirror choice have no effect. With it off, server and drive are dropped:
    // "srv01:C:\Daten\Kunden\kunde.gdb" and the folder "D:\Sicherung\" give
    // "D:\Sicherung\Daten\Kunden\kunde.Bak" when mirrored, otherwise "D:\Sicherung\kunde.Bak".
    // Only the last extension is replaced, so "kunde.v2.fdb" becomes "kunde.v2.Bak"; a name
    // without one gets ".Bak" appended.
    struct Case
    {
        bool isVersion7;
        std::string database, folder;
        bool mirror;
        std::string backupFile;
    } cases[] = {
        {true, "srv01:C:\\Daten\\kunde.gdb", "", true, "srv01:C:\\Daten\\kunde.Bak"},
        {true, "localhost:/data/kunde.fdb", "", false, "localhost:/data/kunde.Bak"},
        {true, "/data/kunde", "", true, "/data/kunde.Bak"},
        {false, "srv01:C:\\Daten\\Kunden\\kunde.gdb", "D:\\Sicherung\\", true,
         "D:\\Sicherung\\Daten\\Kunden\\kunde.Bak"},
        {false, "srv01:C:\\Daten\\Kunden\\kunde.gdb", "D:\\Sicherung\\", false,
         "D:\\Sicherung\\kunde.Bak"},
        {false, "srv01:C:\\Daten\\Andere\\kunde.gdb", "D:\\Sicherung\\", false,
         "D:\\Sicherung\\kunde.Bak"},
        {false, "localhost:/data/kunden/kunde.fdb", "/sicherung/", true,
         "/sicherung/data/kunden/kunde.Bak"},
        {false, "/data/kunde.v2.fdb", "/sicherung/", true, "/sicherung/data/kunde.v2.Bak"},
        {false, "/data/kunde.fdb", "", false, "kunde.Bak"},
    };
    for (const auto &c : cases) {
        MaintenanceState state;
        state.isVersion7 = c.isVersion7;
        const BackupTarget target {c.folder, c.mirror};
        EXPECT_EQ(BackupFileName(state, c.database, target), c.backupFile) << c.database;
        // Both directions must give the same name, or a restore with the same choices would not
        // find the backup.
        EXPECT_EQ(RestoreFileName(state, c.database, target), c.backupFile) << c.database;
    }
}

namespace {

// Answers the backup and restore dialogs with one folder and mirror choice, counting the questions.
class AnsweringDialogs : public BackupDialogs
{
public:
    AnsweringDialogs(std::string folder, bool mirror)
        : m_folder(std::move(folder)), m_mirror(mirror)
    {
    }
    bool AskBackupTarget(std::string &folder, bool &mirrorFolders) override
    {
        return answer(folder, mirrorFolders);
    }
    bool AskRestoreSource(std::string &folder, bool &mirrorFolders) override
    {
        return answer(folder, mirrorFolders);
    }
    int asked = 0;

private:
    // Overwrites whatever the action offered and returns true, as if the user had accepted the
    // dialog.
    bool answer(std::string &folder, bool &mirrorFolders)
    {
        ++asked;
        folder = m_folder;
        mirrorFolders = m_mirror;
        return true;
    }

    std::string m_folder;
    bool m_mirror;
};

// Nothing answers for the local server: the run asks it for no login.
class ContextWithoutServer : public MaintenanceContext
{
public:
    using MaintenanceContext::MaintenanceContext;
    LocalServerLogin AskLocalServerLogin(std::vector<std::string> &) override
    {
        return LocalServerLogin::eNoServer;
    }
};

} // namespace

// The backup and restore actions hand each database's operation the target the dialog chose, as
// it was chosen: the folder with a separator at its end, the mirror choice as it stands; with the
// isVersion7 flag on nobody is asked and the target is the empty one.
TEST(BackupFileNames, TheActionHandsTheOperationTheChosenTarget)
{
    // Blanks are not trimmed: " /sicherung " keeps both and gets its separator behind the last
    // one. The final row scripts a folder and a mirror choice that must not arrive, because the
    // dialog is skipped when the flag is on.
    const struct
    {
        bool isVersion7;
        std::string folder;
        bool mirror;
        std::string expectedFolder;
        bool expectedMirror;
    } cases[] = {
        {false, "/sicherung", false, "/sicherung/", false},
        {false, "/sicherung/", true, "/sicherung/", true},
        {false, " /sicherung ", true, " /sicherung /", true},
        {true, "/sicherung", true, "", false},
    };
    TempFolder tools;
    tools.Write("gfix", "");
    tools.Write("gbak", "");
    for (const auto &c : cases) {
        for (const auto direction : {BackupDirection::Backup, BackupDirection::Restore}) {
            SCOPED_TRACE(c.folder
                         + (direction == BackupDirection::Backup ? ", backup" : ", restore"));
            // Everything from here on is new for each case and direction, so the count of
            // questions starts at 0 and no message of an earlier run remains.
            MemoryMessagesList messages;
            RecordingUserInterface ui;
            ContextWithoutServer context(messages, ui);
            context.State().toolsFolder = tools.Folder();
            context.State().isVersion7 = c.isVersion7;
            MemoryDatabaseSelection selection;
            selection.singleDatabaseMode = false;
            // Outside single database mode the list names the databases, one per line, so each run
            // covers two.
            selection.databaseListText = "a.fdb\nb.fdb";
            AnsweringDialogs dialogs(c.folder, c.mirror);
            // Target and database are stored by value, because they are checked after the action
            // has returned.
            std::vector<std::pair<std::string, BackupTarget>> calls;
            ExecuteBackupAction(
                context, selection, dialogs, direction,
                [&](MaintenanceContext &, const std::string &database, const BackupTarget &target) {
                    calls.emplace_back(database, target);
                    return true;
                });
            // One question for two databases: the answer holds for the whole run.
            EXPECT_EQ(dialogs.asked, c.isVersion7 ? 0 : 1);
            // Stops here if an operation was not called; the loop below would pass on an empty
            // list.
            ASSERT_EQ(calls.size(), 2u) << testing::PrintToString(messages.Lines());
            for (const auto &[database, target] : calls) {
                EXPECT_EQ(target.folder, c.expectedFolder) << database;
                EXPECT_EQ(target.mirrorFolders, c.expectedMirror) << database;
            }
        }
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
    // A "localhost:" prefix counts as this machine, and the side name keeps it. For "srv01:" the
    // name to write and the final name are the same, whatever the path looks like.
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
    // Both objects exist in one process and so share the process number; the names must differ in
    // what follows it.
    const BackupSideFile first("/data/kunde.Bak");
    const BackupSideFile second("/data/kunde.Bak");
    EXPECT_NE(first.WriteName(), second.WriteName());
}
