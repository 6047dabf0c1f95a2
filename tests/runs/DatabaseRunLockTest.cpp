#include "runs/DatabaseRunLock.h"

#include "ContextWithoutLocalServer.h"
#include "platform/ProcessId.h"
#include "platform/RunLockFile.h"
#include "runs/RunDriver.h"
#include "runs/RunRecord.h"
#include "support/OtherUser.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;
using testing::HasSubstr;
using testing::StartsWith;

namespace fs = std::filesystem;

// A run folder as the system's: root's, everyone may write, the sticky bit set.
class RunFolderTest : public ::testing::Test
{
protected:
    RunFolderTest()
    {
        fs::permissions(folder.Folder(), fs::perms::owner_all | fs::perms::group_read
                                             | fs::perms::group_exec | fs::perms::others_read
                                             | fs::perms::others_exec);
        fs::create_directory(runFolder);
        fs::permissions(runFolder, fs::perms::all | fs::perms::sticky_bit);
    }

    std::string LockPath(const std::string &database) const
    {
        return RunFilePath(runFolder + "/", RunKeyOf(database), kRunLockSuffix);
    }

    // Holds the lock file of the database as another holder would (a lock of its own on the file).
    std::unique_ptr<platform::RunLockFile> HoldAsOtherRun(const std::string &database)
    {
        std::unique_ptr<platform::RunLockFile> held;
        std::string error;
        EXPECT_EQ(platform::RunLockFile::TryTake(LockPath(database), held, error),
                  platform::RunLockFile::Result::eTaken)
            << error;
        return held;
    }

    TempFolder folder;
    const std::string runFolder = folder.File("lauf");
};

