#include "DatabaseDamage.h"
#include "FirebirdOperationsFixture.h"

#include "operations/BackupRestore.h"
#include "operations/Rebuild.h"
#include "operations/Repair.h"
#include "operations/RestoreShutdown.h"
#include "operations/ToolCommands.h"
#include "runs/LocalRoute.h"
#include "server/FirebirdGuidance.h"
#include "support/OtherUser.h"

#include "platform/TemporaryFolder.h"
#include "support/FileContents.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

std::string rowCount(const std::string &database)
{
    return firebird_test::QueryValue(database, "select count(*) from ITEMS");
}

mode_t modeOf(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

bool contains(const Lines &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether the path is a backup of this process's runs in the folder: folder + stem +
// ".<process id>-<n>.Bak".
bool isRunBackup(const std::string &path, const std::string &folder, const std::string &stem)
{
    const std::string start = folder + stem + "." + std::to_string(::getpid()) + "-";
    const std::string end = ".Bak";
    if (path.size() <= start.size() + end.size() || path.rfind(start, 0) != 0
        || path.compare(path.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string counter = path.substr(start.size(), path.size() - start.size() - end.size());
    return counter.find_first_not_of("0123456789") == std::string::npos;
}

// The lines with the run's mark of this process's backups (".<process id>-<n>.Bak") as
// ".<lauf>.Bak".
Lines WithRunTagMarked(Lines lines)
{
    const std::regex tag("\\." + std::to_string(::getpid()) + "-[0-9]+\\.Bak");
    for (std::string &line : lines)
        line = std::regex_replace(line, tag, ".<lauf>.Bak");
    return lines;
}

// The one backup of this process's runs in the folder under the stem; empty when there is none
// or more than one.
std::string runBackupIn(const std::string &folder, const std::string &stem)
{
    std::string found;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = folder + entry.path().filename().string();
        if (isRunBackup(path, folder, stem)) {
            if (!found.empty())
                return {};
            found = path;
        }
    }
    return found;
}

// The file a line of the messages names after its start; empty when no line begins so.
std::string namedAfter(const Lines &lines, const std::string &start)
{
    for (const std::string &line : lines)
        if (line.rfind(start, 0) == 0)
            return line.substr(start.size());
    return {};
}

// A tools folder whose tool is the shell script `body`, the other tool the real one.
void useToolScript(TempFolder &folder, MaintenanceContext &context, const std::string &tool,
                   const std::string &body)
{
    folder.Write("tools/" + tool, "#!/bin/sh\n" + body);
    std::filesystem::permissions(folder.File("tools/" + tool), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    for (const char *other : {"gfix", "gbak"})
        if (!std::filesystem::exists(folder.File(std::string("tools/") + other)))
            std::filesystem::create_symlink(std::string("/usr/bin/") + other,
                                            folder.File(std::string("tools/") + other));
    context.State().toolsFolder = folder.File("tools") + "/";
}

class RebuildRepairTest : public FirebirdOperationsTest
{
protected:
    void SetUp() override
    {
        FirebirdOperationsTest::SetUp();
        std::filesystem::create_directory(folder.File("temp"));
        context.State().tempFolder = folder.File("temp") + "/";
        context.State().isVersion7 = false;
    }

    bool rebuild(const std::string &database) { return DoRestruct(context, database); }
    bool repair(const std::string &database) { return DoRepairAt(context, database, kNow); }

    // A tools folder whose tool runs the real one, except when its command line holds trigger: then
    // it prints output and ends with exit code 1.
    void useToolThatFailsOn(const std::string &tool, const std::string &trigger,
                            const std::string &output)
    {
        useToolScript(folder, context, tool,
                      "for argument in \"$@\"; do\n"
                      "  if [ \"$argument\" = '"
                          + trigger + "' ]; then\n    printf '" + output
                          + "'; exit 1\n  fi\ndone\nexec /usr/bin/" + tool + " \"$@\"\n");
    }

    std::string credentials() const
    {
        return " -User SYSDBA -Password " + context.State().adminPassword;
    }

    static inline const platform::DateTime kNow {2024, 3, 5, 14, 5, 9, 123}; // stamp _98385FFFC3
};

TEST_F(RebuildRepairTest, ARebuildKeepsTheDataAndLeavesTheBackupInTheTempFolder)
{
    const std::string database = CreateDatabase("neu aufbauen.fdb", 500);
    EXPECT_TRUE(rebuild(database));
    EXPECT_EQ(rowCount(database), "500");
    // Written under the run's own mark, the backup then takes the plain name, replacing the last
    // rebuild's.
    const std::string backup = context.State().tempFolder + "neu aufbauen.<lauf>.Bak";
    EXPECT_TRUE(runBackupIn(context.State().tempFolder, "neu aufbauen").empty());
    EXPECT_TRUE(std::filesystem::exists(context.State().tempFolder + "neu aufbauen.Bak"));
    EXPECT_EQ(messages.Lines(), (Lines {"Beginne Neuaufbau von " + database,
                                        "Alle Benutzer werden von der Datenbank getrennt",
                                        "Die Sicherung wird erstellt", kFullShutdownStep,
                                        "Die Datenbank wird neu erstellt",
                                        "Der Neuaufbau wurde erfolgreich abgeschlossen"}));
    // Every step goes through the running server, which opens the database; gbak hands its work
    // to the server's service manager, which reads and writes the files itself.
    const std::string served = "localhost:" + database;
    const std::string service = " -se localhost:service_mgr ";
    EXPECT_EQ(WithRunTagMarked(WithSideNamesMarked(context.commandLines)),
              (Lines {"/usr/bin/gfix -shut -force 1" + credentials() + " \"" + served + "\"",
                      "/usr/bin/gbak -b " + service + "\"" + database + "\" \"" + backup + kSideMark
                          + "\" " + credentials(),
                      "/usr/bin/gfix -shut full -force 0" + credentials() + " \"" + served + "\"",
                      "/usr/bin/gbak -rep " + service + "\"" + backup + "\" \"" + database
                          + ".wiederherstellung-*\" " + credentials()}));
    EXPECT_EQ(FileNamesIn(folder.Folder()), (Lines {"Output.Txt", "neu aufbauen.fdb", "temp"}))
        << "the restored file took the database's place";
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0")
        << "the restored database is online";
    ExpectNoPasswordShown();
}

TEST_F(RebuildRepairTest, ARebuildThroughTheLocalServerUsesItsServiceManager)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    const std::string path = CreateDatabase("dienst.fdb", 300);
    const std::string database = "localhost:" + path;
    context.State().isVersion7 = true;
    EXPECT_TRUE(rebuild(database));
    EXPECT_EQ(rowCount(database), "300");
    EXPECT_TRUE(std::filesystem::exists(folder.File("dienst.Bak")))
        << "the server wrote it beside the database";
    ASSERT_EQ(context.commandLines.size(), 5u);
    EXPECT_EQ(WithSideNamesMarked(context.commandLines)[1],
              "/usr/bin/gbak -b  -se localhost:service_mgr \"" + path + "\" \""
                  + folder.File("dienst.Bak") + kSideMark + "\" " + credentials());
    EXPECT_EQ(context.commandLines[2],
              "/usr/bin/gfix -shut full -force 0" + credentials() + " \"" + database + "\"");
    // On the server: first into the side name, then, proven, over the database itself.
    EXPECT_EQ(WithSideNamesMarked({context.commandLines[3], context.commandLines[4]}),
              (Lines {"/usr/bin/gbak -rep  -se localhost:service_mgr \"" + folder.File("dienst.Bak")
                          + "\" \"" + path + ".wiederherstellung-*\" " + credentials(),
                      "/usr/bin/gbak -rep  -se localhost:service_mgr \"" + folder.File("dienst.Bak")
                          + "\" \"" + path + "\" " + credentials()}));
    EXPECT_EQ(FileNamesIn(folder.Folder()),
              (Lines {"Output.Txt", "dienst.Bak", "dienst.fdb", "temp"}))
        << "the side database was dropped";
    EXPECT_EQ(messages.Lines().back(), "Der Neuaufbau wurde erfolgreich abgeschlossen");
    ExpectNoPasswordShown();
}

TEST_F(RebuildRepairTest, ARebuildStopsAtAFailingDisconnectBeforeAnyBackupIsWritten)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    const std::string path = CreateDatabase("gesperrt.fdb");
    context.State().adminPassword = "falsch";
    for (const bool isVersion7 : {false, true}) {
        messages.Clear();
        context.commandLines.clear();
        context.State().isVersion7 = isVersion7;
        EXPECT_FALSE(rebuild("localhost:" + path));
        const Lines lines = messages.Lines();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
                  (Lines {"Beginne Neuaufbau von localhost:" + path,
                          "Alle Benutzer werden von der Datenbank getrennt", kLoginGuidance}));
        EXPECT_EQ(Lines(lines.begin() + 3, lines.end()), context.State().outputLines);
        EXPECT_EQ(context.commandLines.size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("gesperrt.Bak")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("temp")));
    ExpectNoPasswordShown();
}

TEST_F(RebuildRepairTest, ARepairOfAHealthyDatabaseSucceedsWithATimeStampedBackup)
{
    const std::string database = CreateDatabase("gesund.fdb", 200);
    EXPECT_TRUE(repair(database));
    EXPECT_EQ(rowCount(database), "200");
    const std::string backup = runBackupIn(context.State().tempFolder, "gesund_98385FFFC3");
    EXPECT_FALSE(backup.empty()) << "the backup bears the stamp and the run's mark";
    EXPECT_EQ(
        messages.Lines(),
        (Lines {
            "Beginne Reparatur von " + database, "Alle Benutzer werden von der Datenbank getrennt",
            "Die Datenbank wird für die Sicherung vorbereited",
            "Es wird versucht, eine Sicherung zu erstellt", kRescueBackupWritten + backup,
            kFullShutdownStep, "Die Datenbank wird neu erstellt",
            "Die ersetzte Datenbank bleibt als " + database + ".beschaedigt_98385FFFC3 erhalten.",
            "Die Reparatur wurde erfolgreich abgeschlossen", kRescueBackupKept + backup}));
    const std::string quoted = " \"localhost:" + database + "\"";
    const std::string service = "  -se localhost:service_mgr ";
    EXPECT_EQ(WithSideNamesMarked(context.commandLines),
              (Lines {"/usr/bin/gfix -shut -force 1" + credentials() + quoted,
                      "/usr/bin/gfix -m -i -user SYSDBA -password " + context.State().adminPassword
                          + quoted,
                      "/usr/bin/gbak -b -g -z -v" + credentials() + service + "\"" + database
                          + "\" \"" + backup + kSideMark + "\" ",
                      "/usr/bin/gfix -shut full -force 0" + credentials() + quoted,
                      "/usr/bin/gbak -rep" + credentials() + service + "\"" + backup + "\" \""
                          + database + ".wiederherstellung-*\" "}));
    // The damaged file is kept as it was replaced, in full shutdown; released, it holds the rows.
    const std::string kept = database + ".beschaedigt_98385FFFC3";
    context.RunTool("/usr/bin/gfix -online -User SYSDBA \"" + kept + "\"");
    EXPECT_EQ(context.State().outputLines, Lines {}) << "it was in full shutdown";
    EXPECT_EQ(rowCount(kept), "200");
    ExpectNoPasswordShown();
}

TEST_F(RebuildRepairTest, ARepairOfADamagedDatabaseNeverClaimsSuccess)
{
    const std::string database = CreateDatabase("beschaedigt.fdb", 2000);
    firebird_test::DamageDataPages(database, 2);
    const bool repaired = repair(database);
    const Lines lines = messages.Lines();

    if (repaired) {
        // Saved: the database validates without findings.
        context.RunTool("/usr/bin/gfix -v -full -User SYSDBA \"" + database + "\"");
        EXPECT_EQ(context.State().outputLines, Lines {});
    } else {
        EXPECT_FALSE(contains(lines, "Die Reparatur wurde erfolgreich abgeschlossen"));
        ASSERT_LE(context.State().outputLines.size(), 10u);
        ASSERT_FALSE(context.State().outputLines.empty());
        // A rescue backup that was written is named last; the tools' last lines come before.
        const std::string backup = namedAfter(lines, kRescueBackupWritten);
        const bool written = !backup.empty();
        if (written)
            EXPECT_TRUE(isRunBackup(backup, context.State().tempFolder, "beschaedigt_98385FFFC3"))
                << backup;
        const long tail = written ? 2 : 1;
        EXPECT_EQ(lines.back(), written ? kRescueBackupKept + backup : kStaysDisconnected);
        EXPECT_EQ(*(lines.end() - tail), kStaysDisconnected);
        EXPECT_EQ(Lines(lines.end() - tail - static_cast<long>(context.State().outputLines.size()),
                        lines.end() - tail),
                  context.State().outputLines)
            << "the tools' last lines end the report";
    }
    ExpectNoPasswordShown();
}

TEST_F(RebuildRepairTest, AFailedFirstBackupTryIsFollowedByASecondOneWhoseFileIsRestored)
{
    const std::string database = CreateDatabase("zweiter versuch.fdb", 150);
    useToolThatFailsOn("gbak", "-z",
                       "gbak: ERROR:checksum error on database page 187\\ngbak:Exiting before "
                       "completion due to Errors\\n\\n  \\n");
    EXPECT_TRUE(repair(database));
    EXPECT_EQ(rowCount(database), "150");
    const std::string tools = context.State().toolsFolder;
    const std::string backup
        = runBackupIn(context.State().tempFolder, "zweiter versuch_98385FFFC3");
    ASSERT_FALSE(backup.empty());
    const std::string files
        = "  -se localhost:service_mgr \"" + database + "\" \"" + backup + kSideMark + "\" ";
    const Lines lines = WithSideNamesMarked(context.commandLines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], tools + "gbak -b -g -z -v" + credentials() + files);
    EXPECT_EQ(lines[3], tools + "gbak -b -g -ig -v" + credentials() + files);
    EXPECT_NE(context.commandLines[5].find("\"" + backup + "\""), std::string::npos);
    EXPECT_FALSE(contains(messages.Lines(), "gbak:Exiting before completion due to Errors"));
    EXPECT_EQ(messages.Lines().back(), kRescueBackupKept + backup);
}

