/*
 * Runs nbackup, gbak and the chain rules together on real databases of the local server, and
 * checks that headers, backup history, manifest and restored rows tell the same story. The fixture
 * starts a chain with a level 0 and adds increments; each level is compared with the history
 * before it is renamed and entered in the manifest. The tests then damage files, manifests or the
 * history, list the chains again where the listing matters, and expect a decision, a rotation plan
 * or a check to refuse with its reason. Levels must be taken in ascending order after StartChain,
 * since each increment builds on the one before.
 */
#include "FirebirdOperationsFixture.h"

#include "operations/ChainFileCheck.h"
#include "operations/ChainManifest.h"
#include "operations/ChainRules.h"
#include "operations/PhysicalBackupCommands.h"
#include "operations/PhysicalBackupHeader.h"
#include "operations/ToolCommands.h"
#include "platform/DurableRename.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdLibrary.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace {

// Every line gets a newline, the last one too, so no lines give an empty string.
std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// Passes true to LookAtChainFile, where the rotation test passes false. The case of one
// overwritten byte depends on this, because the size of that file stays the same.
ChainFileLook WithChecksums()
{
    return [](const ChainOnDisk &chain, const ChainFile &file) {
        return LookAtChainFile(chain, file, true);
    };
}

// Chains of real nbackup files of databases on the local server, recorded in manifests the way the
// program records them.
class PhysicalBackupChainsTest : public NbackupOperationsTest
{
public:
    // The cases of a table reach them through the fixture.
    using NbackupOperationsTest::context;
    using NbackupOperationsTest::folder;

    // Hands back the caller's own object, so opening fits inside a call's arguments. The
    // connection must therefore be a local variable that outlives that call.
    FirebirdConnection &Open(FirebirdConnection &connection, const std::string &database)
    {
        connection.Open(Served(database));
        return connection;
    }
    // Connects anew for each call, so rows that nbackup or gbak wrote in the meantime are seen and
    // no connection is held while a tool runs.
    std::vector<BackupHistoryRow> History(const std::string &database)
    {
        FirebirdConnection connection(SharedFirebirdLibrary(), "SYSDBA",
                                      context.State().adminPassword);
        return ReadBackupHistory(Open(connection, database));
    }
    // Asks the engine through the server; ReadPhysicalBackupHeader reads the same state from the
    // file itself, and the tests compare both.
    PhysicalBackupState State(const std::string &database)
    {
        FirebirdConnection connection(SharedFirebirdLibrary(), "SYSDBA",
                                      context.State().adminPassword);
        return ReadBackupState(Open(connection, database));
    }
    // The commit belongs to the same text, so the row is in the database before the next level is
    // taken.
    void AddRow(const std::string &database, int id)
    {
        firebird_test::QueryValue(Served(database), "insert into ITEMS values ("
                                                        + std::to_string(id) + ", 'neu'); commit");
    }
    // Throws instead of using ASSERT, which would leave just this function: TakeLevel and the
    // fault lambdas would carry on after a failed tool. The exception ends the whole test with the
    // tool's lines.
    void RunOk(const std::string &commandLine)
    {
        context.RunTool(commandLine);
        if (context.State().toolExitCode != 0)
            throw std::runtime_error("failed: " + Joined(context.State().outputLines));
    }

