// Tools that fail under the program's feet: the output file's folder vanishes, the disk fills up,
// a file may grow no further, a tool is killed. None of them may pass for a success, a list run
// goes on with the next database, and a rebuild never restores from a backup that failed.
#include "hardening/FaultFixture.h"
#include "operations/BackupRestore.h"
#include "operations/CheckOperations.h"
#include "operations/Rebuild.h"
#include "runs/LocalRoute.h"
#include "runs/ToolRunner.h"
#include "settings/SettingsTestSupport.h"
#include "support/FileContents.h"

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Kind = UserInterface::MessageKind;

const std::string kSeparator(61, '-');

// No core files while a tool is killed by a signal whose default is to dump one.
class NoCoreFiles
{
public:
    NoCoreFiles()
    {
        getrlimit(RLIMIT_CORE, &m_previous);
        rlimit none {0, m_previous.rlim_max};
        setrlimit(RLIMIT_CORE, &none);
    }
    ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &m_previous); }

private:
    rlimit m_previous {};
};

using ToolFaults = FaultTest;

TEST_F(ToolFaults, WhenTheOutputFolderVanishesNoFurtherToolRunsAndEveryDatabaseFails)
{
    const std::string outputFolder = folder.File("ausgabe");
    std::filesystem::create_directory(outputFolder);
    context.State().outputFile = outputFolder + "/Output.Txt";
    const std::string first = CreateDatabase("erste.fdb");
    const std::string second = CreateDatabase("zweite.fdb");
    ui.whileToolRuns = [&] { std::filesystem::remove_all(outputFolder); };

    RunList({first, second}, SweepOff);

    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string> {
                  ServerRouteLine("localhost:" + first),
                  "Automatischen Sweep für " + first + " deaktivieren",
                  ToolRunner::NotWrittenLine("Der Ordner existiert nicht"),
                  "Das Umstellen des automatischen Sweeps für " + first + " ist fehlgeschlagen.",
                  kSeparator, "Automatischen Sweep für " + second + " deaktivieren",
                  ToolRunner::kOutputFileFailed,
                  "Das Umstellen des automatischen Sweeps für " + second + " ist fehlgeschlagen.",
                  kSeparator}));
    EXPECT_EQ(context.commandLines.size(), 2u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages[0].text, "0 erfolgreich, davon 0 mit Warnung, 2 fehlgeschlagen");
    // The first gfix ran; the second found no output file and was not started.
    EXPECT_EQ(firebird_test::QueryValue(first, "select MON$SWEEP_INTERVAL from MON$DATABASE"), "0");
    EXPECT_EQ(firebird_test::QueryValue(second, "select MON$SWEEP_INTERVAL from MON$DATABASE"),
              "20000");
}

TEST_F(ToolFaults, ABackupWhoseAnswerIsLostWithItsFolderIsNoSuccess)
{
    const std::string outputFolder = folder.File("ausgabe");
    std::filesystem::create_directory(outputFolder);
    context.State().outputFile = outputFolder + "/Output.Txt";
    const std::string database = CreateDatabase("kunde.fdb");
    ui.whileToolRuns = [&] { std::filesystem::remove_all(outputFolder); };

    EXPECT_FALSE(DoBackup(context, database, {folder.Folder() + "sicherung/", false}));
    EXPECT_EQ(messages.Lines().back(), ToolRunner::NotWrittenLine("Der Ordner existiert nicht"));
    EXPECT_FALSE(MessagesContain(kBackupDone));
}

