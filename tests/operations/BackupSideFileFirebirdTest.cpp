// Backups over an existing backup file go into a side file and replace the old backup only when
// they succeeded; stamped backups rotate only the backups of their own database. Real gbak, the
// real backup service of the local server and real databases of thousands of rows.
#include "DatabaseDamage.h"
#include "FirebirdOperationsFixture.h"

#include "operations/BackupOrigin.h"
#include "operations/BackupRestore.h"
#include "operations/BackupSideFile.h"
#include "operations/Rebuild.h"
#include "operations/StampedBackup.h"
#include "operations/ToolCommands.h"
#include "platform/FileOwnership.h"
#include "server/BackupServiceRunner.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using Lines = std::vector<std::string>;

class BackupSideFileTest : public FirebirdOperationsTest
{
protected:
    void SetUp() override
    {
        FirebirdOperationsTest::SetUp();
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
    }

    // A database in its own subfolder that the server may use.
    std::string CreateDatabaseIn(const std::string &subfolder, const std::string &name, int rows)
    {
        const std::string path = folder.File(subfolder);
        fs::create_directories(path);
        firebird_test::GiveToServer(path);
        return firebird_test::CreateDatabase(path + "/" + name, rows);
    }

    // The files of a folder whose names mark them as side files of a backup or the replaced backup.
    static Lines SideFilesIn(const std::string &path)
    {
        Lines found;
        for (const auto &entry : fs::directory_iterator(path))
            if (entry.path().filename().string().find(".unfertig-") != std::string::npos
                || entry.path().filename().string().find(".ersetzt-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    // The rows of table ITEMS in the backup, restored with real gbak into a scratch database.
    std::string RowsInBackup(const std::string &backupFile)
    {
        const std::string scratch = folder.File("probe.fdb");
        context.RunTool("/usr/bin/gbak -rep -User SYSDBA -Password " + context.State().adminPassword
                        + " \"" + backupFile + "\" \"" + scratch + "\"");
        EXPECT_TRUE(context.State().outputLines.empty()) << context.State().outputLines.front();
        const std::string rows = firebird_test::QueryValue(scratch, "select count(*) from ITEMS");
        fs::remove(scratch);
        return rows;
    }
};

// One database, backed up into the same backup file twice: through gbak into a backup folder
// (flag off), and through the service of the local server beside the database, by a name of the
// server (localhost:) and by its local path. The second backup of the damaged database fails
// after gbak or the service began writing, and the first backup is still there byte for byte.
TEST_F(BackupSideFileTest, AFailedBackupLeavesThePreviousBackupByteForByte)
{
    const struct
    {
        bool isVersion7;
        bool serverName;
    } cases[] = {{false, false}, {true, true}, {true, false}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "isVersion7 " << c.isVersion7 << ", localhost " << c.serverName);
        const std::string sub = "runde" + std::to_string(++round);
        const std::string path = CreateDatabaseIn(sub, "kunde.fdb", 3000);
        const std::string database = c.serverName ? "localhost:" + path : path;
        context.State().isVersion7 = c.isVersion7;
        const std::string target = folder.File(sub + "/sicherung");
        const BackupTarget backupTarget {target + "/", false};
        const std::string backupFile
            = c.isVersion7 ? folder.File(sub + "/kunde.Bak") : target + "/kunde.Bak";

        ASSERT_TRUE(DoBackup(context, database, backupTarget)) << messages.Lines().back();
        const std::string before = ReadWholeFile(backupFile);
        ASSERT_GT(before.size(), 100000u);
        // The local name goes through the running server, whose service manager opens the path,
        // for gbak as for the backup service.
        EXPECT_EQ(ReadBackupDatabaseName(backupFile), path);

        firebird_test::DamageDataPages(path, 8);
        messages.Clear();
        EXPECT_FALSE(DoBackup(context, database, backupTarget));
        const Lines lines = messages.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kBackupDone), 0);
        EXPECT_TRUE(ReadWholeFile(backupFile) == before) << "the previous backup is untouched";
        EXPECT_EQ(SideFilesIn(FolderPart(backupFile)), Lines {}) << "no side file stays";
        ExpectNoPasswordShown();
    }
}

// The backup of a rebuild lies in the temp folder under the database's name: a rebuild whose
// backup step fails leaves the backup of the last rebuild as it was.
TEST_F(BackupSideFileTest, ARebuildWhoseBackupFailsKeepsTheBackupOfTheLastRebuild)
{
    context.State().isVersion7 = false;
    const std::string database = CreateDatabaseIn("db", "kunde.fdb", 3000);
    const std::string backupFile = context.State().tempFolder + "kunde.Bak";
    ASSERT_TRUE(DoRestruct(context, database)) << messages.Lines().back();
    const std::string before = ReadWholeFile(backupFile);

    firebird_test::DamageDataPages(database, 8);
    messages.Clear();
    EXPECT_FALSE(DoRestruct(context, database));
    EXPECT_EQ(messages.Lines().back(), kStaysDisconnected);
    EXPECT_TRUE(ReadWholeFile(backupFile) == before) << "the last rebuild's backup is untouched";
    EXPECT_EQ(SideFilesIn(context.State().tempFolder), Lines {});
}

