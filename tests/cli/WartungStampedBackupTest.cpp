#include "WartungFixture.h"

#include "support/FileContents.h"
#include "support/FirebirdTestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

// The file each backup's closing line names: "Sicherungsdatei <file>: <size>, Dauer <time>".
std::string ReportedFile(const std::string &out)
{
    std::smatch match;
    const std::regex line(
        "Sicherungsdatei (.*): [0-9]+(,[0-9])? (Bytes|KiB|MiB), Dauer [0-9]+,[0-9] s\n");
    return std::regex_search(out, match, line) ? match[1].str() : std::string();
}

// Waits for the next second, so that two backups never share a stamp.
void NextSecond()
{
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now)
                                  + std::chrono::milliseconds(50));
}

// Files in the private temporary folder of the scratch restores.
std::vector<std::string> ScratchFiles()
{
    const std::string folder
        = fs::temp_directory_path().string() + "/wartungskonsole-" + std::to_string(::getuid());
    std::vector<std::string> scratch;
    if (fs::exists(folder))
        for (const std::string &name : FileNamesIn(folder))
            if (name.rfind("probe-", 0) == 0)
                scratch.push_back(name);
    return scratch;
}

// Five proven backups with --behalten 3: the three newest stay, and nothing else in the folder is
// touched, neither other databases' backups nor names that only look alike.
TEST(WartungStampedBackup, FiveBackupsKeepingThreeLeaveTheThreeNewest)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("kunde.fdb"), 50);
    const std::string target = folder.Folder() + "sich/";
    const std::vector<std::string> others
        = {"kunde.Bak", "kunde_20200101-000000_FEHLERHAFT.Bak", "kunde_20200101-000000.Bak.alt",
           "lager_20200101-000000.Bak", "kunde2_20200101-000000.Bak"};
    for (const std::string &name : others)
        folder.Write("sich/" + name, "fremd");

    std::vector<std::string> made;
    for (int run = 0; run < 5; ++run) {
        NextSecond();
        const auto result = wartung.Run("sichern --ordner '" + target + "' --behalten 3 --testen '"
                                        + folder.File("kunde.fdb") + "'");
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_THAT(result.out, HasSubstr("Die Sicherung wurde probeweise wiederhergestellt und "
                                          "geprüft"));
        made.push_back(ReportedFile(result.out));
        EXPECT_THAT(made.back(), ContainsRegex("/sich/kunde_[0-9]{8}-[0-9]{6}\\.Bak$"))
            << result.out;
        EXPECT_THAT(result.out, Not(HasSubstr(firebird_test::SysdbaPassword())));
    }
    std::vector<std::string> expected = others;
    for (std::size_t i = 2; i < made.size(); ++i)
        expected.push_back(fs::path(made[i]).filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNamesIn(target), expected);
    EXPECT_EQ(folder.Read("sich/lager_20200101-000000.Bak"), "fremd");
    EXPECT_TRUE(ScratchFiles().empty());
}

// A backup damaged on its way to the disk (a gbak that cuts the file it wrote in half) fails its
// proving restore: exit status 1, the step and gbak's lines in the report, the damaged file kept
// under a marked name that does not count, and every older backup still there.
TEST(WartungStampedBackup, ADamagedBackupFailsItsTestAndRemovesNothing)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("lager.fdb"), 300);
    const std::string target = folder.Folder() + "sich/";
    for (const char *old : {"lager_20240101-010101.Bak", "lager_20250101-010101.Bak"})
        folder.Write(std::string("sich/") + old, "alt");

    wartung.UseToolsWith("werkzeug/", "gbak",
                         "#!/bin/sh\n/usr/bin/gbak \"$@\"\nstatus=$?\n"
                         "if [ \"$1\" = -b ]; then\n"
                         "    for last; do :; done\n"
                         "    truncate -s \"$(( $(stat -c %s \"$last\") / 2 ))\" \"$last\"\n"
                         "fi\nexit $status\n");

    const auto result = wartung.Run("sichern --ordner '" + target + "' --behalten 1 --testen '"
                                    + folder.File("lager.fdb") + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Fehlgeschlagener Schritt: Probe-Wiederherstellung der "
                                      "Sicherung\n"));
    EXPECT_THAT(result.out, HasSubstr("\nERROR: Backup incomplete\n"));
    const std::string failed = ReportedFile(result.out);
    EXPECT_THAT(failed, ContainsRegex("/sich/lager_[0-9]{8}-[0-9]{6}_FEHLERHAFT\\.Bak$"))
        << result.out;
    EXPECT_EQ(FileNamesIn(target),
              (std::vector<std::string> {"lager_20240101-010101.Bak", "lager_20250101-010101.Bak",
                                         fs::path(failed).filename().string()}));
    EXPECT_TRUE(ScratchFiles().empty());
}

