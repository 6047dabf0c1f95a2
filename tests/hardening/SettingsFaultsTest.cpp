// Settings files that cannot be written back: the disk is full, or the file system has turned
// read-only. The store reports it in German and the old file stays whole, byte for byte, with no
// temporary file left beside it.
#include "app/MainWindowSettings.h"
#include "hardening/FaultSupport.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStoreFixture.h"

#include <filesystem>
#include <functional>

namespace {

enum class Fault { DiskFull, ReadOnly };

struct FaultCase
{
    // The fault and the wording that CloseSettings must report for it travel together, so one test
    // body serves both cases.
    Fault fault;
    const char *reason;
};

const FaultCase kFaults[] = {
    {Fault::DiskFull, "Auf dem Datenträger ist kein Platz mehr frei"},
    {Fault::ReadOnly, "Das Dateisystem ist schreibgeschützt"},
};

// Runs the settings store on a small file system of its own, so that a fault can be switched on in
// the middle of a test without touching the rest of the machine.
class SettingsFaults : public SettingsStoreFixture, public ::testing::WithParamInterface<FaultCase>
{
protected:
    const std::string shared = "[INI-DATEI]\nGlobal=.\n\n[CodeSite]\nEinstellungenSetzen=False\n\n"
                               "[interbase]\nPath=/usr/bin/\n\n";
    const std::string program
        = "; von Hand gepflegt\n[System]\nDatumsformatDeutschErzwingen=False\n"
          "[Datenbanken]\n0=/daten/kunde.fdb\n";

    void SetUp() override
    {
        // The base fixture comes first, then the small file system over workingFolder, and the two
        // files last, so that they lie on the file system that apply() later spoils.
        SettingsStoreFixture::SetUp();
        m_disk = std::make_unique<SmallFileSystem>(workingFolder, 64);
        installBoth(shared, program);
    }

    void TearDown() override
    {
        // The base fixture finishes while the small file system is still in place; only then is it
        // released, the reverse of SetUp.
        SettingsStoreFixture::TearDown();
        m_disk.reset();
    }

    void apply(Fault fault)
    {
        if (fault == Fault::DiskFull)
            m_disk->Fill();
        else
            m_disk->ReadOnly();
    }

    std::vector<std::string> filesLeft() const
    {
        std::vector<std::string> names = FileNamesIn(workingFolder);
        // The .filler entry is no leftover of the store, so it is dropped and both faults can be
        // compared with the same two names.
        std::erase(names, ".filler");
        return names;
    }

    std::unique_ptr<SmallFileSystem> m_disk;
};

TEST_P(SettingsFaults, TheSharedFileThatCannotBeWrittenAtCloseStaysWhole)
{
    ASSERT_TRUE(OpenSettings());
    // The change is made before the fault sets in, so the shared file's failure has to surface in
    // CloseSettings and not here.
    WriteSharedString("interbase", "TempPath", std::string(300, 't'));
    apply(GetParam().fault);
    try {
        CloseSettings();
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const IniFileError &error) {
        EXPECT_EQ(std::string(error.what()), "Die Datei \"" + workingFolder
                                                 + "Setting.Ini\" konnte nicht geschrieben werden: "
                                                 + GetParam().reason + ".");
    }
    EXPECT_EQ(workingFile("Setting.Ini"), shared);
    EXPECT_EQ(workingFile("wartungskonsole.ini"), program);
    EXPECT_EQ(filesLeft(), (std::vector<std::string> {"Setting.Ini", "wartungskonsole.ini"}));
    // The failure is reported once: a second close neither throws again nor needs a working disk.
    EXPECT_NO_THROW(CloseSettings());
}

TEST_P(SettingsFaults, AProgramFileChangeThatCannotBeWrittenLeavesTheFileWhole)
{
    ASSERT_TRUE(OpenSettings());
    apply(GetParam().fault);
    // Unlike the shared file's change above, a change of the program file fails in the call
    // itself, and a failed erase does not keep the next write from failing too.
    EXPECT_THROW(EraseProgramSection("Datenbanken"), IniFileError);
    EXPECT_THROW(WriteProgramString("Datenbanken", "1", "/daten/lager.fdb"), IniFileError);
    EXPECT_EQ(workingFile("wartungskonsole.ini"), program);
    EXPECT_EQ(filesLeft(), (std::vector<std::string> {"Setting.Ini", "wartungskonsole.ini"}));
}

// The remembered database names are written at program end in one change of the program file, so
// a write that fails part-way (here: the file may not grow past a limit) loses none of them.
using NamesAtProgramEnd = SettingsStoreFixture;

TEST_F(NamesAtProgramEnd, TheSectionSurvivesAFailedWriteWhole)
{
    const std::string program = "[System]\nDatumsformatDeutschErzwingen=False\n\n"
                                "[Datenbanken]\n0=/daten/kunde.fdb\n1=/daten/lager.fdb\n";
    installBoth("[INI-DATEI]\nGlobal=.\n", program);
    std::vector<std::string> names;
    // Forty paths of 26 characters make 1040 bytes even without keys and line ends, far beyond the
    // 200 bytes of growth allowed below.
    for (int year = 2000; year < 2040; ++year)
        names.push_back("/daten/archiv/jahr" + std::to_string(year) + ".fdb");
    ASSERT_TRUE(OpenSettings());
    {
        FileSizeLimit limit(program.size() + 200);
        EXPECT_THROW(WriteDatabaseNames(names), IniFileError);
    }
    EXPECT_EQ(workingFile("wartungskonsole.ini"), program);
    // The limit ended with its block, so the same names now go through, which shows that the
    // failed attempt left the store usable.
    WriteDatabaseNames(names);
    EXPECT_EQ(ReadDatabaseNames(), names);
    CloseSettings();
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsFaults, ::testing::ValuesIn(kFaults),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // suffix comes from the enum and not from the German reason.
                             return info.param.fault == Fault::DiskFull ? std::string("DiskFull")
                                                                        : std::string("ReadOnly");
                         });

} // namespace