// gfix's answer for a database shut down in full reaches the messages list through the runner,
// though its copy in the output file could not be written; the database that is online is swept,
// and a tool that prints nothing needs no room on the disk.
TEST_F(ToolFaults, AnErrorOnAFullDiskIsStillShownAndFails)
{
    const std::string shut = CreateDatabase("abgeschaltet.fdb");
    const std::string present = CreateDatabase("da.fdb");
    context.RunTool("/usr/bin/gfix -shut full -force 0 -User SYSDBA -Password "
                    + context.State().adminPassword + " \"localhost:" + shut + "\"");
    ASSERT_TRUE(context.State().outputLines.empty());
    const std::string outputFolder = folder.File("voll");
    std::filesystem::create_directory(outputFolder);
    SmallFileSystem disk(outputFolder, 64);
    disk.Fill();
    context.State().outputFile = outputFolder + "/Output.Txt";

    RunList({shut, present}, DoSweep);

    const std::vector<std::string> lines = messages.Lines();
    EXPECT_TRUE(MessagesContain("Sweeping " + shut + " ... Fehler"));
    EXPECT_TRUE(MessagesMention("shutdown")) << "gfix's own report";
    EXPECT_TRUE(MessagesContain(
        ToolRunner::NotWrittenLine("Auf dem Datenträger ist kein Platz mehr frei")));
    EXPECT_TRUE(MessagesContain("Der Sweep von " + shut + " ist fehlgeschlagen."));
    ASSERT_GE(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string> {kSeparator, "Sweeping " + present + " ... OK",
                                         "Sweep von " + present + " beendet.", kSeparator}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
}

TEST_F(ToolFaults, ABackupOntoAFullDiskFailsAndTheRebuildKeepsTheDatabase)
{
    const std::string small = folder.File("klein");
    std::filesystem::create_directory(small);
    SmallFileSystem disk(small, 128);
    firebird_test::GiveToServer(small);
    const std::string database = CreateDatabase("gross.fdb", 20000);

    {
        // gbak asks for a further volume when the disk is full; it must get no chance to wait.
        SilentInput terminal;
        EXPECT_FALSE(DoBackup(context, database, {small + "/", false}));
    }
    EXPECT_FALSE(MessagesContain(kBackupDone));
    EXPECT_TRUE(MessagesMention("ERROR")) << "gbak's own report of the failed write is shown";

    messages.Clear();
    context.State().tempFolder = small + "/";
    EXPECT_FALSE(DoRestruct(context, database));
    EXPECT_TRUE(MessagesContain("Die Sicherung wird erstellt"));
    EXPECT_FALSE(MessagesContain("Die Datenbank wird neu erstellt"));
    EXPECT_FALSE(MessagesContain("Der Neuaufbau wurde erfolgreich abgeschlossen"));
    EXPECT_EQ(rowCount(database), "20000");
}

TEST_F(ToolFaults, ABackupStoppedByTheFileSizeLimitFailsAndTheRebuildKeepsTheDatabase)
{
    // Through the local server, so that gbak itself writes the backup file and meets the limit.
    const std::string database = "localhost:" + CreateDatabase("gross.fdb", 20000);
    context.State().tempFolder = folder.File("sicherung") + "/";
    std::filesystem::create_directory(context.State().tempFolder);
    {
        NoCoreFiles noCore;
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(DoRestruct(context, database));
    }
    EXPECT_TRUE(MessagesContain(ToolRunner::SignalLine(SIGXFSZ)));
    EXPECT_FALSE(MessagesContain("Die Datenbank wird neu erstellt"));
    EXPECT_EQ(rowCount(database), "20000");
}

// gbak writes the new backup beside the old one and is stopped part-way by a signal: the old
// backup stays byte for byte, and nothing of the new one is left.
TEST_F(ToolFaults, ABackupKilledPartWayOverAnExistingBackupLeavesItByteForByte)
{
    // Through the local server, so that gbak itself writes the backup file and meets the limit.
    const std::string database = "localhost:" + CreateDatabase("gross.fdb", 20000);
    const std::string target = folder.File("sicherung");
    const BackupTarget backupTarget {target + "/", false};
    ASSERT_TRUE(DoBackup(context, database, backupTarget)) << messages.Lines().back();
    const std::string before = ReadWholeFile(target + "/gross.Bak");
    ASSERT_GT(before.size(), 256u * 1024);
    {
        NoCoreFiles noCore;
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(DoBackup(context, database, backupTarget));
    }
    EXPECT_TRUE(MessagesContain(ToolRunner::SignalLine(SIGXFSZ)));
    EXPECT_TRUE(ReadWholeFile(target + "/gross.Bak") == before) << "the old backup is untouched";
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(target))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string> {"gross.Bak"}) << "no side file stays";
}

TEST_F(ToolFaults, AToolKilledMidRunFailsAndTheListGoesOn)
{
    const std::string first = CreateDatabase("erste.fdb");
    const std::string second = CreateDatabase("zweite.fdb");
    bool killed = false;
    ui.whileToolRuns = [&] {
        if (!killed)
            killed = SignalChildTool("gfix", SIGKILL);
    };

    RunList({first, second}, DoSweep);

    ASSERT_TRUE(killed);
    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string> {ServerRouteLine("localhost:" + first),
                                         "Sweeping " + first + " ... Fehler",
                                         ToolRunner::SignalLine(SIGKILL),
                                         "Der Sweep von " + first + " ist fehlgeschlagen.",
                                         kSeparator, "Sweeping " + second + " ... OK",
                                         "Sweep von " + second + " beendet.", kSeparator}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages[0].text, "1 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
}

TEST_F(ToolFaults, AKilledBackupEndsTheRebuildBeforeTheRestore)
{
    const std::string database = CreateDatabase("kunde.fdb", 5000);
    bool killed = false;
    ui.whileToolRuns = [&] {
        if (!killed)
            killed = SignalChildTool("gbak", SIGKILL);
    };

    EXPECT_FALSE(DoRestruct(context, database));

    ASSERT_TRUE(killed);
    EXPECT_TRUE(MessagesContain(ToolRunner::SignalLine(SIGKILL)));
    EXPECT_FALSE(MessagesContain("Die Datenbank wird neu erstellt"));
    EXPECT_EQ(context.commandLines.size(), 2u) << "disconnect and backup, no restore";
    EXPECT_EQ(rowCount(database), "5000");
}

} // namespace