TEST(RunKey, TheRealFileOrTheServerInLowerCaseAndThePath)
{
    TempFolder folder;
    fs::create_directory(folder.File("platte"));
    folder.Write("platte/kunde.fdb", "");
    fs::create_symlink(folder.File("platte"), folder.File("daten"));
    const std::string real = fs::canonical(folder.File("platte/kunde.fdb")).string();
    struct Case
    {
        std::string name;
        std::string key;
    };
    const Case cases[] = {
        {folder.File("platte/kunde.fdb"), real},
        {folder.File("daten/kunde.fdb"), real},
        {folder.File("daten/../platte/./kunde.fdb"), real},
        {"localhost:" + folder.File("daten/kunde.fdb"), real},
        {"127.0.0.1/3050:" + folder.File("daten/kunde.fdb"), real},
        {"SRV01:/Daten/Kunde.fdb", "srv01:/Daten/Kunde.fdb"},
        {"Srv01:C:\\Daten\\Kunde.gdb", "srv01:C:\\Daten\\Kunde.gdb"},
        {"inet://SRV01//daten/kunde.fdb", "inet://srv01//daten/kunde.fdb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunKeyOf(c.name), c.key) << c.name;
    const std::string path = RunFilePath("/run/lock/", real, ".sperre");
    EXPECT_THAT(path, StartsWith("/run/lock/wartungskonsole-"));
    EXPECT_THAT(path, testing::EndsWith("-kunde.fdb.sperre"));
    EXPECT_NE(RunFilePath("/run/lock/", "/a/kunde.fdb", ".sperre"),
              RunFilePath("/run/lock/", "/b/kunde.fdb", ".sperre"))
        << "databases of one name in two folders have locks of their own";
    EXPECT_EQ(
        RunFilePath("/run/lock/", "srv01:/x/a b\n\"c\".fdb", ".sperre").find_first_of(" \n\""),
        std::string::npos);
}

TEST_F(RunFolderTest, OnlyAFolderOfRootThatNobodyCanEmptyForOthersIsUsed)
{
    EXPECT_EQ(platform::RunFolderDistrust(runFolder + "/"), "");
    EXPECT_EQ(platform::RunFolderDistrust("/run/lock/"), "");

    fs::create_directory(folder.File("offen"));
    fs::permissions(folder.File("offen"), fs::perms::all);
    fs::create_directory(folder.File("fremd"));
    ASSERT_EQ(::chown(folder.File("fremd").c_str(), kNobodyUser, kNobodyGroup), 0);
    fs::create_directory_symlink(runFolder, folder.File("verweis"));
    folder.Write("datei", "");
    struct Case
    {
        std::string folder;
        std::string reason;
    };
    const Case cases[] = {
        {folder.File("offen") + "/", "(das Sticky-Bit fehlt)"},
        {folder.File("fremd") + "/", "gehört nicht root"},
        {folder.File("verweis"), "ist kein Ordner"},
        {folder.File("verweis") + "/", "ist kein Ordner"},
        {folder.File("datei"), "ist kein Ordner"},
        {folder.File("fehlt") + "/", "gibt es nicht"},
    };
    for (const Case &c : cases) {
        EXPECT_THAT(platform::RunFolderDistrust(c.folder), HasSubstr(c.reason)) << c.folder;
        std::shared_ptr<DatabaseRunLock> lock;
        std::string text;
        EXPECT_EQ(DatabaseRunLock::TryTake(c.folder, "/x/kunde.fdb", lock, text),
                  DatabaseRunLock::Result::eFailed)
            << c.folder;
        EXPECT_FALSE(lock);
    }
}

TEST_F(RunFolderTest, ASecondHolderIsToldWhoHoldsItAndTheFileGoesWithTheLock)
{
    const std::string database = folder.File("kunde.fdb");
    std::shared_ptr<DatabaseRunLock> first;
    std::string text;
    ASSERT_EQ(DatabaseRunLock::TryTake(runFolder + "/", database, first, text),
              DatabaseRunLock::Result::eTaken)
        << text;
    const std::string path = LockPath(database);
    std::string content;
    ASSERT_TRUE(platform::ReadRunFile(path, content));
    EXPECT_THAT(content,
                HasSubstr("prozess=" + std::to_string(platform::CurrentProcessId()) + "\n"));
    EXPECT_THAT(content, HasSubstr("befehl="));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);

    // A lock of its own on the same file, as another process has.
    std::unique_ptr<platform::RunLockFile> other;
    std::string error;
    EXPECT_EQ(platform::RunLockFile::TryTake(path, other, error),
              platform::RunLockFile::Result::eBusy);
    EXPECT_EQ(platform::RunLockHolder(path), platform::CurrentProcessId());

    // The same process asking again shares its lock instead of waiting for itself.
    std::shared_ptr<DatabaseRunLock> again;
    EXPECT_EQ(DatabaseRunLock::TryTake(runFolder + "/", "localhost:" + database, again, text),
              DatabaseRunLock::Result::eTaken);
    EXPECT_EQ(again, first);
    again.reset();
    first.reset();
    EXPECT_FALSE(fs::exists(path)) << "the holder removes its file when it lets go";
}

TEST_F(RunFolderTest, APlantedLinkOrSecondNameIsNeverFollowedOrWritten)
{
    folder.Write("ziel", "unberührt");
    for (const bool hardLink : {false, true}) {
        const std::string database = folder.File(hardLink ? "hart.fdb" : "weich.fdb");
        const std::string path = LockPath(database);
        if (hardLink)
            fs::create_hard_link(folder.File("ziel"), path);
        else
            fs::create_symlink(folder.File("ziel"), path);
        std::shared_ptr<DatabaseRunLock> lock;
        std::string text;
        EXPECT_EQ(DatabaseRunLock::TryTake(runFolder + "/", database, lock, text),
                  DatabaseRunLock::Result::eFailed);
        EXPECT_THAT(text, StartsWith("Die Sperrdatei " + path + " kann nicht benutzt werden: "));
        EXPECT_EQ(folder.Read("ziel"), "unberührt");
    }
}

// A run of another user that was killed leaves its file: it is locked read-only and left as it
// is, and whoever waits is told the process that really holds it, not the dead one.
TEST_F(RunFolderTest, AFileLeftByAnotherUsersKilledRunIsLockedAndNotWritten)
{
    const std::string database = folder.File("kunde.fdb");
    const std::string path = LockPath(database);
    const std::string runs = runFolder + "/";
    ASSERT_EQ(RunAsUser(kNobodyUser, kNobodyGroup, {},
                        [&] {
                            std::shared_ptr<DatabaseRunLock> lock;
                            std::string text;
                            if (DatabaseRunLock::TryTake(runs, database, lock, text)
                                != DatabaseRunLock::Result::eTaken)
                                return 1;
                            // Killed: nothing lets go of the file.
                            new std::shared_ptr<DatabaseRunLock>(lock);
                            return 0;
                        }),
              0);
    std::string left;
    ASSERT_TRUE(platform::ReadRunFile(path, left));

    std::shared_ptr<DatabaseRunLock> lock;
    std::string text;
    ASSERT_EQ(DatabaseRunLock::TryTake(runs, database, lock, text), DatabaseRunLock::Result::eTaken)
        << text;
    std::string content;
    ASSERT_TRUE(platform::ReadRunFile(path, content));
    EXPECT_EQ(content, left) << "another user's file is not written";

    std::unique_ptr<platform::RunLockFile> other;
    std::string error;
    ASSERT_EQ(platform::RunLockFile::TryTake(path, other, error),
              platform::RunLockFile::Result::eBusy);
    lock.reset();
    EXPECT_TRUE(fs::exists(path)) << "another user's file stays";
}

// The run driver: a database that another run holds is not worked on; wartung refuses at once or
// waits as long as it was told, the desktop program asks.
class RunDriverLockTest : public RunFolderTest
{
protected:
    RunDriverLockTest() : context(messages, ui)
    {
        tools.Write("gfix", "");
        tools.Write("gbak", "");
        context.State().toolsFolder = tools.Folder();
        context.State().runFolder = runFolder + "/";
        selection.databaseText = database;
    }

    void Run()
    {
        RunOnSelection(context, selection,
                       [this](MaintenanceContext &runContext, const std::string &name) {
                           ran.push_back(name);
                           std::string content;
                           platform::ReadRunFile(LockPath(name), content);
                           heldWhileRunning = !runContext.State().runLocks.empty()
                                              && content.find("prozess=") != std::string::npos;
                           return true;
                       });
    }

    TempFolder tools;
    MemoryMessagesList messages;
    WaitingUserInterface ui;
    ContextWithoutLocalServer context;
    MemoryDatabaseSelection selection;
    const std::string database = folder.File("kunde.fdb");
    Lines ran;
    bool heldWhileRunning = false;
};

TEST_F(RunDriverLockTest, TheOperationRunsUnderTheLockWhichEndsWithIt)
{
    Run();
    EXPECT_EQ(ran, Lines {database});
    EXPECT_TRUE(heldWhileRunning);
    EXPECT_TRUE(context.State().runLocks.empty());
    EXPECT_FALSE(fs::exists(LockPath(database)));
}

TEST_F(RunDriverLockTest, WartungRefusesAtOnceOrAfterItsWaitAndRunsWhenTheOtherEnds)
{
    auto other = HoldAsOtherRun(database);
    const std::string busy = "Die Datenbank " + database
                             + " wird schon von einem anderen Lauf bearbeitet (Prozess "
                             + std::to_string(platform::CurrentProcessId());
    context.State().runWaitSeconds = 0;
    Run();
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_THAT(messages.Lines()[0], StartsWith(busy));
    EXPECT_THAT(messages.Lines()[0], testing::EndsWith("; sie wird jetzt nicht bearbeitet"));
    EXPECT_TRUE(ui.messages.empty()) << "wartung asks nobody";

    context.State().runWaitSeconds = 1;
    Run();
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(messages.Lines().size(), 2u);
    EXPECT_THAT(messages.Lines()[0],
                HasSubstr("; es wird bis zu 1 Sekunde gewartet, bis er endet"));
    EXPECT_THAT(messages.Lines()[1],
                StartsWith("Die Datenbank " + database
                           + " wird nach 1 Sekunde Warten noch immer von einem anderen Lauf "
                             "bearbeitet (Prozess "));

    context.State().runWaitSeconds = 30;
    int waited = 0;
    ui.whileWaiting = [&] {
        if (++waited == 3)
            other.reset();
    };
    Run();
    EXPECT_EQ(ran, Lines {database});
    EXPECT_TRUE(heldWhileRunning);
    EXPECT_EQ(waited, 3);
}

TEST_F(RunDriverLockTest, TheDesktopProgramAsksWhetherToWaitAndACancelEndsTheWait)
{
    auto other = HoldAsOtherRun(database);
    ui.answer = UserInterface::Answer::No;
    Run();
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, UserInterface::Buttons::YesNo);
    EXPECT_THAT(ui.messages[0].text,
                HasSubstr(".\r\nSoll gewartet werden, bis dieser Lauf endet? Bei \"Nein\" wird "
                          "die Datenbank "
                          + database + " jetzt nicht bearbeitet."));
    EXPECT_THAT(messages.Lines().back(), testing::EndsWith("; sie wird jetzt nicht bearbeitet"));

    ui.answer = UserInterface::Answer::Yes;
    ui.whileWaiting = [&] { context.RequestCancel(); };
    Run();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(messages.Lines()[1], "Das Warten auf den anderen Lauf wurde abgebrochen; die "
                                   "Datenbank "
                                       + database + " wird nicht bearbeitet");
    context.ForgetStopRequest();

    int waited = 0;
    ui.whileWaiting = [&] {
        if (++waited == 2)
            other.reset();
    };
    Run();
    EXPECT_EQ(ran, Lines {database});
}

