#include "SettingsTestSupport.h"
#include "settings/DirectIniFile.h"
#include "settings/MemIniFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <tuple>

namespace {

// Bytes that are not valid UTF-8 (Latin-1 umlauts), as a file from a Windows machine holds them.
const std::string Latin1Text = "M\xFC"
                               "ller \xC4rger";

class MemIniFileTest : public ::testing::Test
{
protected:
    TempFolder folder;
    std::string path = folder.File("Setting.Ini");
};

TEST_F(MemIniFileTest, ReadsByTheLineRulesAndWritesBackInItsOwnForm)
{
    folder.Write("Setting.Ini", "ignored=before any section\n"
                                "; a comment\n"
                                "\n"
                                "  [ interbase ]  \n"
                                "  Path   =  /opt/firebird/bin/  \n"
                                "\tAdminUser=sysdba\n"
                                "a line without separator\n"
                                "Empty=\n"
                                "; another comment\n"
                                "[Buttons]\n"
                                "1=acDoValidate=x\n");
    MemIniFile file(path);

    EXPECT_EQ(file.ReadString("INTERBASE", "path", "-"), "/opt/firebird/bin/");
    EXPECT_EQ(file.ReadString("interbase", "Empty", "-"), "");
    EXPECT_EQ(file.ReadString("interbase", "Missing", "-"), "-");
    EXPECT_EQ(file.ReadString("Buttons", "1", "-"), "acDoValidate=x");
    EXPECT_EQ(file.ReadString("interbase", "a line without separator", "-"), "-");
    EXPECT_EQ(file.SectionEntries("interbase"),
              (std::vector<std::string> {"Path=/opt/firebird/bin/", "AdminUser=sysdba",
                                         "a line without separator", "Empty="}));

    file.UpdateFile();
    EXPECT_EQ(folder.Read("Setting.Ini"), "[interbase]\n"
                                          "Path=/opt/firebird/bin/\n"
                                          "AdminUser=sysdba\n"
                                          "a line without separator\n"
                                          "Empty=\n"
                                          "\n"
                                          "[Buttons]\n"
                                          "1=acDoValidate=x\n"
                                          "\n");
}

TEST_F(MemIniFileTest, NewKeysGoToTheEndOfTheirSectionChangedKeysKeepTheirPlace)
{
    folder.Write("Setting.Ini", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n\r\n");
    MemIniFile file(path);
    file.WriteString("a", "new", "n");
    file.WriteString("A", "X", "changed");
    file.WriteString("C", "k", "v");
    file.DeleteKey("B", "Z");
    file.UpdateFile();
    // The file used CR LF, so it keeps doing so.
    EXPECT_EQ(folder.Read("Setting.Ini"),
              "[A]\r\nx=changed\r\ny=2\r\nnew=n\r\n\r\n[B]\r\n\r\n[C]\r\nk=v\r\n\r\n");
}

TEST_F(MemIniFileTest, EraseSectionRemovesEverySectionOfThatName)
{
    folder.Write("Setting.Ini", "[G]\na=1\n\n[H]\nb=2\n\n[g]\nc=3\n\n");
    MemIniFile file(path);
    file.EraseSection("g");
    EXPECT_FALSE(file.SectionExists("G"));
    EXPECT_EQ(file.Text(), "[H]\nb=2\n\n");
}

TEST_F(MemIniFileTest, BytesThatAreNotUtf8ComeBackUnchanged)
{
    const std::string bytes
        = "[Datenbanken]\n0=/data/" + Latin1Text + ".fdb\n\n[\xE4]\n\xF6=\xFC\n\n";
    folder.Write("Setting.Ini", bytes);
    MemIniFile file(path);
    EXPECT_EQ(file.ReadString("\xE4", "\xF6", ""), "\xFC");
    file.UpdateFile();
    EXPECT_EQ(folder.Read("Setting.Ini"), bytes);
}

TEST_F(MemIniFileTest, WriteBackKeepsThePermissionBitsAndLeavesNoTemporaryFile)
{
    folder.Write("Setting.Ini", "[A]\nx=1\n");
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    MemIniFile file(path);
    file.WriteString("A", "y", "2");
    file.UpdateFile();
    EXPECT_EQ(PermissionBits(path), 0640u);
    EXPECT_EQ(FileNamesIn(folder.Folder()), std::vector<std::string> {"Setting.Ini"});
}

TEST_F(MemIniFileTest, FailedWriteBackLeavesTheOldFileWholeAndTellsWhy)
{
    const std::string old = "[A]\nx=1\n\n";
    folder.Write("Setting.Ini", old);
    MemIniFile file(path);
    file.WriteString("A", "long", std::string(4000, 'v'));
    try {
        FileSizeLimit limit(1000);
        file.UpdateFile();
        FAIL() << "the write-back did not fail";
    } catch (const IniFileError &error) {
        EXPECT_EQ(std::string(error.what()),
                  "Die Datei \"" + path
                      + "\" konnte nicht geschrieben werden: Die Datei wäre zu groß.");
    }
    EXPECT_EQ(folder.Read("Setting.Ini"), old);
    EXPECT_EQ(FileNamesIn(folder.Folder()), std::vector<std::string> {"Setting.Ini"});
}

// A file whose content would come back byte for byte is not written at all: it keeps its inode and
// time stamp, and a disk that takes no byte more does not matter. A file written in another form
// (comments, blanks around "=") and a changed one are written; a write that fails still throws.
TEST_F(MemIniFileTest, AnUnchangedFileIsNotWrittenBack)
{
    struct Case
    {
        const char *what;
        std::string content;
        bool written;
    };
    const Case cases[] = {
        {"in its own form", "[A]\r\nx=1\r\n\r\n[B]\r\ny=\r\n\r\n", false},
        {"with a byte-order mark", "\xEF\xBB\xBF[A]\nx=1\n\n", false},
        {"with a comment", "; Kommentar\n[A]\nx=1\n\n", true},
        {"with blanks around the separator", "[A]\nx = 1\n\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("Setting.Ini", c.content);
        auto identity = [&] {
            struct stat info
            {
            };
            ::stat(path.c_str(), &info);
            return std::make_tuple(info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        };
        const auto before = identity();
        MemIniFile file(path);
        EXPECT_EQ(file.ReadString("A", "x", "-"), "1");
        file.WriteString("A", "x", "1");
        if (c.written) {
            file.UpdateFile();
            EXPECT_NE(folder.Read("Setting.Ini"), c.content);
            continue;
        }
        {
            FileSizeLimit limit(1);
            EXPECT_NO_THROW(file.UpdateFile());
        }
        EXPECT_EQ(identity(), before);
        file.WriteString("A", "x", "2");
        FileSizeLimit limit(1);
        EXPECT_THROW(file.UpdateFile(), IniFileError) << "a needed write still fails";
    }
}

TEST_F(MemIniFileTest, UnreadableFileIsReportedNotTakenForEmpty)
{
    std::filesystem::create_directory(path);
    EXPECT_THROW(MemIniFile {path}, IniFileError);
}

TEST_F(MemIniFileTest, MissingFileGivesAnEmptyObject)
{
    MemIniFile file(path);
    EXPECT_FALSE(file.SectionExists("A"));
    EXPECT_EQ(file.Text(), "");
}

class DirectIniFileTest : public ::testing::Test
{
protected:
    TempFolder folder;
    std::string path = folder.File("wartungskonsole.ini");
    // A hand-edited file: comments, blank lines, blanks around "=", CR LF, bytes that are not
    // UTF-8.
    std::string original = "; Program settings\r\n"
                           "\r\n"
                           "[System]\r\n"
                           "DatumsformatDeutschErzwingen = False\r\n"
                           "; the databases follow\r\n"
                           "\r\n"
                           "[Datenbanken]\r\n"
                           "0 = /data/"
                           + Latin1Text + ".fdb\r\n" + "1=srv:/x.fdb\r\n" + "\r\n" + "; end\r\n";
    DirectIniFile file {path};

    void SetUp() override { folder.Write("wartungskonsole.ini", original); }
};

TEST_F(DirectIniFileTest, ReadsTheFilesPresentContent)
{
    EXPECT_EQ(file.ReadString("system", "DATUMSFORMATDEUTSCHERZWINGEN", "-"), "False");
    EXPECT_EQ(file.SectionEntries("Datenbanken"),
              (std::vector<std::string> {"0=/data/" + Latin1Text + ".fdb", "1=srv:/x.fdb"}));
    EXPECT_TRUE(file.SectionExists("DATENBANKEN"));
    EXPECT_FALSE(file.SectionExists("Missing"));

    folder.Write("wartungskonsole.ini", "[System]\nDatumsformatDeutschErzwingen=True\n");
    EXPECT_EQ(file.ReadString("System", "DatumsformatDeutschErzwingen", "-"), "True");
}

TEST_F(DirectIniFileTest, ChangingAValueChangesOnlyItsLine)
{
    file.WriteString("SYSTEM", "datumsformatdeutscherzwingen", "True");
    std::string expected = original;
    expected.replace(expected.find("DatumsformatDeutschErzwingen = False"),
                     std::string("DatumsformatDeutschErzwingen = False").size(),
                     "DatumsformatDeutschErzwingen=True");
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), expected);
}

TEST_F(DirectIniFileTest, NewKeyFollowsTheLastEntryOfItsSection)
{
    file.WriteString("System", "Neu", "1");
    std::string expected = original;
    expected.insert(expected.find("; the databases follow"), "Neu=1\r\n");
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), expected);
}