// The rescue backup is the only copy of the saved data when the restore over the database fails:
// the report names it when it is written and again after the failed restore.
TEST_F(RebuildRepairTest, ARepairWhoseRestoreFailsNamesItsRescueBackupAtTheEnd)
{
    const std::string database = CreateDatabase("rettung.fdb", 40);
    useToolThatFailsOn("gbak", "-rep", "gbak: ERROR:kein Platz\\n");
    EXPECT_FALSE(repair(database));
    const Lines lines = messages.Lines();
    const std::string backup = namedAfter(lines, kRescueBackupWritten);
    EXPECT_TRUE(isRunBackup(backup, context.State().tempFolder, "rettung_98385FFFC3")) << backup;
    const auto restoreStep
        = std::find(lines.begin(), lines.end(), "Die Datenbank wird neu erstellt");
    ASSERT_NE(restoreStep, lines.end());
    EXPECT_NE(std::find_if(restoreStep, lines.end(),
                           [&backup](const std::string &line) {
                               return line.find(backup.substr(backup.rfind('/') + 1))
                                      != std::string::npos;
                           }),
              lines.end())
        << "named after the failed restore";
    EXPECT_EQ(lines.back(), kStaysShutDownFull);
}

TEST_F(RebuildRepairTest, TwoFailedBackupTriesShowTheLastTenLinesAndRestoreNothing)
{
    const std::string database = CreateDatabase("verloren.fdb");
    std::string output;
    for (int line = 1; line <= 14; ++line)
        output += "gbak:Zeile " + std::to_string(line) + "\\n";
    useToolThatFailsOn("gbak", "-b", output + "gbak:Exiting before completion due to errors\\n");
    EXPECT_FALSE(repair(database));
    Lines expected {"Beginne Reparatur von " + database,
                    "Alle Benutzer werden von der Datenbank getrennt",
                    "Die Datenbank wird für die Sicherung vorbereited",
                    "Es wird versucht, eine Sicherung zu erstellt"};
    for (int line = 6; line <= 14; ++line)
        expected.push_back("gbak:Zeile " + std::to_string(line));
    expected.push_back("gbak:Exiting before completion due to errors");
    expected.push_back(kStaysDisconnected);
    EXPECT_EQ(messages.Lines(), expected);
    EXPECT_EQ(context.commandLines.size(), 4u) << "no restore";
    EXPECT_EQ(rowCount(database), "10");
}

