// Input at the edges of what a user or a file can bring, for the parts that need no server:
// settings files with binary junk, lines of a mebibyte and no final line break, and database names
// with blanks, umlauts, quotes, control characters and kibibytes of text remembered in the program
// INI file. Nothing crashes, what can be read is read, and nothing the program did not change is
// lost.
#include "app/MainWindowSettings.h"
#include "operations/DatabaseNames.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStoreFixture.h"

#include <random>

namespace {

// Bytes of every value, line breaks included, from a fixed seed.
std::string junk(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (auto &character : bytes)
        character = static_cast<char>(byte(generator));
    return bytes;
}

// Junk without line breaks: one line of it.
std::string junkLine(size_t size, unsigned seed)
{
    std::string line = junk(size, seed);
    for (auto &character : line) {
        if (character == '\n' || character == '\r')
            character = '?';
    }
    return line;
}

const std::string kMebibyte(1 << 20, 'm');

using BadSettingsFiles = SettingsStoreFixture;

TEST_F(BadSettingsFiles, TheSharedFileOpensThroughJunkHugeLinesAndAMissingFinalBreak)
{
    const std::string shared = junk(3000, 1) + "\n[INI-DATEI]\nGlobal=.\n" + junkLine(500, 2)
                               + "\n[interbase]\nAdminUser=sysdba\nTempPath=" + kMebibyte + "\n"
                               + kMebibyte + "\n[CodeSite]\nEinstellungenSetzen=Wahr\x01\xff\n"
                               + "[Buttons]\n1=acDoValidate"; // no line break at the end
    installBoth(shared);

    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadSharedString("interbase", "AdminUser", ""), "sysdba");
    EXPECT_EQ(ReadSharedString("interbase", "TempPath", ""), kMebibyte);
    std::vector<std::string> buttons;
    ReadSharedSection("Buttons", buttons);
    EXPECT_EQ(buttons, std::vector<std::string> {"1=acDoValidate"});
    CloseSettings();
    // The unreadable switch was reset once, with the message of the value access.
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("[CodeSite]EinstellungenSetzen"), std::string::npos);

    // Written back in its normal form, which reads the same and stays as it is from now on.
    const std::string written = workingFile("Setting.Ini");
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadSharedString("interbase", "TempPath", ""), kMebibyte);
    EXPECT_EQ(ReadSharedString("interbase", "AdminUser", ""), "sysdba");
    EXPECT_FALSE(ReadSharedBool("CodeSite", "EinstellungenSetzen", true));
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"), written);
    EXPECT_EQ(messages.errors.size(), 1u);
}

TEST_F(BadSettingsFiles, TheProgramFileKeepsItsJunkByteForByteAroundAChange)
{
    const std::string before = junk(2000, 3) + "\n[System]\nDatumsformatDeutschErzwingen=False\n";
    const std::string after = "[Andere]\n" + junkLine(300, 4) + "\n" + kMebibyte + "\n"
                              + junkLine(1 << 20, 5); // no line break at the end
    installBoth("[INI-DATEI]\nGlobal=.\n", before + "[Datenbanken]\n0=/alt.fdb\n" + after);

    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadDatabaseNames(), std::vector<std::string> {"/alt.fdb"});
    WriteProgramString("Datenbanken", "0", "/neu.fdb");
    CloseSettings();
    EXPECT_EQ(workingFile("wartungskonsole.ini"), before + "[Datenbanken]\n0=/neu.fdb\n" + after);
}

// Names a user may type or paste; those that a settings file cannot hold apart from its own
// syntax (leading or trailing blanks, line breaks) are not among them.
const std::vector<std::string> kStrangeNames = {
    "/daten/mit Leerzeichen/kunde 2024.fdb",
    "/daten/Größe/Übersicht_Änderungen_ß.fdb",
    "srv01:C:\\Daten\\\"Kunde\".gdb",
    "/daten/mit'einfachen'Anführungen.fdb",
    "/daten/steuer\tzeichen\x01\x1b\x7f.fdb",
    "/daten/" + std::string(4096, 'k') + ".fdb",
    "srv01/3051:/daten/gleich=zeichen;und[klammern].fdb",
};

using BadNames = SettingsStoreFixture;

TEST_F(BadNames, RememberedNamesComeBackByteForByte)
{
    installBoth();
    ASSERT_TRUE(OpenSettings());
    WriteDatabaseNames(kStrangeNames);
    CloseSettings();

    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadDatabaseNames(), kStrangeNames);
    CloseSettings();
}

TEST(BadNameRules, StrangeNamesAreTakenApartWithoutLosingAByte)
{
    for (const auto &name : kStrangeNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FolderPart(name) + FileNamePart(name), name);
        const std::string prefix = GetServerPrefix(name);
        EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0);
        const std::string backup = ReplaceExtension(name, ".Bak");
        EXPECT_EQ(FolderPart(backup), FolderPart(name));
        const std::string files = BuildGbakFiles(name, backup, true, true);
        EXPECT_EQ(files.back(), ' ');
    }
}

} // namespace