TEST_F(DirectIniFileTest, NewSectionIsAppendedAfterABlankLine)
{
    file.WriteString("Neu", "k", "v");
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), original + "\r\n[Neu]\r\nk=v\r\n");
}

TEST_F(DirectIniFileTest, EraseAndWriteAgainLeavesTheRestAlone)
{
    // The section's header and entries go; the comment after its last entry stays.
    file.EraseSection("datenbanken");
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), "; Program settings\r\n"
                                                  "\r\n"
                                                  "[System]\r\n"
                                                  "DatumsformatDeutschErzwingen = False\r\n"
                                                  "; the databases follow\r\n"
                                                  "\r\n"
                                                  "\r\n"
                                                  "; end\r\n");
    file.WriteString("Datenbanken", "0", "a.fdb");
    file.WriteString("Datenbanken", "1", "b.fdb");
    const std::string written = folder.Read("wartungskonsole.ini");
    EXPECT_EQ(written, "; Program settings\r\n"
                       "\r\n"
                       "[System]\r\n"
                       "DatumsformatDeutschErzwingen = False\r\n"
                       "; the databases follow\r\n"
                       "\r\n"
                       "\r\n"
                       "; end\r\n"
                       "\r\n"
                       "[Datenbanken]\r\n"
                       "0=a.fdb\r\n"
                       "1=b.fdb\r\n");
    // The same round trip again gives the same file.
    file.EraseSection("Datenbanken");
    file.WriteString("Datenbanken", "0", "a.fdb");
    file.WriteString("Datenbanken", "1", "b.fdb");
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), written);
}