// A signal to end during the proving restore (the gbak stand-in sends SIGTERM to wartung as the
// restore begins) proves nothing either way: the new backup stays under its own name, nothing is
// marked as faulty or rotated away, the scratch database is gone, and the status is 1.
TEST(WartungStampedBackup, ASignalDuringTheProvingRestoreLeavesTheBackupAsItIs)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("lager.fdb"), 30);
    const std::string target = folder.Folder() + "sich/";
    folder.Write("sich/lager_20240101-010101.Bak", "alt");
    wartung.UseToolsWith("werkzeug/", "gbak",
                         "#!/bin/sh\ncase \" $* \" in *' -rep '*) kill -TERM $PPID; "
                         "exec sleep 60;; esac\nexec /usr/bin/gbak \"$@\"\n");

    const auto result = wartung.Run("sichern --ordner '" + target + "' --behalten 1 --testen '"
                                    + folder.File("lager.fdb") + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Die Probe-Wiederherstellung wurde abgebrochen"));
    EXPECT_THAT(result.out, Not(HasSubstr("FEHLERHAFT")));
    const std::string kept = ReportedFile(result.out);
    EXPECT_THAT(kept, ContainsRegex("/sich/lager_[0-9]{8}-[0-9]{6}\\.Bak$")) << result.out;
    EXPECT_EQ(FileNamesIn(target), (std::vector<std::string> {"lager_20240101-010101.Bak",
                                                              fs::path(kept).filename().string()}));
    EXPECT_GT(fs::file_size(kept), 1000u);
    EXPECT_TRUE(ScratchFiles().empty());
}

// A restore that works but whose validation reports findings fails the same way; no restored fresh
// database has findings, so a gfix that reports some stands in for the real one here.
TEST(WartungStampedBackup, FindingsInTheRestoredDatabaseFailTheBackup)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("lager.fdb"), 20);
    const std::string target = folder.Folder() + "sich/";
    folder.Write("sich/lager_20240101-010101.Bak", "alt");
    wartung.UseToolsWith("werkzeug/", "gfix",
                         "#!/bin/sh\necho 'Summary of validation errors'\n"
                         "printf '\\tNumber of record level errors\\t: 1\\n'\n");

    const auto result = wartung.Run("sichern --ordner '" + target + "' --behalten 1 --testen '"
                                    + folder.File("lager.fdb") + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Fehlgeschlagener Schritt: Prüfung der wiederhergestellten "
                                      "Datenbank mit gfix\nSummary of validation errors\n"
                                      "\tNumber of record level errors\t: 1\n"));
    const std::string failed = ReportedFile(result.out);
    EXPECT_THAT(failed, ContainsRegex("_FEHLERHAFT\\.Bak$")) << result.out;
    EXPECT_EQ(FileNamesIn(target),
              (std::vector<std::string> {"lager_20240101-010101.Bak",
                                         fs::path(failed).filename().string()}));
    EXPECT_TRUE(ScratchFiles().empty());
}

// With isVersion7 the server's service writes the backup: into a folder of this machine for a
// database of this machine's server; a database on another machine is refused with the reason.
TEST(WartungStampedBackup, WithTheFlagTheServerWritesIntoItsOwnFolder)
{
    WartungRun wartung(true);
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("kasse.fdb"), 20);
    const std::string target = folder.Folder() + "sich/";
    fs::create_directories(target);
    firebird_test::GiveToServer(target);

    const auto result = wartung.Run("sichern --ordner '" + target
                                    + "' --behalten 2 --testen "
                                      "'localhost:"
                                    + folder.File("kasse.fdb") + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(ReportedFile(result.out), ContainsRegex("/sich/kasse_[0-9]{8}-[0-9]{6}\\.Bak$"))
        << result.out;

    // A local name goes through this machine's own service.
    NextSecond();
    const auto local = wartung.Run("sichern --ordner '" + target + "' --behalten 2 '"
                                   + folder.File("kasse.fdb") + "'");
    EXPECT_EQ(local.status, 0) << local.out << local.err;
    EXPECT_EQ(FileNamesIn(target).size(), 2u);

    const auto refused = wartung.Run("sichern --ordner '" + target
                                     + "' --behalten 2 'srv-anderswo:/data/kasse.fdb'");
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_THAT(refused.out, HasSubstr("ist von hier aus nicht der des Servers"));
}

TEST(WartungStampedBackup, RefusesWhatCannotBeRotated)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const auto noCount = wartung.Run("sichern --behalten 0 /x.fdb");
    EXPECT_EQ(noCount.status, 2);
    EXPECT_THAT(noCount.err, HasSubstr("--behalten"));
    const auto testAlone = wartung.Run("sichern --testen /x.fdb");
    EXPECT_EQ(testAlone.status, 2);
    EXPECT_THAT(testAlone.err, HasSubstr("--testen gilt nur zusammen mit --behalten"));

    // Two databases whose backups would share one pattern: the second is refused.
    fs::create_directories(folder.Path() / "a");
    fs::create_directories(folder.Path() / "b");
    firebird_test::CreateDatabase(folder.File("a/kunde.fdb"), 5);
    firebird_test::CreateDatabase(folder.File("b/kunde.fdb"), 5);
    const auto shared
        = wartung.Run("sichern --ordner '" + folder.Folder() + "sich' --behalten 1 '"
                      + folder.File("a/kunde.fdb") + "' '" + folder.File("b/kunde.fdb") + "'");
    EXPECT_EQ(shared.status, 1) << shared.out << shared.err;
    EXPECT_THAT(shared.out, HasSubstr("hätten denselben Namen"));
    EXPECT_EQ(FileNamesIn(folder.Folder() + "sich").size(), 1u);
}

} // namespace