// A backup that succeeds takes the place of the old file, with the old file's owner, group and
// mode; the command line is the usual one with the side file as gbak's target.
TEST_F(BackupSideFileTest, ASuccessfulBackupReplacesTheOldFileAndKeepsItsOwnershipAndMode)
{
    const std::string database = CreateDatabaseIn("db", "kunde.fdb", 2000);
    const std::string target = folder.File("sicherung");
    const BackupTarget backupTarget {target + "/", false};
    const std::string backupFile = target + "/kunde.Bak";
    context.State().isVersion7 = false;
    ASSERT_TRUE(DoBackup(context, database, backupTarget));
    firebird_test::GiveToServer(backupFile);
    fs::permissions(backupFile, fs::perms(0640));
    const auto before = platform::ReadFileOwnership(backupFile);
    firebird_test::QueryValue(database, "delete from ITEMS where ID > 1500");

    context.commandLines.clear();
    ASSERT_TRUE(DoBackup(context, database, backupTarget)) << messages.Lines().back();
    ASSERT_EQ(context.commandLines.size(), 1u);
    EXPECT_THAT(context.commandLines[0],
                ContainsRegex("^/usr/bin/gbak -b -User SYSDBA -Password .*  -se "
                              "localhost:service_mgr \""
                              + database + "\" \"" + target
                              + "/kunde\\.Bak\\.unfertig-[0-9]+-[0-9]+\" $"));
    EXPECT_EQ(messages.Lines().back(), kBackupDone);
    const auto after = platform::ReadFileOwnership(backupFile);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, 0640u);
    EXPECT_EQ(SideFilesIn(target), Lines {});
    EXPECT_EQ(RowsInBackup(backupFile), "1500");
    ExpectNoPasswordShown();
}

// The backup service of the local server proves its backup with its closing line; the side file
// the server wrote takes the place of the old backup beside the database.
TEST_F(BackupSideFileTest, TheServiceBackupIsProvenByItsClosingLineAndReplacesTheOldFile)
{
    const std::string path = CreateDatabaseIn("db", "kunde.fdb", 2000);
    const std::string database = "localhost:" + path;
    context.State().isVersion7 = true;
    const std::string backupFile = folder.File("db/kunde.Bak");
    ASSERT_TRUE(DoBackup(context, database, {})) << messages.Lines().back();
    const Lines output = LastServiceLines();
    ASSERT_FALSE(output.empty());
    EXPECT_THAT(output.back(),
                ContainsRegex("^gbak:closing file, committing, and finishing\\. [0-9]+ bytes "
                              "written *$"));
    EXPECT_TRUE(ServiceBackupProven(output));
    const std::string first = ReadWholeFile(backupFile);

    firebird_test::QueryValue(database, "delete from ITEMS where ID > 700");
    ASSERT_TRUE(DoBackup(context, database, {})) << messages.Lines().back();
    EXPECT_TRUE(context.commandLines.empty()) << "the service did the work";
    EXPECT_TRUE(ReadWholeFile(backupFile) != first);
    EXPECT_EQ(SideFilesIn(folder.File("db")), Lines {});
    EXPECT_EQ(RowsInBackup(backupFile), "700");
}

// The side file the local server's service writes exists before the service starts: empty, with
// no access for group and others, and owned by the server's user, who writes into it. The backup
// it holds is never readable by others, not even while it is being written.
TEST_F(BackupSideFileTest, TheSideFileTheServerWritesIsPrivateBeforeItsFirstByte)
{
    const std::string path = CreateDatabaseIn("db", "kunde.fdb", 2000);
    const std::string backupFile = folder.File("db/kunde.Bak");
    BackupSideFile side("localhost:" + backupFile);
    side.PrepareForWriter();
    const std::string sidePath = side.WriteName().substr(std::string("localhost:").size());
    const platform::FileOwnership before = platform::ReadFileOwnership(sidePath);
    const platform::FileOwnership database = platform::ReadFileOwnership(path);
    ASSERT_TRUE(before.known) << "no side file before the service writes";
    EXPECT_EQ(before.mode, 0600u);
    EXPECT_EQ(before.owner, database.owner) << "the server's user, who owns its databases";
    EXPECT_EQ(fs::file_size(sidePath), 0u);

    ASSERT_EQ(RunBackupServiceWithPath("localhost:" + path, sidePath, true, "SYSDBA",
                                       context.State().adminPassword),
              0)
        << LastServiceError();
    const platform::FileOwnership written = platform::ReadFileOwnership(sidePath);
    EXPECT_EQ(written.mode, 0600u);
    EXPECT_GT(fs::file_size(sidePath), 0u);
    std::string error;
    ASSERT_TRUE(side.Commit(error)) << error;
    EXPECT_EQ(platform::ReadFileOwnership(backupFile).mode, 0600u);
    EXPECT_EQ(RowsInBackup(backupFile), "2000");
}