    // Takes the level with the real nbackup into a temporary name in the chain folder, reads it
    // back, and gives it its name and a line in the manifest.
    void TakeLevel(ChainOnDisk &chain, const std::string &database, int level)
    {
        // The name has the level but not the database, so files of different databases are kept
        // apart by their chain folders. Later tests use kunde.Stufe0 and kunde.Stufe1 literally.
        const std::string name = "kunde.Stufe" + std::to_string(level);
        const std::string path = chain.folder + "/" + name;
        const std::string part = path + ".unfertig";
        RunOk(NbackupBackupCommandLine(context.State(), level, Served(database), part));
        std::string error;
        const std::optional<PhysicalBackupHeader> header = ReadPhysicalBackupHeader(part, error);
        if (!header)
            throw std::runtime_error(error);
        const std::vector<BackupHistoryRow> history = History(database);
        // The newest history row must be this very backup. It holds the name nbackup was given, so
        // it is compared with the temporary name and keeps that name after the rename.
        if (history.empty() || history.back().level != level || history.back().fileName != part
            || history.back().guid != header->guid)
            throw std::runtime_error("the history does not record " + part);
        ChainFile file;
        file.name = name;
        file.level = level;
        file.guid = header->guid;
        file.parentGuid = header->parentGuid;
        // The history supplies the SCN, while both GUIDs come from the file's header. The first
        // test compares the two sources for the increments.
        file.scn = history.back().scn;
        file.pageSize = header->pageSize;
        // Size and checksum are taken under the temporary name; the rename changes the name and
        // not the content, so they hold for the final file.
        file.size = std::filesystem::file_size(part);
        file.checksum = FileChecksum(part, error).value();
        FirebirdConnection connection(SharedFirebirdLibrary(), "SYSDBA",
                                      context.State().adminPassword);
        file.firebirdVersion = ReadEngineVersion(Open(connection, database));
        file.time = std::time(nullptr);
        // The rename comes before the manifest is written, so a failure here leaves no manifest
        // line for a file that lacks its final name.
        if (!platform::SyncAndRename(part, path, error))
            throw std::runtime_error(error);
        // The caller's chain grows along with the manifest on disk, which lets a test compare the
        // two for equality afterwards.
        chain.manifest.files.push_back(file);
        if (!WriteChainManifest(chain.folder, chain.manifest, error))
            throw std::runtime_error(error);
    }

    // The start time is a parameter so that a test can place chains in the past. It goes into the
    // folder name as well as the manifest, so chains of one database need different start times.
    ChainOnDisk StartChain(const std::string &database, std::int64_t started)
    {
        ChainOnDisk chain;
        chain.folder = backupFolder + "/" + ChainFolderName(database, started);
        std::filesystem::create_directory(chain.folder);
        // Set by hand because this chain is built in memory and does not come from ListChains.
        chain.readable = true;
        chain.manifest.database = database;
        chain.manifest.started = started;
        TakeLevel(chain, database, 0);
        return chain;
    }
};