// gbak that ends with a non-zero code wrote no usable backup, even when its lines never say
// "errors": the try failed, and nothing is restored over the damaged database from it.
TEST_F(RebuildRepairTest, ARescueBackupWithANonZeroExitCodeIsAFailedTry)
{
    const std::string database = CreateDatabase("exitcode.fdb");
    useToolThatFailsOn("gbak", "-b",
                       "gbak:writing data for table ITEMS\ngbak:closing file, committing\n");
    EXPECT_FALSE(repair(database));
    EXPECT_EQ(context.commandLines.size(), 4u) << "two tries, no restore";
    EXPECT_TRUE(contains(messages.Lines(), "gbak:closing file, committing"));
    EXPECT_FALSE(contains(messages.Lines(), "Die Datenbank wird neu erstellt"));
    EXPECT_EQ(rowCount(database), "10");
}

TEST_F(RebuildRepairTest, TheMendStepAcceptsOnlyNothingOrASummary)
{
    struct Case
    {
        std::string output;
        bool goesOn;
    };
    const Case cases[] = {
        {"Summary of validation errors\\n\\tNumber of record level errors\\t: 1\\n", true},
        {"SUMMARY\\n", true},
        {"  Summary\\n", false},
    };
    for (const auto &c : cases) {
        messages.Clear();
        context.commandLines.clear();
        std::filesystem::remove_all(folder.File("tools"));
        useToolThatFailsOn("gfix", "-m", c.output);
        const std::string database = CreateDatabase("flicken.fdb");
        EXPECT_EQ(repair(database), c.goesOn) << c.output;
        EXPECT_EQ(context.commandLines.size(), c.goesOn ? 5u : 2u) << c.output;
        EXPECT_EQ(contains(messages.Lines(), "Es wird versucht, eine Sicherung zu erstellt"),
                  c.goesOn);
    }

    // A database that is not there is refused before any tool runs.
    context.State().toolsFolder = kToolsFolder;
    messages.Clear();
    context.commandLines.clear();
    const std::string missing = folder.File("fehlt.fdb");
    EXPECT_FALSE(repair(missing));
    EXPECT_EQ(messages.Lines(), Lines {"Die Datenbankdatei " + missing
                                       + " gibt es nicht; Namen und Ordner prüfen; nichts wurde "
                                         "verändert"});
    EXPECT_TRUE(context.commandLines.empty());
}