TEST_F(DirectIniFileTest, DeleteKeyRemovesItsLineOnly)
{
    file.DeleteKey("Datenbanken", "0");
    std::string expected = original;
    expected.erase(expected.find("0 = /data/"), ("0 = /data/" + Latin1Text + ".fdb\r\n").size());
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), expected);
}

TEST_F(DirectIniFileTest, EmptySectionKeepsItsHeader)
{
    file.WriteString("Leer", "#", "#");
    file.DeleteKey("Leer", "#");
    EXPECT_TRUE(file.SectionExists("Leer"));
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), original + "\r\n[Leer]\r\n");
}

TEST_F(DirectIniFileTest, FailedWriteLeavesTheOldFileWhole)
{
    try {
        FileSizeLimit limit(10);
        file.WriteString("System", "DatumsformatDeutschErzwingen", "True");
        FAIL() << "the write did not fail";
    } catch (const IniFileError &error) {
        EXPECT_NE(std::string(error.what()).find("konnte nicht geschrieben werden"),
                  std::string::npos);
    }
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), original);
    EXPECT_EQ(FileNamesIn(folder.Folder()), std::vector<std::string> {"wartungskonsole.ini"});
}

TEST_F(DirectIniFileTest, FileWithoutFinalLineBreakGetsOneBeforeTheNewLine)
{
    folder.Write("wartungskonsole.ini", "[A]\nx=1");
    file.WriteString("A", "y", "2");
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), "[A]\nx=1\ny=2\n");
}