TEST_F(PhysicalBackupChainsTest, ChainOfThreeLevelsReadsBackAndRestoresToEachPoint)
{
    // Ten rows at the start and one more before each increment: level 0 holds 10 rows, level 1
    // holds 11 and level 2 holds 12.
    const std::string database = CreateDatabase("kunde.fdb", 10);
    ChainOnDisk chain = StartChain(database, std::time(nullptr));
    AddRow(database, 11);
    TakeLevel(chain, database, 1);
    AddRow(database, 12);
    TakeLevel(chain, database, 2);
    ExpectNoPasswordShown();

    // The headers say what the history says.
    const std::vector<BackupHistoryRow> history = History(database);
    // A new database has no earlier backups, so the row at index n belongs to level n. The loop
    // below relies on that.
    ASSERT_EQ(history.size(), 3u);
    std::string error;
    for (std::size_t level = 0; level < 3; ++level) {
        const ChainFile &file = chain.manifest.files[level];
        const auto header = ReadPhysicalBackupHeader(chain.folder + "/" + file.name, error);
        ASSERT_TRUE(header) << error;
        EXPECT_EQ(header->increment, level > 0);
        EXPECT_EQ(header->level, static_cast<int>(level));
        EXPECT_EQ(header->guid, history[level].guid);
        // A level 0 has no parent and gives an empty GUID; an increment names the GUID of the
        // level directly before it.
        EXPECT_EQ(header->parentGuid, level == 0 ? "" : history[level - 1].guid);
        EXPECT_EQ(header->pageSize, 8192u);
        if (level > 0) {
            EXPECT_EQ(header->scn, history[level].scn);
            EXPECT_EQ(header->parentScn, history[level - 1].scn);
        } else {
            EXPECT_EQ(header->state, PhysicalBackupState::eStalled); // copied while locked
        }
        EXPECT_EQ(file.firebirdVersion.rfind("3.0.", 0), 0u) << file.firebirdVersion;
    }
    // The same reader also takes the live database file. Its header carries the GUID of the latest
    // backup, here that of level 2.
    const auto live = ReadPhysicalBackupHeader(database, error);
    ASSERT_TRUE(live) << error;
    EXPECT_FALSE(live->increment);
    EXPECT_EQ(live->state, PhysicalBackupState::eNormal);
    EXPECT_EQ(live->guid, history.back().guid);
    EXPECT_FALSE(live->multiFile);
    EXPECT_EQ(State(database), PhysicalBackupState::eNormal);

    // The manifest reads back as written, from the chain folder found in the backup folder.
    const std::vector<ChainOnDisk> chains = ListChains(backupFolder, database);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_TRUE(chains[0].readable) << chains[0].error;
    EXPECT_EQ(chains[0].manifest, chain.manifest);

    // Every point passes the checks and restores with the rows of its moment.
    const std::vector<RestorePoint> points = RestorePoints(chains);
    // One point for each level: point n needs the files of levels 0 to n.
    ASSERT_EQ(points.size(), 3u);
    for (const RestorePoint &point : points) {
        ASSERT_TRUE(CheckRestorePoint(chains, point, WithChecksums(), error)) << error;
        std::vector<std::string> files;
        // The entries are positions in the manifest. Their order is kept, since nbackup restores
        // the level 0 first and then applies the increments in turn.
        for (const std::size_t index : point.files)
            files.push_back(chain.folder + "/" + chain.manifest.files[index].name);
        // Each point gets a target of its own, because nbackup does not restore over an existing
        // database file.
        const std::string target = folder.File("punkt" + std::to_string(point.level) + ".fdb");
        RunOk(NbackupRestoreCommandLine(context.State(), target, files));
        EXPECT_EQ(firebird_test::QueryValue(target, "select count(*) from ITEMS"),
                  std::to_string(10 + point.level));
        const auto restored = ReadPhysicalBackupHeader(target, error);
        ASSERT_TRUE(restored) << error;
        // The level 0 file was copied in the stalled state, so this shows that the restore brought
        // the database back to normal.
        EXPECT_EQ(restored->state, PhysicalBackupState::eNormal);
    }
}