// "Disconnect everyone, then rebuild": gfix refuses to disconnect a disconnected database
// ("Target shutdown mode is invalid for database ..."), and both operations go on.
TEST_F(RebuildRepairTest, ADisconnectedDatabaseIsRebuiltAndRepairedAtOnce)
{
    const std::string database = CreateDatabase("getrennt.fdb", 120);
    context.RunTool("/usr/bin/gfix -shut -force 1 -User SYSDBA \"" + database + "\"");
    ASSERT_EQ(context.State().outputLines, Lines {});
    context.RunTool("/usr/bin/gfix -shut -force 1 -User SYSDBA \"" + database + "\"");
    ASSERT_EQ(context.State().outputLines.size(), 1u);
    ASSERT_EQ(context.State().outputLines.front().rfind(kAlreadyDisconnectedAnswer, 0), 0u)
        << context.State().outputLines.front();

    EXPECT_TRUE(rebuild(database)) << messages.Lines().back();
    EXPECT_EQ(messages.Lines().back(), "Der Neuaufbau wurde erfolgreich abgeschlossen");
    EXPECT_EQ(rowCount(database), "120");

    context.RunTool("/usr/bin/gfix -shut -force 1 -User SYSDBA \"" + database + "\"");
    messages.Clear();
    EXPECT_TRUE(repair(database)) << messages.Lines().back();
    EXPECT_TRUE(contains(messages.Lines(), "Die Reparatur wurde erfolgreich abgeschlossen"));
    EXPECT_EQ(rowCount(database), "120");
}