// The record of what the run does stands while its operation runs and goes with it; a record of a
// process that is gone is mended before the next operation: that process's side files and
// unfinished backups of the database are removed, nobody else's.
TEST_F(RunDriverLockTest, ARunRecordsItselfAndTheNextRunMendsWhatAGoneRunLeft)
{
    folder.Write("kunde.fdb", "keine echte Datenbank");
    const std::string real = fs::canonical(database).string();
    const std::string record = RunFilePath(runFolder + "/", real, kRunRecordSuffix);
    std::string during;
    RunOnSelection(context, selection, [&](MaintenanceContext &, const std::string &) {
        platform::ReadRunFile(record, during);
        return true;
    });
    EXPECT_THAT(during,
                HasSubstr("prozess=" + std::to_string(platform::CurrentProcessId()) + "\n"));
    EXPECT_THAT(during, HasSubstr("datenbank=" + database + "\ndatei=" + real
                                  + "\nkennung=" + platform::FileIdentityOf(real) + "\n"));
    EXPECT_FALSE(fs::exists(record)) << "removed at the operation's end";

    for (const char *name : {"kunde.fdb.wiederherstellung-999999-1", "kunde.Bak.unfertig-999999-2",
                             "kunde.fdb.wiederherstellung-123-1", "lager.Bak.unfertig-999999-1"})
        folder.Write(name, "");
    ASSERT_TRUE(platform::WriteRunFile(record, "prozess=999999\nrechner=anderswo\nbefehl=wartung "
                                               "wiederherstellen "
                                                   + database + "\ndatei=" + real
                                                   + "\nkennung=" + platform::FileIdentityOf(real)
                                                   + "\nabschaltung=\ntemp=\n"));
    Run();
    EXPECT_EQ(ran, Lines {database});
    ASSERT_FALSE(messages.Lines().empty());
    EXPECT_EQ(messages.Lines()[0], std::string(kKilledRunMended)
                                       + "(Prozess 999999 auf anderswo: wartung wiederherstellen "
                                       + database + ") an der Datenbank " + database
                                       + "; entfernt: " + folder.File("kunde.Bak.unfertig-999999-2")
                                       + ", " + folder.File("kunde.fdb.wiederherstellung-999999-1"))
        << "in the order of their names";
    EXPECT_TRUE(fs::exists(folder.File("kunde.fdb.wiederherstellung-123-1")));
    EXPECT_TRUE(fs::exists(folder.File("lager.Bak.unfertig-999999-1")));
    EXPECT_FALSE(fs::exists(record));
}