// Each case takes a sound level 0, applies its fault and then asks for a level. The decision has
// to rest on what the disk and the history say after the fault.
TEST_F(PhysicalBackupChainsTest, LevelIsRefusedWithItsReason)
{
    const struct
    {
        const char *name;
        int level;
        std::function<void(PhysicalBackupChainsTest &, ChainOnDisk &, const std::string &)> fault;
        const char *reason; // empty: the level may be taken
    } cases[] = {
        {"level 1 on a sound level 0", 1, {}, ""},
        {"the level 0 file was deleted", 1,
         [](PhysicalBackupChainsTest &, ChainOnDisk &chain, const std::string &) {
             // The manifest still lists the file, so the loss shows only when the disk is looked
             // at.
             std::filesystem::remove(chain.folder + "/" + chain.manifest.files[0].name);
         },
         "fehlt"},
        {"the level 0 file was changed", 1,
         [](PhysicalBackupChainsTest &, ChainOnDisk &chain, const std::string &) {
             // Opening for both reading and writing keeps the content; out alone would cut the
             // file to nothing.
             std::fstream file(chain.folder + "/" + chain.manifest.files[0].name,
                               std::ios::in | std::ios::out | std::ios::binary);
             // Offset 100000 lies in page 12 of 8192 bytes each (12 * 8192 = 98304), well behind
             // the header page. Header and size stay as recorded, so reading the content is what
             // reveals the change.
             file.seekp(100000);
             file.put('\x5a');
         },
         "verändert"},
        {"a gbak restore emptied the history", 1,
         [](PhysicalBackupChainsTest &test, ChainOnDisk &, const std::string &database) {
             const std::string backup = test.folder.File("kunde.fbk");
             const MaintenanceState &state = test.context.State();
             test.RunOk(GbakProgram(state) + " -b -User SYSDBA -Password " + state.adminPassword
                        + " \"" + Served(database) + "\" \"" + backup + "\"");
             // The backup history is kept inside the database, and gbak does not carry it over.
             // The replaced database no longer knows the chain's level 0, although the chain's
             // files are intact.
             test.RunOk(GbakProgram(state) + " -rep -User SYSDBA -Password " + state.adminPassword
                        + " \"" + backup + "\" \"" + Served(database) + "\"");
         },
         "gbak"},
        {"a level 0 made by hand after the chain", 1,
         [](PhysicalBackupChainsTest &test, ChainOnDisk &, const std::string &database) {
             // nbackup bases a level 1 on the latest level 0 in the history. After this one, an
             // increment would fit hand.nbk and no longer the chain's file.
             test.RunOk(NbackupBackupCommandLine(test.context.State(), 0, Served(database),
                                                 test.folder.File("hand.nbk")));
         },
         "von Hand"},
        {"level 2 without a level 1", 2, {}, "keine Stufe 1"},
    };
    int n = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A new database for each case, kunde1.fdb to kunde6.fdb, keeps one case's fault and
        // history out of the next, though all chains share the backup folder.
        const std::string database = CreateDatabase("kunde" + std::to_string(++n) + ".fdb");
        ChainOnDisk chain = StartChain(database, std::time(nullptr));
        // An empty function means no fault; calling it would throw std::bad_function_call.
        if (each.fault)
            each.fault(*this, chain, database);
        // Read from disk after the fault, as the chain in memory still describes the sound state.
        std::vector<ChainOnDisk> chains = ListChains(backupFolder, database);
        const LevelDecision decision
            = DecideLevel(each.level, database, chains, History(database), WithChecksums());
        if (std::string(each.reason).empty()) {
            EXPECT_TRUE(decision.allowed) << decision.refusal;
            // Both are positions: the first chain in the list and, as parent, the first file in
            // its manifest.
            EXPECT_EQ(decision.chain, std::optional<std::size_t>(0));
            EXPECT_EQ(decision.parent, std::optional<std::size_t>(0));
            continue;
        }
        EXPECT_FALSE(decision.allowed);
        EXPECT_NE(decision.refusal.find(each.reason), std::string::npos) << decision.refusal;
        // Each refusal must also say how to go on, whatever its reason.
        EXPECT_NE(decision.refusal.find("mit --stufe 0 beginnt eine neue Kette"), std::string::npos)
            << decision.refusal;
    }
}

TEST_F(PhysicalBackupChainsTest, RotationDeletesWholeOlderChainsOnlyWhenEveryManifestReads)
{
    const std::string database = CreateDatabase("kunde.fdb");
    // The chains start four, three, two and one days ago, so their folder names differ and none
    // lies in the future.
    const std::int64_t first = std::time(nullptr) - 4 * 86400;
    std::vector<std::string> folders;
    for (int day = 0; day < 4; ++day) {
        ChainOnDisk chain = StartChain(database, first + day * 86400);
        // The second chain gets an increment, so a chain of more than one file is among those to
        // be deleted.
        if (day == 1)
            TakeLevel(chain, database, 1);
        folders.push_back(chain.folder);
    }
    const auto look = [](const ChainOnDisk &chain, const ChainFile &file) {
        return LookAtChainFile(chain, file, false);
    };
    // Two of the four chains are to be kept, so the folders of days 0 and 1 go and those of days 2
    // and 3 stay. The expected list runs from the oldest on.
    RotationPlan plan
        = PlanRotation(ListChains(backupFolder, database), 2, History(database), look);
    ASSERT_TRUE(plan.ok) << plan.refusal;
    EXPECT_EQ(plan.deleteFolders, (std::vector<std::string> {folders[0], folders[1]}));

    // One damaged manifest, even of a chain that would go: nothing at all is deleted.
    std::ofstream(folders[0] + "/" + kChainManifestName, std::ios::app) << "x";
    // The temporary stream above is closed at the end of its statement, so this new listing
    // already sees the extra byte.
    plan = PlanRotation(ListChains(backupFolder, database), 2, History(database), look);
    EXPECT_FALSE(plan.ok);
    EXPECT_TRUE(plan.deleteFolders.empty());
    EXPECT_NE(plan.refusal.find("beschädigt"), std::string::npos) << plan.refusal;
    EXPECT_NE(plan.refusal.find(folders[0]), std::string::npos) << plan.refusal;
}