TEST_F(RebuildRepairTest, ARebuildThatStopsAfterItsDisconnectSaysTheDatabaseStaysDisconnected)
{
    const std::string database = CreateDatabase("bleibt getrennt.fdb");
    useToolThatFailsOn("gbak", "-b", "gbak: ERROR:kein Platz\\n");
    EXPECT_FALSE(rebuild(database));
    EXPECT_EQ(messages.Lines(), (Lines {"Beginne Neuaufbau von " + database,
                                        "Alle Benutzer werden von der Datenbank getrennt",
                                        "Die Sicherung wird erstellt", "gbak: ERROR:kein Platz",
                                        kStaysDisconnected}));
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "1")
        << "not released on its own";
}

TEST_F(RebuildRepairTest, NamesWithADoubleQuoteAreRefused)
{
    const std::string database = folder.File("a\"b.fdb");
    EXPECT_FALSE(rebuild(database));
    EXPECT_FALSE(repair(database));
    EXPECT_EQ(messages.Lines(),
              (Lines {"Der Datenbankname darf kein Anführungszeichen enthalten: " + database,
                      "Der Datenbankname darf kein Anführungszeichen enthalten: " + database}));
    messages.Clear();
    context.State().tempFolder = "/tmp/\"x\"/";
    EXPECT_FALSE(rebuild(CreateDatabase("ok.fdb")));
    EXPECT_EQ(
        messages.Lines(),
        Lines {
            "Der Ordner für temporäre Dateien darf kein Anführungszeichen enthalten: /tmp/\"x\"/"});
    EXPECT_TRUE(context.commandLines.empty());
}

// A temp folder of the user's choice that is missing is made before anyone is disconnected; one
// that cannot be made refuses the run before anything changes.
TEST_F(RebuildRepairTest, AMissingTempFolderIsMadeOrTheRunIsRefusedBeforeTheDisconnect)
{
    const std::string database = CreateDatabase("ordner.fdb", 60);
    context.State().tempFolder = folder.File("neu/temp") + "/";
    EXPECT_TRUE(rebuild(database)) << testing::PrintToString(messages.Lines());
    EXPECT_TRUE(std::filesystem::exists(folder.File("neu/temp/ordner.Bak")));

    folder.Write("datei", "kein Ordner");
    context.State().tempFolder = folder.File("datei/temp") + "/";
    for (const bool repairing : {false, true}) {
        messages.Clear();
        context.commandLines.clear();
        EXPECT_FALSE(repairing ? repair(database) : rebuild(database));
        EXPECT_EQ(messages.Lines(),
                  Lines {"Der Ordner für temporäre Dateien " + folder.File("datei/temp")
                         + "/ fehlt und konnte nicht angelegt werden: Ein Teil des Pfades ist "
                           "kein Ordner"});
        EXPECT_TRUE(context.commandLines.empty()) << "nobody was disconnected";
    }
    EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
              "0");
    EXPECT_EQ(rowCount(database), "60");
}