TEST_F(DirectIniFileTest, ReplacingASectionKeepsEveryHandWrittenLine)
{
    const std::string before = "[System]\r\n"
                               "X=1\r\n"
                               "\r\n"
                               "[Datenbanken]\r\n"
                               "; Kunden\r\n"
                               "0=a.fdb\r\n"
                               "; Lager\r\n"
                               "1=b.fdb\r\n"
                               "\r\n"
                               "; Fenster folgen\r\n"
                               "[Fenster]\r\n"
                               "k=v\r\n"
                               "[datenbanken]\r\n"
                               "; alt\r\n"
                               "9=old.fdb\r\n";
    folder.Write("wartungskonsole.ini", before);
    file.ReplaceSection("Datenbanken", {{"0", "c.fdb"}, {"1", "d.fdb"}, {"2", "e.fdb"}});
    // The new entries stand where the first old one stood; a later section of the same name loses
    // its header and entries, which no reader saw, but not its comment.
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), "[System]\r\n"
                                                  "X=1\r\n"
                                                  "\r\n"
                                                  "[Datenbanken]\r\n"
                                                  "; Kunden\r\n"
                                                  "0=c.fdb\r\n"
                                                  "1=d.fdb\r\n"
                                                  "2=e.fdb\r\n"
                                                  "; Lager\r\n"
                                                  "\r\n"
                                                  "; Fenster folgen\r\n"
                                                  "[Fenster]\r\n"
                                                  "k=v\r\n"
                                                  "; alt\r\n");
    file.ReplaceSection("Datenbanken", {});
    EXPECT_EQ(file.SectionEntries("Datenbanken"), std::vector<std::string> {});
    EXPECT_NE(folder.Read("wartungskonsole.ini").find("[Datenbanken]\r\n; Kunden\r\n; Lager\r\n"),
              std::string::npos);
}

// A settings file as a Windows program leaves it (code page 1252) or as an editor here saves it
// (UTF-8), with each of the three line ends: every value reads as it stands, a key with an umlaut
// is found in either spelling, and writing one value back changes that value's bytes only.
TEST(IniFileRoundTrip, BothEncodingsAndEveryLineEndKeepTheUntouchedBytes)
{
    struct Encoding
    {
        const char *name;
        std::string key; // the logging switch with its umlaut
        std::string folder;
        std::string password;
    };
    const Encoding encodings[] = {
        {"cp1252",
         "Verbinde\xDC"
         "berTPC",
         "/srv/Sicherung/\xDC"
         "bung/",
         "Passw\xF6rt"},
        {"utf-8", "VerbindeÜberTPC", "/srv/Sicherung/Übung/", "Passwört"},
    };
    const char *const lineEnds[] = {"\r\n", "\n", "\r"};
    for (const Encoding &encoding : encodings) {
        for (const std::string lineEnd : lineEnds) {
            SCOPED_TRACE(std::string(encoding.name) + " with line end "
                         + (lineEnd == "\r\n" ? "CR LF"
                            : lineEnd == "\n" ? "LF"
                                              : "CR"));
            const auto lines = [&](std::initializer_list<std::string> texts) {
                std::string bytes;
                for (const std::string &text : texts)
                    bytes += text + lineEnd;
                return bytes;
            };
            const std::string shared
                = lines({"[CodeSite]", "EinstellungenSetzen=True", encoding.key + "=True", "",
                         "[interbase]", "BackupPath=" + encoding.folder,
                         "AdminPassword=" + encoding.password, "Path=/usr/bin/", ""});
            const std::string program
                = lines({"; von Hand", "[System]", "DatumsformatDeutschErzwingen = False", "",
                         "; Datenbanken", "[Datenbanken]", "0 = " + encoding.folder + "a.fdb"});
            TempFolder folder;
            folder.Write("Setting.Ini", shared);
            folder.Write("wartungskonsole.ini", program);

            MemIniFile memory(folder.File("Setting.Ini"));
            EXPECT_EQ(memory.ReadString("codesite", "VerbindeÜberTPC", "-"), "True");
            EXPECT_EQ(memory.ReadString("interbase", "BackupPath", "-"), encoding.folder);
            EXPECT_EQ(memory.ReadString("interbase", "AdminPassword", "-"), encoding.password);
            memory.WriteString("CodeSite", "VerbindeÜberTPC", "False");
            memory.WriteString("interbase", "Path", "/opt/firebird/bin/");
            memory.UpdateFile();
            std::string expected = shared;
            expected.replace(expected.find("=True" + lineEnd + lineEnd), 5, "=False");
            expected.replace(expected.find("/usr/bin/"), 9, "/opt/firebird/bin/");
            EXPECT_EQ(folder.Read("Setting.Ini"), expected);

            DirectIniFile direct(folder.File("wartungskonsole.ini"));
            EXPECT_EQ(direct.SectionEntries("Datenbanken"),
                      std::vector<std::string> {"0=" + encoding.folder + "a.fdb"});
            direct.WriteString("System", "DatumsformatDeutschErzwingen", "True");
            expected = program;
            expected.replace(expected.find("DatumsformatDeutschErzwingen = False"),
                             std::string("DatumsformatDeutschErzwingen = False").size(),
                             "DatumsformatDeutschErzwingen=True");
            EXPECT_EQ(folder.Read("wartungskonsole.ini"), expected);
        }
    }
}

