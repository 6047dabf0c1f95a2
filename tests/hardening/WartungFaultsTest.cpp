// The command-line tool on file systems that fail under it: the output file on a disk that is full,
// and a settings folder that has turned read-only. A damaged database is never reported as free of
// errors, and settings that need no change need no writable folder.
#include "cli/WartungFixture.h"
#include "hardening/FaultSupport.h"
#include "operations/DatabaseDamage.h"
#include "support/FirebirdTestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The run's first line: the steps go through the running server.
std::string throughServer(const std::string &database)
{
    return "Der laufende Firebird-Server öffnet die Datenbanken dieses Rechners; die Schritte "
           "laufen über ihn, wie bei seinen Benutzern: localhost:"
           + database;
}

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Points Setting.Ini's output file at the given path.
void UseOutputFile(const WartungRun &wartung, const std::string &path)
{
    const TempFolder &folder = wartung.Folder();
    std::string settings = folder.Read("Setting.Ini");
    const size_t at = settings.find("\nOutputText=") + 1;
    settings.replace(at, settings.find('\n', at) - at, "OutputText=" + path);
    folder.Write("Setting.Ini", settings);
}

// gfix cannot write its findings into a file on a full disk and still ends with 0; the answer
// comes through the runner, which tells that its copy is incomplete: a failure, with the findings.
TEST(WartungFaults, AnOutputFileOnAFullDiskNeverMakesFindingsDisappear)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string damaged = firebird_test::CreateDatabase(folder.File("kaputt.fdb"), 400);
    firebird_test::DamageDataPages(damaged, 2);
    std::filesystem::create_directory(folder.File("voll"));
    SmallFileSystem disk(folder.File("voll"), 64);
    disk.Fill();
    UseOutputFile(wartung, folder.File("voll/Output.Txt"));

    const auto result = wartung.Run("pruefen '" + damaged + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_THAT(result.out, StartsWith(throughServer(damaged) + "\nÜberprüfe " + damaged + "\n"));
    EXPECT_THAT(result.out, HasSubstr("Summary of validation errors"));
    EXPECT_THAT(result.out, HasSubstr("Die Ausgabe des Programms konnte nicht vollständig in die "
                                      "Ausgabedatei geschrieben werden: Auf dem Datenträger ist "
                                      "kein Platz mehr frei"));
    EXPECT_THAT(result.out, Not(HasSubstr("Es wurden keine Fehler gefunden")));
}

// A settings folder on a file system that has turned read-only: complete settings files are only
// read, so the validation runs as on any other day.
TEST(WartungFaults, AReadOnlySettingsFolderWithCompleteFilesStillValidates)
{
    WartungRun wartung;
    TempFolder databases;
    firebird_test::GiveToServer(databases.Path().string());
    const std::string healthy = firebird_test::CreateDatabase(databases.File("gut.fdb"), 5);
    const std::string damaged = firebird_test::CreateDatabase(databases.File("kaputt.fdb"), 400);
    firebird_test::DamageDataPages(damaged, 2);
    UseOutputFile(wartung, databases.File("Output.Txt"));
    ASSERT_EQ(wartung.Run("pruefen '" + healthy + "'").status, 0); // completes the files

    const TempFolder &folder = wartung.Folder();
    const std::string shared = folder.Read("Setting.Ini");
    const std::string program = folder.Read("wartungskonsole.ini");
    SmallFileSystem disk(folder.Path().string(), 64);
    folder.Write("Setting.Ini", shared);
    folder.Write("wartungskonsole.ini", program);
    disk.ReadOnly();

    const auto clean = wartung.Run("pruefen '" + healthy + "'");
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, throughServer(healthy) + "\nÜberprüfe " + healthy
                             + "\nEs wurden keine Fehler gefunden\n");
    EXPECT_EQ(clean.err, "");
    const auto findings = wartung.Run("pruefen '" + damaged + "'");
    EXPECT_EQ(findings.status, 3) << findings.out << findings.err;
    EXPECT_EQ(folder.Read("Setting.Ini"), shared);
}

} // namespace