// Without a temp folder of the user's choice, the backup lies in the user's private folder below
// the system's temp folder, where nobody else can read it or plant a file or link first.
TEST_F(RebuildRepairTest, WithoutATempFolderTheBackupIsPrivateAndAPlantedLinkIsRefused)
{
    const std::string systemTemp = folder.File("systemtemp");
    std::filesystem::create_directory(systemTemp);
    std::filesystem::permissions(systemTemp,
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    ASSERT_EQ(setenv("TMPDIR", systemTemp.c_str(), 1), 0);
    context.State().tempFolder = platform::PrivateTemporaryFolderName();
    const std::string privateFolder = context.State().tempFolder;
    ASSERT_EQ(privateFolder.rfind(systemTemp + "/wartungskonsole-", 0), 0u) << privateFolder;

    const std::string database = CreateDatabase("privat.fdb", 20);
    EXPECT_TRUE(rebuild(database)) << testing::PrintToString(messages.Lines());
    EXPECT_EQ(rowCount(database), "20");
    EXPECT_EQ(modeOf(privateFolder), 0700u);
    EXPECT_EQ(modeOf(privateFolder + "privat.Bak"), 0600u);

    const std::string planted = folder.File("planted");
    std::filesystem::create_directory(planted);
    std::filesystem::remove_all(privateFolder);
    std::filesystem::create_directory_symlink(planted,
                                              privateFolder.substr(0, privateFolder.size() - 1));
    messages.Clear();
    context.commandLines.clear();
    EXPECT_FALSE(rebuild(database));
    EXPECT_FALSE(repair(database));
    const std::string refusal = "Der Ordner für temporäre Dateien " + privateFolder
                                + " ist ein symbolischer Link; er wird nicht verwendet.";
    EXPECT_EQ(messages.Lines(), (Lines {refusal, refusal}));
    EXPECT_TRUE(context.commandLines.empty()) << "no tool ran, the database stays online";
    EXPECT_TRUE(std::filesystem::is_empty(planted));
    unsetenv("TMPDIR");
}

// Run as root on a local path, the embedded engine writes the restored database as root (mode 660);
// the local server, running as user firebird, could then no longer open it. Either route keeps the
// file's owner, group, mode and rows: through the running server (the file is its user's), and on
// the engine of this process where the server may not open the file (root's, mode 0600).
TEST_F(RebuildRepairTest, ARestoredDatabaseKeepsItsOwnerGroupAndMode)
{
    const uid_t firebird = UserIdOf("firebird");
    const gid_t firebirdGroup = GroupIdOf("firebird");
    const std::string database = CreateDatabase("besitz.fdb", 30);
    const std::string backups = folder.File("sicherung") + "/";
    const BackupTarget backupTarget {backups, false};
    struct Step
    {
        const char *what;
        std::function<bool()> run;
    };
    const Step steps[] = {
        {"backup", [&] { return DoBackup(context, database, backupTarget); }},
        {"rebuild", [&] { return rebuild(database); }},
        {"repair", [&] { return repair(database); }},
        {"restore", [&] { return DoRestore(context, database, backupTarget); }},
    };
    const struct
    {
        const char *name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool throughServer;
    } routes[] = {{"through the server", firebird, firebirdGroup, 0640, true},
                  {"on the own engine", 0, 0, 0600, false}};
    for (const auto &route : routes) {
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(route.name) + ", " + step.what);
            ASSERT_EQ(chown(database.c_str(), route.owner, route.group), 0);
            ASSERT_EQ(chmod(database.c_str(), route.mode), 0);
            ForgetLocalRoutes(context.State()); // each step a run of its own
            context.State().backupFilesOfRun.clear();
            context.commandLines.clear();
            EXPECT_TRUE(step.run()) << testing::PrintToString(messages.Lines());
            ASSERT_FALSE(context.commandLines.empty());
            const std::string &first = context.commandLines.front();
            EXPECT_EQ(first.find("\"localhost:" + database + "\"") != std::string::npos
                          || first.find("-se localhost:service_mgr \"" + database + "\"")
                                 != std::string::npos,
                      route.throughServer)
                << context.commandLines.front();
            struct stat info
            {
            };
            ASSERT_EQ(stat(database.c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, route.owner);
            EXPECT_EQ(info.st_gid, route.group);
            EXPECT_EQ(info.st_mode & 07777u, route.mode);
            EXPECT_EQ(rowCount(database), "30");
        }
    }

    // A database restored where none stood gets the group of its folder.
    const std::string shared = folder.File("team");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chown(shared.c_str(), 0, firebirdGroup), 0);
    const std::string copy = shared + "/besitz.fdb";
    context.State().backupFilesOfRun.clear(); // a run of its own
    EXPECT_TRUE(DoRestore(context, copy, backupTarget)) << testing::PrintToString(messages.Lines());
    struct stat info
    {
    };
    ASSERT_EQ(stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, firebirdGroup);
    EXPECT_EQ(rowCount(copy), "30");
}

