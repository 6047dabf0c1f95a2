#include "FirebirdOperationsFixture.h"

#include "operations/ChainFileCheck.h"
#include "operations/ChainManifest.h"
#include "operations/ChainRules.h"
#include "operations/LevelBackup.h"
#include "operations/LevelRestore.h"
#include "operations/PhysicalBackupCommands.h"
#include "operations/PhysicalBackupHeader.h"
#include "runs/ToolRunner.h"
#include "server/DatabaseProbe.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdLibrary.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

std::string AllMessages(const MemoryMessagesList &messages)
{
    std::string text;
    for (const std::string &line : messages.Lines())
        text += line + "\n";
    return text;
}

// Every file below a folder whose name holds the mark.
std::vector<std::string> FilesWith(const std::string &folder, const std::string &mark)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find(mark) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// The operations of physical backups with the real nbackup against the local server.
class LevelOperationsTest : public NbackupOperationsTest
{
public:
    // The cases of a table reach them through the fixture.
    using NbackupOperationsTest::backupFolder;
    using NbackupOperationsTest::context;

    PhysicalBackupState State(const std::string &database)
    {
        FirebirdConnection connection(SharedFirebirdLibrary(), "SYSDBA",
                                      context.State().adminPassword);
        connection.Open(Served(database));
        return ReadBackupState(connection);
    }
    std::size_t HistoryRows(const std::string &database)
    {
        FirebirdConnection connection(SharedFirebirdLibrary(), "SYSDBA",
                                      context.State().adminPassword);
        connection.Open(Served(database));
        return ReadBackupHistory(connection).size();
    }
    std::string Rows(const std::string &database)
    {
        return firebird_test::QueryValue(Served(database), "select count(*) from ITEMS");
    }
    void AddRow(const std::string &database, int id)
    {
        firebird_test::QueryValue(Served(database), "insert into ITEMS values ("
                                                        + std::to_string(id) + ", 'neu'); commit");
    }
    bool Backup(const std::string &database, int level)
    {
        LevelBackupOptions options;
        options.level = level;
        options.folder = backupFolder;
        return DoLevelBackup(context, database, options);
    }
};