// The record keeps the step before each tool and the files the run names before it makes them; the
// next run after a gone one removes exactly those files, wherever they lie, and says which step
// was stopped.
TEST_F(RunDriverLockTest, TheRecordNamesTheStepAndTheFilesAndTheMendRemovesThoseFiles)
{
    folder.Write("kunde.fdb", "keine echte Datenbank");
    const std::string real = fs::canonical(database).string();
    const std::string record = RunFilePath(runFolder + "/", real, kRunRecordSuffix);
    const std::string scratch = folder.File("probe-999999-kunde.fdb");
    std::string during;
    RunOnSelection(context, selection, [&](MaintenanceContext &run, const std::string &) {
        run.Messages().Add("Die Datenbank wird neu erstellt");
        run.RunTool("/bin/true");
        NoteRunFile(run.State(), scratch);
        NoteRunFile(run.State(), "srv01:/daten/kunde.fdb.wiederherstellung-1-1");
        platform::ReadRunFile(record, during);
        return true;
    });
    EXPECT_THAT(during, HasSubstr("\nschritt=Die Datenbank wird neu erstellt\n"));
    EXPECT_THAT(during, HasSubstr("\nzwischendatei1=" + scratch
                                  + "\nzwischendatei2=srv01:/daten/"
                                    "kunde.fdb.wiederherstellung-1-1\n"));

    folder.Write("probe-999999-kunde.fdb", "");
    ASSERT_TRUE(platform::WriteRunFile(
        record, "prozess=999999\nbefehl=wartung pruefen " + database + "\ndatei=" + real
                    + "\nkennung=" + platform::FileIdentityOf(real)
                    + "\nabschaltung=\nschritt=Prüfen\nzwischendatei1=" + scratch + "\n"));
    Run();
    ASSERT_FALSE(messages.Lines().empty());
    EXPECT_EQ(messages.Lines()[0],
              std::string(kKilledRunMended) + "(Prozess 999999: wartung pruefen " + database
                  + "; Schritt: Prüfen) an der Datenbank " + database + "; entfernt: " + scratch);
    EXPECT_FALSE(fs::exists(scratch));
}