struct RunCase
{
    const char *name;
    bool repairing;
};
const RunCase kRuns[] = {{"rebuild", false}, {"repair", true}};

// SYSDBA may attach to a database in multi-user maintenance, where the disconnect leaves it. While
// the backup is restored beside the database, an application of SYSDBA's commits a row through the
// local server: gbak's restore line first runs that insert and then the real restore. The row
// would be lost with the replaced file; the database is in full shutdown by then and refuses it.
TEST_F(RebuildRepairTest, NobodyCommitsIntoTheDatabaseWhileItsReplacementIsRestored)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    // Also a rebuild of the database under its name on the server: the restore into the side name
    // and the one over the database meet the same refusal.
    const RunCase runs[] = {kRuns[0], kRuns[1], {"rebuild through the server", false}};
    for (const RunCase &run : runs) {
        SCOPED_TRACE(run.name);
        messages.Clear();
        context.commandLines.clear();
        std::filesystem::remove_all(folder.File("tools"));
        const std::string path = CreateDatabase("schreiber.fdb", 70);
        const std::string database = &run == &runs[2] ? "localhost:" + path : path;
        const std::string answer = folder.File("einfuegen.txt");
        std::filesystem::remove(answer);
        // The tool runner hands the password to gbak as ISC_PASSWORD; isql reads it too.
        useToolScript(folder, context, "gbak",
                      "for argument in \"$@\"; do\n"
                      "  if [ \"$argument\" = -rep ]; then\n"
                      "    echo \"insert into ITEMS values (9999, 'waehrenddessen'); commit;\" |\n"
                      "      ISC_USER=SYSDBA /usr/bin/isql-fb -q 'localhost:"
                          + path + "' >>'" + answer
                          + "' 2>&1\n"
                            "    echo \"status $?\" >>'"
                          + answer
                          + "'\n"
                            "  fi\n"
                            "done\n"
                            "exec /usr/bin/gbak \"$@\"\n");
        EXPECT_TRUE(run.repairing ? repair(database) : rebuild(database))
            << testing::PrintToString(messages.Lines());
        ASSERT_TRUE(std::filesystem::exists(answer)) << "the insert ran during the restore";
        const std::string said = folder.Read("einfuegen.txt");
        EXPECT_NE(said.find("shutdown"), std::string::npos) << said;
        EXPECT_EQ(said.find("status 0"), std::string::npos) << "refused: " << said;
        EXPECT_EQ(rowCount(database), "70");
        EXPECT_EQ(firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
                  "0")
            << "the restored database is online";
    }
}

// gfix takes the database to full shutdown and then fails (here: says so and ends with code 1), or
// fails at once: nothing is restored, the database is back in multi-user maintenance as the
// disconnect left it, with every row, and the last lines say so.
TEST_F(RebuildRepairTest, ARunThatCannotShutTheDatabaseDownFullyRestoresNothing)
{
    for (const bool shutFirst : {true, false}) {
        for (const RunCase &run : kRuns) {
            SCOPED_TRACE(std::string(run.name) + (shutFirst ? ", after shutting" : ", at once"));
            messages.Clear();
            context.commandLines.clear();
            std::filesystem::remove_all(folder.File("tools"));
            const std::string database = CreateDatabase("abschalten.fdb", 30);
            useToolScript(folder, context, "gfix",
                          "for argument in \"$@\"; do\n"
                          "  if [ \"$argument\" = full ]; then\n"
                              + std::string(shutFirst ? "    /usr/bin/gfix \"$@\" || exit 2\n" : "")
                              + "    echo 'Fehler beim Abschalten'; exit 1\n"
                                "  fi\n"
                                "done\n"
                                "exec /usr/bin/gfix \"$@\"\n");
            EXPECT_FALSE(run.repairing ? repair(database) : rebuild(database));
            const Lines lines = messages.Lines();
            EXPECT_TRUE(contains(lines, "Fehler beim Abschalten"));
            EXPECT_TRUE(contains(lines, "Die Datenbank " + database
                                            + " ließ sich nicht vollständig abschalten und wird "
                                              "daher nicht ersetzt."));
            EXPECT_FALSE(contains(lines, "Die Datenbank wird neu erstellt"));
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(run.repairing ? lines[lines.size() - 2] : lines.back(), kStaysDisconnected);
            const Lines commands = context.commandLines;
            ASSERT_FALSE(commands.empty());
            EXPECT_EQ(commands.back(), context.State().toolsFolder + "gfix -online multi"
                                           + credentials() + " \"localhost:" + database + "\"");
            EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                                    [](const std::string &line) {
                                        return line.find(" -rep") != std::string::npos;
                                    }),
                      0)
                << "no restore";
            EXPECT_EQ(
                firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
                "1")
                << "multi-user maintenance, as the disconnect left it";
            EXPECT_EQ(rowCount(database), "30");
        }
    }
}