TEST(IniFileRoundTrip, ALoneCarriageReturnEndsALine)
{
    TempFolder folder;
    folder.Write("Setting.Ini", "[interbase]\r\nPath=/usr/bin/\rAdminPassword=x\r\n");
    MemIniFile memory(folder.File("Setting.Ini"));
    EXPECT_EQ(memory.ReadString("interbase", "Path", "-"), "/usr/bin/");
    EXPECT_EQ(memory.ReadString("interbase", "AdminPassword", "-"), "x");
    DirectIniFile direct(folder.File("Setting.Ini"));
    EXPECT_EQ(direct.ReadString("interbase", "AdminPassword", "-"), "x");
    direct.WriteString("interbase", "Path", "/opt/");
    EXPECT_EQ(folder.Read("Setting.Ini"), "[interbase]\r\nPath=/opt/\rAdminPassword=x\r\n");
}

// Files of which nothing can be read are refused, never written over: settings without any
// section (a write-back would hold none of them) and a file saved in UTF-16.
TEST(IniFileRoundTrip, AFileOfWhichNothingCanBeReadIsNeverWrittenOver)
{
    const std::string utf16 = std::string("\xFF\xFE[\0i\0n\0t\0e\0r\0b\0a\0s\0e\0]\0\r\0\n\0", 28)
                              + std::string("P\0a\0t\0h\0=\0x\0", 12);
    const std::pair<std::string, std::string> cases[] = {
        {"Path=/usr/bin/ AdminPassword=geheim", "keinen Abschnitt"},
        {"; nur ein Kommentar\nPath=/usr/bin/\n", "keinen Abschnitt"},
        {utf16, "UTF-16"},
    };
    for (const auto &[bytes, reason] : cases) {
        TempFolder folder;
        folder.Write("Setting.Ini", bytes);
        try {
            MemIniFile file(folder.File("Setting.Ini"));
            ADD_FAILURE() << "read without complaint: " << bytes;
        } catch (const IniFileError &error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
        DirectIniFile direct(folder.File("Setting.Ini"));
        if (bytes == utf16) {
            EXPECT_EQ(direct.ReadString("interbase", "Path", "-"), "-");
            EXPECT_THROW(direct.WriteString("interbase", "Path", "y"), IniFileError);
        }
        EXPECT_EQ(folder.Read("Setting.Ini"), bytes);
    }
    // Comments alone, or nothing, are no settings to lose.
    TempFolder folder;
    folder.Write("Setting.Ini", "; leer\n\n");
    EXPECT_NO_THROW(MemIniFile(folder.File("Setting.Ini")));
}

// Reading the remembered names is linear in their number: ten times the names take far less than
// the hundred times a quadratic reading would. The process's processor time, best of several
// rounds, keeps other work on a busy machine out of the figures (bench_remembered_names shows the
// growth over more sizes).
double processorSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(IniFileRoundTrip, ReadingAndWritingALongSectionIsLinear)
{
    const auto bestSeconds = [](std::size_t count) {
        TempFolder folder;
        std::string bytes = "[System]\nDatumsformatDeutschErzwingen=False\n\n[Datenbanken]\n";
        for (std::size_t i = 0; i < count; ++i)
            bytes += std::to_string(i) + "=/srv/firebird/kunde_" + std::to_string(i) + ".fdb\n";
        folder.Write("wartungskonsole.ini", bytes);
        DirectIniFile file(folder.File("wartungskonsole.ini"));
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < count; ++i)
            entries.emplace_back(std::to_string(i),
                                 "/srv/firebird/neu_" + std::to_string(i) + ".fdb");
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            const double start = processorSeconds();
            EXPECT_EQ(file.SectionEntries("Datenbanken").size(), count);
            EXPECT_EQ(file.ReadString("Datenbanken", std::to_string(count - 1), "-").empty(),
                      false);
            file.ReplaceSection("Datenbanken", entries);
            best = std::min(best, processorSeconds() - start);
        }
        return best;
    };
    const double thousand = bestSeconds(1000);
    const double tenThousand = bestSeconds(10000);
    EXPECT_LT(tenThousand, 40 * thousand)
        << "1,000 names: " << thousand << " s, 10,000 names: " << tenThousand << " s";
}

} // namespace