TEST_F(LevelOperationsTest, ChainOfThreeLevelsRestoresToEachPointOwnedLikeTheOriginalAndOnline)
{
    const std::string database = CreateDatabase("kunde.fdb", 10);
    struct stat before
    {
    };
    ASSERT_EQ(::stat(database.c_str(), &before), 0);
    for (int level = 0; level < 3; ++level) {
        if (level > 0) {
            AddRow(database, 10 + level);
            // Points of one second could not be told apart by --bis.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        }
        // Through the local server's name and as a path: both reach nbackup.
        ASSERT_TRUE(Backup(level == 1 ? database : Served(database), level))
            << AllMessages(messages);
        EXPECT_EQ(messages.Lines().back(), "Stufensicherung abgeschlossen");
    }
    ExpectNoPasswordShown();
    EXPECT_TRUE(FilesWith(backupFolder, ".unfertig").empty());
    std::vector<ChainOnDisk> chains = ListChains(backupFolder, database);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_TRUE(chains[0].readable) << chains[0].error;
    ASSERT_EQ(chains[0].manifest.files.size(), 3u);
    const std::vector<RestorePoint> points = RestorePoints(chains);
    ASSERT_EQ(points.size(), 3u);

    // Newest first, so that each restore replaces a database that differs from its point.
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
        SCOPED_TRACE("level " + std::to_string(point->level));
        messages.Clear();
        LevelRestoreOptions options;
        options.folder = backupFolder;
        options.until = point->time;
        ASSERT_TRUE(DoLevelRestore(context, database, options)) << AllMessages(messages);
        EXPECT_EQ(messages.Lines().back(), "Wiederherstellung abgeschlossen");
        EXPECT_EQ(Rows(database), std::to_string(10 + point->level));
        struct stat after
        {
        };
        ASSERT_EQ(::stat(database.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(ReadDatabaseHeader(Served(database), "SYSDBA", context.State().adminPassword)
                      .shutdownMode,
                  0);
        EXPECT_TRUE(FilesWith(folder.Folder(), ".wiederherstellung-").empty());
    }
}

TEST_F(LevelOperationsTest, StopDuringLevel0LeavesTheDatabaseNormalAndNoFile)
{
    const std::string database = CreateDatabase("gross.fdb", 10);
    // Large enough that nbackup still copies when the stop arrives.
    firebird_test::QueryValue(Served(database),
                              "create table BIG (T varchar(8000)); commit;\n"
                              "set term ^ ;\n"
                              "execute block as declare i int = 0; begin while (i < 30000) do "
                              "begin insert into BIG values (lpad('', 8000, "
                              "uuid_to_char(gen_uuid()))); i = i + 1; end end ^\n"
                              "set term ; ^\n"
                              "commit");
    // The stop arrives once nbackup has begun its file.
    context.SetCancelSource([this] { return !FilesWith(backupFolder, ".unfertig").empty(); });
    EXPECT_FALSE(Backup(database, 0));
    const std::string text = AllMessages(messages);
    EXPECT_NE(text.find(ToolRunner::kStoppedLine), std::string::npos) << text;
    EXPECT_EQ(messages.Lines().back(), "Es wurde keine Stufe gesichert; die Datenbank " + database
                                           + " ist im Sicherungszustand normal.");
    EXPECT_EQ(context.DatabaseState(), kDatabaseUnchanged);
    context.SetCancelSource({});
    context.ForgetStopRequest();
    EXPECT_EQ(State(database), PhysicalBackupState::eNormal);
    EXPECT_TRUE(std::filesystem::is_empty(backupFolder)) << text;
    EXPECT_EQ(Rows(database), "10");
}

TEST_F(LevelOperationsTest, LevelsAreRefusedBeforeAnythingChanges)
{
    const struct
    {
        const char *name;
        int level;
        std::function<void(LevelOperationsTest &, const std::string &)> fault;
        std::vector<std::string> reasons;
    } cases[] = {
        {"level 1 after its level 0 was deleted",
         1,
         [](LevelOperationsTest &test, const std::string &database) {
             ASSERT_TRUE(test.Backup(database, 0));
             for (const std::string &file : FilesWith(test.backupFolder, ".Stufe0"))
                 std::filesystem::remove(file);
         },
         {"fehlt", "mit --stufe 0 beginnt eine neue Kette"}},
        {"a database in backup lock",
         0,
         [](LevelOperationsTest &test, const std::string &database) {
             test.context.RunTool(NbackupProgram(test.context.State()) + " -User SYSDBA -Password "
                                  + test.context.State().adminPassword + " -L \"" + Served(database)
                                  + "\"");
         },
         {"gesperrt", "wartung stufen-entsperren"}},
        {"another server", 0, {}, {"auf dem Datenbankserver selbst"}},
    };
    int n = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        std::string database = CreateDatabase("kunde" + std::to_string(++n) + ".fdb");
        if (each.fault)
            each.fault(*this, database);
        const std::size_t rows = HistoryRows(database);
        const PhysicalBackupState state = State(database);
        const std::size_t files = FilesWith(backupFolder, "").size();
        messages.Clear();
        EXPECT_FALSE(Backup(each.fault ? database : "srv01:" + database, each.level));
        const std::string text = AllMessages(messages);
        for (const std::string &reason : each.reasons)
            EXPECT_NE(text.find(reason), std::string::npos) << text;
        EXPECT_EQ(HistoryRows(database), rows);
        EXPECT_EQ(State(database), state);
        EXPECT_EQ(FilesWith(backupFolder, "").size(), files);
        if (state != PhysicalBackupState::eNormal) {
            EXPECT_TRUE(DoUnlockPhysicalBackup(context, database)) << AllMessages(messages);
        }
    }
}

TEST_F(LevelOperationsTest, CutOffLevel0IsRefusedWithTheDatabaseUnchangedAndNoSideFile)
{
    const std::string database = CreateDatabase("kunde.fdb", 10);
    ASSERT_TRUE(Backup(database, 0)) << AllMessages(messages);
    AddRow(database, 11);
    const std::vector<std::string> level0 = FilesWith(backupFolder, ".Stufe0");
    ASSERT_EQ(level0.size(), 1u);
    std::filesystem::resize_file(level0[0], std::filesystem::file_size(level0[0]) / 2);
    struct stat before
    {
    };
    ASSERT_EQ(::stat(database.c_str(), &before), 0);

    messages.Clear();
    LevelRestoreOptions options;
    options.folder = backupFolder;
    EXPECT_FALSE(DoLevelRestore(context, database, options));
    const std::string text = AllMessages(messages);
    EXPECT_NE(text.find("Stufe 0"), std::string::npos) << text;
    EXPECT_NE(text.find("unverändert"), std::string::npos) << text;
    struct stat after
    {
    };
    ASSERT_EQ(::stat(database.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Rows(database), "11");
    EXPECT_TRUE(FilesWith(folder.Folder(), ".wiederherstellung-").empty());
    EXPECT_EQ(
        ReadDatabaseHeader(Served(database), "SYSDBA", context.State().adminPassword).shutdownMode,
        0);
}

TEST_F(LevelOperationsTest, UnlockEndsABackupLockWithTheRowsWrittenMeanwhile)
{
    const std::string database = CreateDatabase("kunde.fdb", 10);
    context.RunTool(NbackupProgram(context.State()) + " -User SYSDBA -Password "
                    + context.State().adminPassword + " -L \"" + Served(database) + "\"");
    ASSERT_EQ(State(database), PhysicalBackupState::eStalled);
    AddRow(database, 11);
    EXPECT_TRUE(DoUnlockPhysicalBackup(context, database)) << AllMessages(messages);
    EXPECT_EQ(messages.Lines().back(),
              "Die Datenbank " + database + " ist im Sicherungszustand normal.");
    EXPECT_EQ(State(database), PhysicalBackupState::eNormal);
    EXPECT_EQ(Rows(database), "11");
    ExpectNoPasswordShown();
}

// A tool that takes four seconds to end after SIGTERM: awaited, it ends by itself; otherwise it is
// killed after the grace period.
TEST_F(LevelOperationsTest, StoppedToolIsAwaitedToItsOwnEndOnlyWhenAsked)
{
    const std::string script = folder.File("langsam.sh");
    std::ofstream(script) << "trap 'sleep 4; echo > \"$1.ende\"; exit 0' TERM\n"
                             "echo > \"$1.start\"\n"
                             "while :; do sleep 0.1; done\n";
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "awaited" : "not awaited");
        const std::string mark = folder.File(awaited ? "mit" : "ohne");
        context.ForgetStopRequest();
        context.SetCancelSource([&mark] { return std::filesystem::exists(mark + ".start"); });
        {
            std::optional<MaintenanceContext::OwnEndState> ownEnd;
            if (awaited)
                ownEnd.emplace(context);
            context.RunTool("/bin/sh \"" + script + "\" \"" + mark + "\"");
        }
        EXPECT_EQ(context.State().outputLines.back(), ToolRunner::kStoppedLine);
        EXPECT_EQ(std::filesystem::exists(mark + ".ende"), awaited);
    }
    context.SetCancelSource({});
    context.ForgetStopRequest();
}

} // namespace