// A record that another user wrote is not followed: it could name anything to remove.
TEST_F(RunDriverLockTest, ARecordOfAnotherUserIsNotFollowed)
{
    folder.Write("kunde.fdb", "keine echte Datenbank");
    folder.Write("kunde.fdb.wiederherstellung-999999-1", "");
    const std::string real = fs::canonical(database).string();
    const std::string record = RunFilePath(runFolder + "/", real, kRunRecordSuffix);
    const std::string text = "prozess=999999\ndatei=" + real
                             + "\nkennung=" + platform::FileIdentityOf(real) + "\nabschaltung=\n";
    ASSERT_EQ(RunAsUser(kNobodyUser, kNobodyGroup, {},
                        [&] { return platform::WriteRunFile(record, text) ? 0 : 1; }),
              0);
    Run();
    ASSERT_FALSE(messages.Lines().empty());
    EXPECT_EQ(messages.Lines()[0], std::string(kKilledRunNotMended) + "(sein Eintrag " + record
                                       + " gehört dem Benutzer " + std::to_string(kNobodyUser)
                                       + ") an der Datenbank " + database
                                       + "; ein fremder Eintrag wird nicht befolgt");
    EXPECT_TRUE(fs::exists(folder.File("kunde.fdb.wiederherstellung-999999-1")));
    EXPECT_EQ(ran, Lines {database}) << "the run itself goes on";
}

} // namespace