// The files in the folder whose names a restore or a backup gives its side files.
Lines sideFilesIn(const std::string &folderPath)
{
    Lines names;
    for (const std::string &name : FileNamesIn(folderPath))
        if (name.find(".wiederherstellung-") != std::string::npos
            || name.find(".unfertig-") != std::string::npos)
            names.push_back(name);
    return names;
}

// data/kunde.fdb is a link to ../disk/kunde.fdb, where the database lies. A restore (without the
// flag), a rebuild (with it) and a repair work on the file the link leads to: it is restored,
// online and holds the rows; the link stays a link to it, and nothing is left in either folder.
TEST_F(RebuildRepairTest, ADatabaseThatIsALinkIsReplacedWhereItLeadsAndStaysALink)
{
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    for (const char *sub : {"data", "disk", "sicherung"}) {
        std::filesystem::create_directory(folder.File(sub));
        firebird_test::GiveToServer(folder.File(sub));
    }
    const std::string target = firebird_test::CreateDatabase(folder.File("disk/kunde.fdb"), 40);
    const std::string link = folder.File("data/kunde.fdb");
    std::filesystem::create_symlink("../disk/kunde.fdb", link);
    const BackupTarget backupTarget {folder.File("sicherung") + "/", false};
    ASSERT_TRUE(DoBackup(context, link, backupTarget)) << testing::PrintToString(messages.Lines());
    firebird_test::QueryValue(link, "delete from ITEMS");
    ASSERT_EQ(rowCount(target), "0");

    struct Step
    {
        const char *what;
        bool isVersion7;
        std::function<bool()> run;
    };
    const Step steps[] = {
        {"restore", false, [&] { return DoRestore(context, link, backupTarget); }},
        {"rebuild", true, [&] { return rebuild(link); }},
        {"repair", false, [&] { return repair(link); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        messages.Clear();
        context.State().isVersion7 = step.isVersion7;
        EXPECT_TRUE(step.run()) << testing::PrintToString(messages.Lines());
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link), "../disk/kunde.fdb");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
        EXPECT_EQ(rowCount(target), "40");
        EXPECT_EQ(firebird_test::QueryValue(target, "select MON$SHUTDOWN_MODE from MON$DATABASE"),
                  "0");
        EXPECT_EQ(sideFilesIn(folder.File("data")), Lines {});
        EXPECT_EQ(sideFilesIn(folder.File("disk")), Lines {});
    }
    // The repair keeps the damaged file beside the file it replaced.
    EXPECT_TRUE(std::filesystem::exists(target + ".beschaedigt_98385FFFC3"));
    EXPECT_TRUE(contains(messages.Lines(), "Die ersetzte Datenbank bleibt als " + target
                                               + ".beschaedigt_98385FFFC3 erhalten."));
}

// A link whose target's folder is missing cannot take the side file: the restore, the rebuild and
// the repair are refused before anything runs, and the link stays as it was.
TEST_F(RebuildRepairTest, ALinkIntoAMissingFolderIsRefusedBeforeAnythingChanges)
{
    const std::string link = folder.File("kunde.fdb");
    std::filesystem::create_symlink(folder.File("fehlt/kunde.fdb"), link);
    const BackupTarget backupTarget {folder.File("sicherung") + "/", false};
    const std::string refusal = "Die Datenbank " + link + " ist ein Link auf "
                                + folder.File("fehlt/kunde.fdb") + "; im Ordner "
                                + folder.File("fehlt")
                                + "/ kann die Wiederherstellung nicht "
                                  "neben ihr entstehen (Der Ordner existiert nicht). Die Datenbank "
                                + link + " wurde nicht verändert.";
    for (const bool repairing : {false, true}) {
        messages.Clear();
        EXPECT_FALSE(repairing ? repair(link) : rebuild(link));
        EXPECT_TRUE(contains(messages.Lines(), refusal))
            << testing::PrintToString(messages.Lines());
    }
    messages.Clear();
    EXPECT_FALSE(DoRestore(context, link, backupTarget));
    EXPECT_TRUE(contains(messages.Lines(), refusal)) << testing::PrintToString(messages.Lines());
    EXPECT_TRUE(context.commandLines.empty()) << "no tool ran";
    EXPECT_EQ(std::filesystem::read_symlink(link), folder.File("fehlt/kunde.fdb"));
}

} // namespace
