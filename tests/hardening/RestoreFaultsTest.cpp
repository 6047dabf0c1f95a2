// Restores over a database that fail under the program's feet: gbak killed while it writes, gbak
// that reports an error after writing, a disk without room for a second copy, a server that holds
// the database open, another user attached, a backup cut off. In every case the database keeps
// every row, and no half-written file stays beside it.
#include "hardening/FaultFixture.h"
#include "operations/BackupRestore.h"
#include "operations/FailedRestore.h"
#include "operations/Rebuild.h"
#include "operations/Repair.h"
#include "operations/RestoreShutdown.h"
#include "operations/ToolCommands.h"
#include "runs/ToolRunner.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdLibrary.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using Lines = std::vector<std::string>;

const platform::DateTime kNow {2024, 3, 5, 14, 5, 9, 123};

class RestoreFaults : public FaultTest
{
protected:
    // The files beside the database that a restore wrote into.
    Lines SideFilesIn(const std::string &folderPath) const
    {
        Lines names;
        for (const auto &entry : std::filesystem::directory_iterator(folderPath))
            if (entry.path().filename().string().find(".wiederherstellung-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // A tools folder whose gbak runs the real one and, on a restore (-rep) into `target` (any
    // restore when empty), then prints an error and ends with code 1: the restore wrote its file
    // whole and still failed.
    void UseGbakThatFailsAfterRestoring(const std::string &target = "")
    {
        const std::string tools = folder.File("tools");
        std::filesystem::create_directories(tools);
        std::ofstream(tools + "/gbak")
            << "#!/bin/sh\n"
               "restore=no; hit=no\n"
               "for argument in \"$@\"; do\n"
               "  [ \"$argument\" = -rep ] && restore=yes\n"
               "  [ -z '"
            << target << "' ] || [ \"$argument\" = '" << target
            << "' ] && hit=yes\n"
               "done\n"
               "if [ $restore = yes ] && [ $hit = yes ]; then\n"
               "  /usr/bin/gbak \"$@\"\n"
               "  echo 'gbak: ERROR:Schreibfehler nach dem Schreiben'; exit 1\n"
               "fi\n"
               "exec /usr/bin/gbak \"$@\"\n";
        std::filesystem::permissions(tools + "/gbak", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        if (!std::filesystem::exists(tools + "/gfix"))
            std::filesystem::create_symlink("/usr/bin/gfix", tools + "/gfix");
        context.State().toolsFolder = tools + "/";
    }

    // Kills the restore's gbak once it has written into the file beside the database.
    void KillRestoreOnceItWrote(bool &killed)
    {
        ui.whileToolRuns = [this, &killed] {
            if (killed)
                return;
            for (const auto &name : SideFilesIn(folder.Folder()))
                if (std::filesystem::file_size(folder.File(name)) > 0)
                    killed = SignalChildTool("gbak", SIGKILL);
        };
    }

    std::string ShutdownMode(const std::string &database) const
    {
        return firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE");
    }
};

struct Operation
{
    const char *name;
    std::function<bool(MaintenanceContext &, const std::string &, const BackupTarget &)> run;
};

const Operation kOperations[] = {
    {"rebuild", [](MaintenanceContext &c, const std::string &d,
                   const BackupTarget &) { return DoRestruct(c, d); }},
    {"repair", [](MaintenanceContext &c, const std::string &d,
                  const BackupTarget &) { return DoRepairAt(c, d, kNow); }},
    {"restore", DoRestore},
};

TEST_F(RestoreFaults, ARestoreKilledOrFailingAfterWritingLeavesTheDatabaseWhole)
{
    const BackupTarget backupTarget {folder.File("sicherung") + "/", false};
    for (const bool kill : {true, false}) {
        for (const Operation &operation : kOperations) {
            SCOPED_TRACE(std::string(operation.name) + (kill ? ", killed" : ", error"));
            messages.Clear();
            context.commandLines.clear();
            context.State().backupFilesOfRun.clear();
            context.State().toolsFolder = "/usr/bin/";
            ui.whileToolRuns = nullptr;
            const std::string database = CreateDatabase("kunde.fdb", 4000);
            ASSERT_TRUE(DoBackup(context, database, backupTarget));
            messages.Clear();

            bool killed = false;
            if (kill)
                KillRestoreOnceItWrote(killed);
            else
                UseGbakThatFailsAfterRestoring();
            EXPECT_FALSE(operation.run(context, database, backupTarget));
            if (kill) {
                EXPECT_TRUE(killed) << "gbak was killed while it wrote the restored file";
            }

            EXPECT_EQ(SideFilesIn(folder.Folder()), Lines {});
            EXPECT_TRUE(MessagesContain("Die Datenbank " + database + " ist unverändert."));
            const Lines lines = messages.Lines();
            if (std::string(operation.name) == "restore") {
                EXPECT_EQ(lines.back(), "Die Daten liegen weiterhin in der Sicherung "
                                            + folder.File("sicherung/kunde.Bak") + ".");
                EXPECT_EQ(ShutdownMode(database), "0") << "released again";
                EXPECT_EQ(rowCount(database), "4000");
            } else {
                // Still in the full shutdown of the restore step: nobody attaches until it is
                // released ("Freigeben"), and then every row is there.
                EXPECT_EQ(lines.back(), kStaysShutDownFull);
                EXPECT_THROW(rowCount(database), std::exception);
                context.RunTool("/usr/bin/gfix -online -User SYSDBA \"" + database + "\"");
                EXPECT_EQ(context.State().outputLines, Lines {});
                EXPECT_EQ(rowCount(database), "4000");
                // The temporary backup went beside the database, where no reboot clears it.
                ASSERT_GE(lines.size(), 2u);
                EXPECT_EQ(lines[lines.size() - 2].rfind(
                              "Die Sicherung mit den Daten wurde nach " + folder.Folder(), 0),
                          0u)
                    << lines[lines.size() - 2];
            }
            for (const auto &entry : std::filesystem::directory_iterator(folder.Folder()))
                if (entry.path().extension() == ".Bak")
                    std::filesystem::remove(entry.path());
        }
    }
}

// A disk with room for the database but not for a second copy of it: the rebuild is refused before
// anything changes, and the database stays online.
TEST_F(RestoreFaults, ARebuildWithoutRoomForASecondCopyIsRefusedAndLosesNothing)
{
    const std::string small = folder.File("klein");
    std::filesystem::create_directory(small);
    SmallFileSystem disk(small, 4096);
    firebird_test::GiveToServer(small);
    const std::string database = firebird_test::CreateDatabase(small + "/kunde.fdb", 8000);
    const auto size = std::filesystem::file_size(database);
    const auto free = std::filesystem::space(small).available;
    ASSERT_LT(free, size) << "the database must fill more than half the disk";

    for (const Operation &operation : kOperations) {
        SCOPED_TRACE(operation.name);
        messages.Clear();
        context.commandLines.clear();
        EXPECT_FALSE(operation.run(context, database, {folder.File("sicherung") + "/", "0"}));
        EXPECT_TRUE(MessagesContain("Im Ordner " + small
                                    + "/ ist nicht genug Platz für eine zweite Kopie der "
                                      "Datenbank: benötigt "
                                    + std::to_string(size) + " Bytes, frei " + std::to_string(free)
                                    + " Bytes. Die Datenbank " + database
                                    + " wurde nicht verändert."))
            << testing::PrintToString(messages.Lines());
        EXPECT_TRUE(context.commandLines.empty()) << "no tool ran, nobody was disconnected";
    }
    EXPECT_EQ(rowCount(database), "8000");
    EXPECT_EQ(ShutdownMode(database), "0");
}

// A database reached through a link whose file lies on a read-only file system: the side file
// cannot be made beside that file, so the rebuild, the repair and the restore are refused before
// any tool runs, and the link stays as it was.
TEST_F(RestoreFaults, ALinkToADatabaseOnAReadOnlyDiskIsRefusedBeforeAnythingChanges)
{
    const std::string disk = folder.File("platte");
    std::filesystem::create_directory(disk);
    SmallFileSystem small(disk, 8192);
    firebird_test::GiveToServer(disk);
    const std::string target = firebird_test::CreateDatabase(disk + "/kunde.fdb", 500);
    small.ReadOnly();
    const std::string link = folder.File("kunde.fdb");
    std::filesystem::create_symlink(target, link);

    for (const Operation &operation : kOperations) {
        SCOPED_TRACE(operation.name);
        messages.Clear();
        context.commandLines.clear();
        EXPECT_FALSE(operation.run(context, link, {folder.File("sicherung") + "/", "0"}));
        EXPECT_TRUE(MessagesContain("Die Datenbank " + link + " ist ein Link auf " + target
                                    + "; im Ordner " + disk
                                    + "/ kann die Wiederherstellung nicht neben ihr entstehen (Das "
                                      "Dateisystem ist schreibgeschützt). Die Datenbank "
                                    + link + " wurde nicht verändert."))
            << testing::PrintToString(messages.Lines());
        EXPECT_TRUE(context.commandLines.empty()) << "no tool ran, nobody was disconnected";
    }
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
}

// A stop while gfix takes a rebuild's database to full shutdown (gfix got there and is then
// stopped): nothing is restored, and the database is brought back online as the run found it,
// despite the stop; the state the stopped run reports says so.
TEST_F(RestoreFaults, AStopDuringTheFullShutdownLeavesTheDatabaseAsTheRunFoundIt)
{
    const std::string database = CreateDatabase("halt.fdb", 300);
    const std::string tools = folder.File("tools");
    const std::string marker = folder.File("abgeschaltet");
    std::filesystem::create_directories(tools);
    std::ofstream(tools + "/gfix") << "#!/bin/sh\n/usr/bin/gfix \"$@\" || exit $?\n"
                                      "case \" $* \" in *\" full \"*) touch '"
                                   << marker << "'; sleep 60;; esac\n";
    std::filesystem::permissions(tools + "/gfix", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::create_symlink("/usr/bin/gbak", tools + "/gbak");
    context.State().toolsFolder = tools + "/";
    ui.whileToolRuns = [&] {
        if (std::filesystem::exists(marker))
            context.RequestCancel();
    };

    EXPECT_FALSE(DoRestruct(context, database));
    EXPECT_TRUE(context.CancelRequested());
    EXPECT_FALSE(MessagesContain("Die Datenbank wird neu erstellt"));
    EXPECT_EQ(messages.Lines().back(), "Die Datenbank " + database + " ist wieder freigegeben.");
    EXPECT_EQ(context.DatabaseState(), kDatabaseUnchangedOnline);
    EXPECT_EQ(ShutdownMode(database), "0") << "online, as the run found it";
    EXPECT_EQ(rowCount(database), "300");
}

// A server keeps a database with a linger time open after its last user left. Restored over while
// it lingers, by its path and by its name on the server, the database read through the server
// afterwards is the restored one.
TEST_F(RestoreFaults, ADatabaseTheServerKeepsOpenIsTheRestoredOneAfterwards)
{
    ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
    const std::string path = CreateDatabase("verweilt.fdb", 3000);
    const std::string database = "localhost:" + path;
    firebird_test::QueryValue(path, "alter database set linger to 120");
    const BackupTarget backupTarget {folder.File("sicherung") + "/", false};
    ASSERT_TRUE(DoBackup(context, path, backupTarget)) << testing::PrintToString(messages.Lines());

    for (const std::string &restored : {path, database}) {
        SCOPED_TRACE(restored);
        // Through the server: it now holds the database and keeps holding it after this detach.
        firebird_test::QueryValue(database, "delete from ITEMS");
        ASSERT_EQ(rowCount(database), "0");
        context.State().backupFilesOfRun.clear();
        messages.Clear();
        EXPECT_TRUE(DoRestore(context, restored, backupTarget))
            << testing::PrintToString(messages.Lines());
        EXPECT_EQ(rowCount(database), "3000");
        EXPECT_EQ(ShutdownMode(database), "0");
        EXPECT_EQ(SideFilesIn(folder.Folder()), Lines {});
    }
}

TEST_F(RestoreFaults, ARestoreOverADatabaseSomeoneUsesIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
    const std::string database = CreateDatabase("benutzt.fdb", 2500);
    const BackupTarget backupTarget {folder.File("sicherung") + "/", false};
    ASSERT_TRUE(DoBackup(context, database, backupTarget));
    firebird_test::QueryValue(database, "delete from ITEMS where ID > 100");
    messages.Clear();
    context.commandLines.clear();
    {
        FirebirdConnection user(SharedFirebirdLibrary(), "SYSDBA", context.State().adminPassword);
        user.Open("localhost:" + database);
        EXPECT_FALSE(DoRestore(context, database, backupTarget));
    }
    EXPECT_TRUE(MessagesContain("Die Datenbank " + database
                                + " wird noch benutzt und wird nicht wiederhergestellt; sie ist "
                                  "unverändert."))
        << testing::PrintToString(messages.Lines());
    EXPECT_EQ(context.commandLines.size(), 1u) << "only the attempt to take it down";
    EXPECT_EQ(rowCount(database), "100");
    EXPECT_EQ(ShutdownMode(database), "0");
    EXPECT_EQ(SideFilesIn(folder.Folder()), Lines {});
}

// On a server the restore goes into the side name first; when the restore over the database then
// fails, the side database stays as the complete copy and the messages name it.
TEST_F(RestoreFaults, OnAServerAFailedFinalRestoreKeepsTheProvenCopy)
{
    ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
    const std::string path = CreateDatabase("entfernt.fdb", 3500);
    const std::string database = "localhost:" + path;
    context.State().tempFolder = folder.File("temp") + "/";
    UseGbakThatFailsAfterRestoring(database);

    EXPECT_FALSE(DoRestruct(context, database));
    const Lines sides = SideFilesIn(folder.Folder());
    ASSERT_EQ(sides.size(), 1u);
    const std::string side = "localhost:" + folder.File(sides.front());
    EXPECT_TRUE(MessagesContain("Die Wiederherstellung über " + database
                                + " ist fehlgeschlagen; eine vollständige Kopie der Datenbank "
                                  "liegt unter "
                                + side + "."))
        << testing::PrintToString(messages.Lines());
    EXPECT_EQ(messages.Lines().back(), kDoNotRelease);
    EXPECT_EQ(rowCount(side), "3500");
}

// A restore through the service from a cut-off backup would have gbak inside the server ask for
// the next volume on the server's standard output: it is refused before the service is called,
// with the size at which the backup ends, and the database keeps every row.
TEST_F(RestoreFaults, AServiceRestoreFromACutOffBackupIsRefusedBeforeTheService)
{
    ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
    context.State().isVersion7 = true;
    const std::string path = CreateDatabase("abgeschnitten.fdb", 20000);
    for (const std::string &database : {path, "localhost:" + path}) {
        SCOPED_TRACE(database);
        messages.Clear();
        context.State().backupFilesOfRun.clear();
        const std::string backup = folder.File("abgeschnitten.Bak");
        std::filesystem::remove(backup);
        ASSERT_TRUE(DoBackup(context, database, {})) << testing::PrintToString(messages.Lines());
        const auto half = std::filesystem::file_size(backup) / 2;
        std::filesystem::resize_file(backup, half);
        messages.Clear();
        EXPECT_FALSE(DoRestore(context, database, {}));
        const std::string prefix = database == path ? "" : "localhost:";
        EXPECT_EQ(messages.Lines(),
                  (Lines {"Beginne Wiederherstellung von " + prefix + backup + " => " + database,
                          "Die Sicherung " + prefix + backup + " ist unvollständig (endet nach "
                              + std::to_string(half)
                              + " Bytes ohne Abschlusssatz); über den Dienst wird aus ihr nicht "
                                "wiederhergestellt",
                          "Die Datenbank " + database + " ist unverändert."}));
        EXPECT_EQ(rowCount(database), "20000");
        EXPECT_EQ(ShutdownMode(database), "0");
        EXPECT_EQ(SideFilesIn(folder.Folder()), Lines {});
    }
}

} // namespace