TEST_F(PhysicalBackupChainsTest, MissingMiddleLevelAndCutOffLevel0AreRefusedByTheChecks)
{
    const std::string database = CreateDatabase("kunde.fdb");
    ChainOnDisk chain = StartChain(database, std::time(nullptr));
    AddRow(database, 11);
    TakeLevel(chain, database, 1);
    AddRow(database, 12);
    TakeLevel(chain, database, 2);
    std::string error;
    // Chains and points are taken while all files are sound and are used again after the damage.
    // The refusals below therefore come from CheckRestorePoint looking at the disk, not from a new
    // listing.
    std::vector<ChainOnDisk> chains = ListChains(backupFolder, database);
    std::vector<RestorePoint> points = RestorePoints(chains);
    ASSERT_EQ(points.size(), 3u);
    ASSERT_TRUE(CheckRestorePoint(chains, points[2], WithChecksums(), error)) << error;

    // The newest point needs all three levels, so a gap in the middle refuses it although levels 0
    // and 2 are still there.
    std::filesystem::remove(chain.folder + "/kunde.Stufe1");
    EXPECT_FALSE(CheckRestorePoint(chains, points[2], WithChecksums(), error));
    EXPECT_NE(error.find("Stufe 1"), std::string::npos) << error;
    EXPECT_NE(error.find("fehlt"), std::string::npos) << error;

    const std::string level0 = chain.folder + "/kunde.Stufe0";
    // Half the file is gone while the manifest keeps the full size. Point 0 needs no increment, so
    // the level 1 deleted above plays no part and the error must name level 0.
    std::filesystem::resize_file(level0, std::filesystem::file_size(level0) / 2);
    EXPECT_FALSE(CheckRestorePoint(chains, points[0], WithChecksums(), error));
    EXPECT_NE(error.find("Stufe 0"), std::string::npos) << error;
}

TEST_F(PhysicalBackupChainsTest, BackupLockIsReadAndEndedByUnlock)
{
    const std::string database = CreateDatabase("kunde.fdb");
    // With -L nbackup locks the main file without copying it. Until the unlock, changes go to a
    // delta file and the main file stays still.
    RunOk(NbackupProgram(context.State()) + " -User SYSDBA -Password "
          + context.State().adminPassword + " -L \"" + Served(database) + "\"");
    EXPECT_EQ(State(database), PhysicalBackupState::eStalled);
    std::string error;
    // Read straight from the file, the header must show the same lock that the engine reports.
    const auto locked = ReadPhysicalBackupHeader(database, error);
    ASSERT_TRUE(locked) << error;
    EXPECT_EQ(locked->state, PhysicalBackupState::eStalled);
    AddRow(database, 11); // goes to the delta file

    RunOk(NbackupUnlockCommandLine(context.State(), Served(database)));
    EXPECT_EQ(State(database), PhysicalBackupState::eNormal);
    // The ten original rows plus the one added during the lock: the unlock merged the delta file
    // back into the database.
    EXPECT_EQ(firebird_test::QueryValue(Served(database), "select count(*) from ITEMS"), "11");
    ExpectNoPasswordShown();
}

// Checks the names alone, without the fixture, so no server or database is needed.
TEST(PhysicalBackupCommands, OnlyLocalNamesReachNbackup)
{
    // Accepted are an absolute path and one after localhost, whose case does not matter.
    for (const char *name : {"/data/kunde.fdb", "localhost:/data/kunde.fdb", "LOCALHOST:/x.fdb"})
        EXPECT_TRUE(NbackupReachesName(name)) << name;
    // Refused are an empty name, a relative path, another host, a port, a URL form and a name
    // after localhost that is no absolute path.
    for (const char *name : {"", "kunde.fdb", "srv01:/data/kunde.fdb", "localhost/3051:/x.fdb",
                             "inet://localhost//x.fdb", "localhost:kunden"})
        EXPECT_FALSE(NbackupReachesName(name)) << name;
}

} // namespace