// Two databases with one file name in different folders rotate their stamped backups in one
// backup folder without touching each other's.
TEST_F(BackupSideFileTest, StampedBackupsOfTwoDatabasesOfOneNameRotateApart)
{
    const std::string x = CreateDatabaseIn("x", "kunde.fdb", 20);
    const std::string y = CreateDatabaseIn("y", "kunde.fdb", 30);
    context.State().isVersion7 = false;
    StampedBackupOptions options;
    options.target = {folder.File("sich") + "/", false};
    const auto backUp = [&](const std::string &database, int keep, int hour) {
        options.keep = keep;
        return DoStampedBackup(context, database, options, {2026, 12, 16, hour, 0, 0, 0});
    };
    const std::string sich = folder.File("sich/");

    ASSERT_TRUE(backUp(x, 2, 1)) << messages.Lines().back();
    ASSERT_TRUE(backUp(x, 2, 2)) << messages.Lines().back();
    messages.Clear();
    ASSERT_TRUE(backUp(y, 1, 3)) << messages.Lines().back();
    for (const auto &line : messages.Lines())
        EXPECT_EQ(line.find("Ältere Sicherung gelöscht"), std::string::npos) << line;
    EXPECT_TRUE(fs::exists(sich + "kunde_20261216-010000.Bak"));
    EXPECT_TRUE(fs::exists(sich + "kunde_20261216-020000.Bak"));

    messages.Clear();
    ASSERT_TRUE(backUp(x, 1, 4)) << messages.Lines().back();
    const Lines lines = messages.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Ältere Sicherung gelöscht: " + sich + "kunde_20261216-010000.Bak"),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Ältere Sicherung gelöscht: " + sich + "kunde_20261216-020000.Bak"),
              1);
    EXPECT_TRUE(fs::exists(sich + "kunde_20261216-030000.Bak")) << "y's backup stays";
    EXPECT_TRUE(fs::exists(sich + "kunde_20261216-040000.Bak"));
    EXPECT_EQ(RowsInBackup(sich + "kunde_20261216-030000.Bak"), "30");
    EXPECT_EQ(SideFilesIn(folder.File("sich")), Lines {});
}

// sicherung/kunde.Bak is a link to share/kunde.Bak (a network share, say). The new backup, written
// by gbak and by the server's service, takes the place of the file the link leads to; the link
// stays a link to it. A link into a folder that is missing is refused before anything is written.
TEST_F(BackupSideFileTest, ABackupFileThatIsALinkGetsTheNewBackupWhereItLeads)
{
    const std::string database = CreateDatabaseIn("db", "kunde.fdb", 3000);
    for (const char *sub : {"sicherung", "share"}) {
        fs::create_directories(folder.File(sub));
        firebird_test::GiveToServer(folder.File(sub));
    }
    const std::string link = folder.File("sicherung/kunde.Bak");
    const std::string share = folder.File("share/kunde.Bak");
    folder.Write("share/kunde.Bak", "die Sicherung von vorgestern");
    fs::create_symlink(share, link);
    for (const bool isVersion7 : {false, true}) {
        SCOPED_TRACE(isVersion7 ? "service" : "gbak");
        context.State().isVersion7 = isVersion7;
        context.State().backupFilesOfRun.clear();
        messages.Clear();
        firebird_test::QueryValue(database, isVersion7 ? "delete from ITEMS where ID > 2000"
                                                       : "delete from ITEMS where ID > 2500");
        const std::string rows = isVersion7 ? "2000" : "2500";
        ASSERT_TRUE(BackupIntoFile(context, database, link))
            << testing::PrintToString(messages.Lines());
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), share);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(share)));
        EXPECT_EQ(RowsInBackup(share), rows);
        EXPECT_EQ(SideFilesIn(folder.File("sicherung")), Lines {});
        EXPECT_EQ(SideFilesIn(folder.File("share")), Lines {});
    }

    const std::string nowhere = folder.File("sicherung/lager.Bak");
    fs::create_symlink(folder.File("fehlt/lager.Bak"), nowhere);
    messages.Clear();
    context.commandLines.clear();
    context.State().isVersion7 = false;
    EXPECT_FALSE(BackupIntoFile(context, database, nowhere));
    EXPECT_EQ(messages.Lines().back(),
              "Die Sicherung " + nowhere + " wird nicht geschrieben: sie ist ein Link auf "
                  + folder.File("fehlt/lager.Bak") + ", und im Ordner " + folder.File("fehlt")
                  + "/ kann keine neue Sicherung entstehen (Der Ordner existiert nicht); die "
                    "bisherige bleibt, wie sie war.");
    EXPECT_TRUE(context.commandLines.empty()) << "no tool ran";
    EXPECT_TRUE(fs::is_symlink(nowhere));
    EXPECT_FALSE(fs::exists(folder.File("fehlt")));
}

} // namespace
