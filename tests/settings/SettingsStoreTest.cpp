/*
 * Runs the settings store against real files in a temporary folder and compares the files' bytes,
 * the recorded message boxes and the values read. The shared file is loaded by an open, changed in
 * memory and written back by the next close or open, whereas the program file is changed on disk
 * at once. Some set-up happens at the first open of a run only, and InitSettingsStore begins a new
 * run within the same test process. Format settings, the log facility and the environment outlive
 * a single test, so the tests using them put them into a known state. Tests that give files to
 * other users need root rights.
 */
#include "SettingsStoreFixture.h"
#include "platform/FormatSettings.h"
#include "settings/Logging.h"
#include "support/OtherUser.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using Store = SettingsStoreFixture;

// The separators, date format and currency symbol set here differ from the German values expected
// later, so that a forced change shows in each of them.
platform::FormatSettings englishFormats()
{
    platform::FormatSettings english;
    english.dateSeparator = '/';
    english.decimalSeparator = '.';
    english.thousandSeparator = ',';
    english.shortDateFormat = "M/d/yyyy";
    english.currencySymbol = "$";
    return english;
}

// A closed store still answers: reads hand back the caller's default, a section read gives an
// empty list and a write is dropped without an exception.
TEST_F(Store, WithoutSharedSettingsFileNothingOpensAndTheUserIsWarned)
{
    // The program file is present, so the absent shared file is the one cause of the failed open.
    writeProgramFile("wartungskonsole.ini", "[System]\n");
    EXPECT_FALSE(OpenSettings());
    EXPECT_EQ(messages.warnings,
              std::vector<std::string> {"Die Setting.Ini konnte nicht gefunden werden."});
    EXPECT_FALSE(IsSharedSettingsFileOpen());
    EXPECT_EQ(ReadSharedString("interbase", "AdminUser", "sysdba"), "sysdba");
    EXPECT_TRUE(ReadSharedBool("interbase", "isVersion7", true));
    // The list starts with an entry so that clearing it can be told from leaving it untouched.
    std::vector<std::string> list {"x"};
    ReadProgramSection("Datenbanken", list);
    EXPECT_TRUE(list.empty());
    WriteProgramString("Datenbanken", "0", "a.fdb");
    EXPECT_EQ(programFile("wartungskonsole.ini"), "[System]\n");
}

// The open loads Setting.Ini and adds the default for Global before it looks for the program file.
// Giving up there still writes the shared file back, which is why the comment and the blanks
// around "=" are gone although the open returned false. No [CodeSite] section appears, as the
// logging set-up is not reached.
TEST_F(Store, WithoutProgramFileTheSharedFileIsWrittenBackFirst)
{
    writeWorkingFile("Setting.Ini", "; comment\n[interbase]\nPath = /usr/bin/\n");
    EXPECT_FALSE(OpenSettings());
    EXPECT_EQ(messages.warnings,
              std::vector<std::string> {"Die wartungskonsole.ini konnte nicht gefunden werden."});
    EXPECT_EQ(workingFile("Setting.Ini"),
              "[interbase]\nPath=/usr/bin/\n\n[INI-DATEI]\nGlobal=" + programFolder + "\n\n");
    EXPECT_FALSE(IsSharedSettingsFileOpen());
}

TEST_F(Store, WhileTheProgramEndsMissingFilesAreSilent)
{
    SetProgramEnding(true);
    EXPECT_FALSE(OpenSettings());
    // With the shared file now in place the second open fails one step later, at the program file,
    // so both warnings are shown to be suppressed.
    writeWorkingFile("Setting.Ini", "[INI-DATEI]\nGlobal=.\n");
    EXPECT_FALSE(OpenSettings());
    EXPECT_TRUE(messages.warnings.empty());
}

TEST_F(Store, TheWorkingFolderComesBeforeTheProgramFolder)
{
    writeProgramFile("Setting.Ini", "[A]\nwhere=program\n");
    EXPECT_EQ(FindSharedSettingsFile(), programFolder + "Setting.Ini");
    writeWorkingFile("Setting.Ini", "[A]\nwhere=working\n");
    EXPECT_EQ(FindSharedSettingsFile(), workingFolder + "Setting.Ini");
}

// A tool told its settings folder (wartung --einstellungen) never takes the files a start of the
// program left beside the executable for that folder's; a new start looks in both again.
TEST_F(Store, AGivenSettingsFolderIsTheOnlyPlaceLookedIn)
{
    // Both files beside the executable would make a complete open possible, so the failure below
    // can come only from the program folder being left out of the search.
    writeProgramFile("Setting.Ini", "[INI-DATEI]\nGlobal=.\n");
    writeProgramFile("wartungskonsole.ini", "");
    LookForSettingsInWorkingFolderOnly();
    EXPECT_EQ(FindSharedSettingsFile(), "");
    EXPECT_FALSE(OpenSettings());
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_EQ(messages.warnings[0], "Die Setting.Ini konnte nicht gefunden werden.");
    writeWorkingFile("Setting.Ini", "[A]\nwhere=working\n");
    EXPECT_EQ(FindSharedSettingsFile(), workingFolder + "Setting.Ini");

    // Without the working folder's file, finding the program folder's one proves that
    // InitSettingsStore has lifted the restriction.
    std::filesystem::remove(workingFolder + "Setting.Ini");
    InitSettingsStore();
    EXPECT_EQ(FindSharedSettingsFile(), programFolder + "Setting.Ini");
}

// The folder order outranks the spelling: a differently spelled name in the working folder wins
// over the exact name in the program folder. Within one folder the exact name wins.
TEST_F(Store, ANameDifferingInLetterCaseIsFoundWhereTheExactOneIsMissing)
{
    writeProgramFile("Setting.Ini", "[A]\n");
    // Two inexact names compete here. The expected one, SETTING.INI, is also the first in byte
    // order, because capitals sort before small letters.
    writeWorkingFile("SETTING.INI", "[A]\n");
    writeWorkingFile("setting.ini", "[A]\n");
    EXPECT_EQ(FindSharedSettingsFile(), workingFolder + "SETTING.INI");
    writeWorkingFile("Setting.Ini", "[A]\n");
    EXPECT_EQ(FindSharedSettingsFile(), workingFolder + "Setting.Ini");
    std::filesystem::remove_all(workingFolder);
    // A folder bearing the file's name does not count as a find, so the search goes on to the
    // program folder.
    std::filesystem::create_directories(workingFolder + "setting.ini");
    EXPECT_EQ(FindSharedSettingsFile(), programFolder + "Setting.Ini");
}

// A missing Global key, or a missing section, is filled in with the program folder and saved. A
// value that is present is followed and written back unchanged, whether it is "." or a path
// without a final slash.
TEST_F(Store, GlobalNamesTheFolderOfTheProgramFile)
{
    const std::string elsewhere = root.Folder() + "conf";
    std::filesystem::create_directories(elsewhere);
    struct Case
    {
        const char *shared; // content of Setting.Ini
        std::string iniFolder; // where wartungskonsole.ini is put
        std::string globalAfter; // value of Global afterwards
    };
    const Case cases[] = {
        {"[INI-DATEI]\n", programFolder, programFolder},
        {"[Other]\n", programFolder, programFolder},
        {"[INI-DATEI]\nGlobal=.\n", workingFolder, "."},
        {"[INI-DATEI]\nGlobal=", elsewhere + "/", elsewhere},
    };
    for (const auto &testCase : cases) {
        // A program file left over from the case before could satisfy the open from the wrong
        // folder, so all three places are emptied first.
        std::filesystem::remove(workingFolder + "wartungskonsole.ini");
        std::filesystem::remove(programFolder + "wartungskonsole.ini");
        std::filesystem::remove(elsewhere + "/wartungskonsole.ini");
        std::string shared = testCase.shared;
        // The path of the temporary folder is known only at run time, so the case whose text stops
        // at "Global=" gets its value here. The other texts end in a line break and stay as they
        // are.
        if (shared.back() == '=')
            shared += elsewhere + "\n";
        writeWorkingFile("Setting.Ini", shared);
        // Write takes a path relative to the temporary folder, so that prefix is cut off: with a
        // root of "/tmp/x/", "/tmp/x/prog/" becomes "prog/".
        root.Write(testCase.iniFolder.substr(root.Folder().size()) + "wartungskonsole.ini",
                   "[S]\nk=v\n");

        EXPECT_TRUE(OpenSettings()) << shared;
        std::vector<std::string> list;
        ReadProgramSection("S", list);
        EXPECT_EQ(list, std::vector<std::string> {"k=v"}) << shared;
        CloseSettings();
        // The line break in the searched text ends the value, so a longer path that merely begins
        // with the expected one does not match.
        EXPECT_NE(workingFile("Setting.Ini").find("Global=" + testCase.globalAfter + "\n"),
                  std::string::npos)
            << shared;
    }
    EXPECT_TRUE(messages.warnings.empty());
}

// An empty value is not treated like a missing key: the program folder is not put in as the
// default, and the file lying there is not found.
TEST_F(Store, AnEmptyGlobalMeansTheRootFolder)
{
    writeWorkingFile("Setting.Ini", "[INI-DATEI]\nGlobal=\n");
    writeProgramFile("wartungskonsole.ini", "[S]\n");
    EXPECT_FALSE(OpenSettings());
    EXPECT_EQ(messages.warnings,
              std::vector<std::string> {"Die wartungskonsole.ini konnte nicht gefunden werden."});
}

TEST_F(Store, EachOpenWritesBackAndReadsAnew)
{
    installBoth();
    ASSERT_TRUE(OpenSettings());
    // Reading a missing key also stores the default in memory. That is how AdminUser=sysdba gets
    // into the file below without any write call.
    EXPECT_EQ(ReadSharedString("interbase", "AdminUser", "sysdba"), "sysdba");
    // Opening an open store first saves what is in memory and then loads the file again, so no
    // close is needed in between.
    ASSERT_TRUE(OpenSettings());
    EXPECT_NE(workingFile("Setting.Ini").find("[interbase]\nAdminUser=sysdba\n"),
              std::string::npos);
    CloseSettings();

    // A change made while the store is closed is read; one made while it is open is overwritten.
    writeWorkingFile("Setting.Ini", "[INI-DATEI]\nGlobal=.\n\n[interbase]\nAdminUser=admin\n");
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadSharedString("interbase", "AdminUser", "sysdba"), "admin");
    writeWorkingFile("Setting.Ini", "[interbase]\nAdminUser=lost\n");
    CloseSettings();
    // The logging set-up read its key at the first open of the run only.
    EXPECT_EQ(workingFile("Setting.Ini"),
              "[INI-DATEI]\nGlobal=.\n\n[interbase]\nAdminUser=admin\n\n");
}

// The shared file is written anew from its sections and keys. Comments are lost, "Global = ."
// becomes "Global=.", and each section ends with one blank line. The [CodeSite] section comes from
// the logging set-up, which reads its switch during the open and so creates it.
TEST_F(Store, CommentsAndBlanksAroundTheSeparatorAreGoneAfterTheFirstClose)
{
    installBoth("; Settings of the console\n"
                "[INI-DATEI]\n"
                "Global = .\n"
                "\n"
                "; the server\n"
                "[interbase]\n"
                "AdminUser  =  sysdba\n");
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"),
              "[INI-DATEI]\nGlobal=.\n\n[interbase]\nAdminUser=sysdba\n\n"
              "[CodeSite]\nEinstellungenSetzen=False\n\n");
}

// The order of the read calls decides the order of the new lines, and empty defaults are written
// too. Reordering reads in a caller therefore changes the file a user gets.
TEST_F(Store, MissingKeysOfAnEmptySectionAreWrittenInTheOrderRead)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[interbase]\n");
    ASSERT_TRUE(OpenSettings());
    ReadSharedString("interbase", "OutputText", "");
    ReadSharedString("interbase", "TempPath", "");
    ReadSharedString("interbase", "BackupPath", programFolder);
    ReadSharedString("interbase", "Path", "");
    ReadSharedBool("interbase", "isVersion7", true);
    ReadSharedString("interbase", "Logfile", "");
    ReadSharedString("interbase", "AdminUser", "sysdba");
    ReadSharedString("interbase", "AdminPassword", "");
    CloseSettings();
    EXPECT_NE(
        workingFile("Setting.Ini")
            .find("[interbase]\nOutputText=\nTempPath=\nBackupPath=" + programFolder
                  + "\nPath=\nisVersion7=True\nLogfile=\nAdminUser=sysdba\nAdminPassword=\n\n"),
        std::string::npos);
}

// The first read reports "ja", returns its default of true and leaves that value in the file. The
// second read is given false as its default and still returns true, which shows that the
// unreadable text was replaced and explains why there is one error only.
TEST_F(Store, AnUnreadableBooleanIsReportedOnceInAnErrorBox)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[interbase]\nisVersion7=ja\n");
    ASSERT_TRUE(OpenSettings());
    EXPECT_TRUE(ReadSharedBool("interbase", "isVersion7", true));
    CloseSettings();
    ASSERT_TRUE(OpenSettings());
    EXPECT_TRUE(ReadSharedBool("interbase", "isVersion7", false));
    CloseSettings();
    ASSERT_EQ(messages.errors.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // message begins and leaves its remainder open.
    EXPECT_EQ(messages.errors[0].rfind("Beim Lesen des Ini-Eintrag [interbase]isVersion7 trat", 0),
              0u);
}

// Unlike the shared file, the program file keeps its comments, its blank lines and the blanks
// around "=" in lines that are not touched. Only the rewritten entry takes the compact form.
TEST_F(Store, TheProgramFileIsEditedInPlace)
{
    const std::string program = "; remembered databases\n"
                                "[System]\n"
                                "DatumsformatDeutschErzwingen = False\n"
                                "\n"
                                "[Datenbanken]\n"
                                "0 = old.fdb\n";
    installBoth("[INI-DATEI]\nGlobal=.\n", program);
    ASSERT_TRUE(OpenSettings());
    std::vector<std::string> list;
    ReadProgramSection("Datenbanken", list);
    EXPECT_EQ(list, std::vector<std::string> {"0=old.fdb"});
    // Erasing first removes entries that the new list no longer has. The write then has to create
    // the section again.
    EraseProgramSection("Datenbanken");
    WriteProgramString("Datenbanken", "0", "a.fdb");
    // Written at once, before the store closes.
    EXPECT_EQ(workingFile("wartungskonsole.ini"), "; remembered databases\n"
                                                  "[System]\n"
                                                  "DatumsformatDeutschErzwingen = False\n"
                                                  "\n"
                                                  "[Datenbanken]\n"
                                                  "0=a.fdb\n");
    // Closing adds nothing to the program file, so its bytes stay as the write left them.
    CloseSettings();
    EXPECT_EQ(workingFile("wartungskonsole.ini"), "; remembered databases\n"
                                                  "[System]\n"
                                                  "DatumsformatDeutschErzwingen = False\n"
                                                  "\n"
                                                  "[Datenbanken]\n"
                                                  "0=a.fdb\n");
}

TEST_F(Store, AFailedWriteBackReachesTheCallerAndLeavesTheOldFile)
{
    const std::string shared = "[INI-DATEI]\nGlobal=.\n\n[CodeSite]\nEinstellungenSetzen=False\n\n";
    installBoth(shared);
    ASSERT_TRUE(OpenSettings());
    // The value alone takes 5000 bytes, far above the limit of 1000 set below, so the write-back
    // cannot fit.
    WriteSharedString("interbase", "TempPath", std::string(5000, 't'));
    {
        // The limit lasts for this block only, so that the later close does not run under it.
        FileSizeLimit limit(1000);
        EXPECT_THROW(CloseSettings(), IniFileError);
    }
    EXPECT_EQ(workingFile("Setting.Ini"), shared);
    EXPECT_FALSE(IsSharedSettingsFileOpen());
    // After a failed write-back the store counts as closed and its changes are given up. A second
    // close has nothing to save and must not throw again, which the fixture's TearDown also relies
    // on when it closes once more.
    EXPECT_NO_THROW(CloseSettings());
}

// Editors that write a UTF-8 byte-order mark put it before the first section of either file.
TEST_F(Store, AByteOrderMarkKeepsTheFirstSectionAndIsWrittenBack)
{
    const std::string mark = "\xEF\xBB\xBF";
    installBoth(mark
                    + "[interbase]\nPath=/opt/firebird/bin/\nAdminPassword=geheim\n\n"
                      "[INI-DATEI]\nGlobal=.\n\n",
                mark + "[System]\nDatumsformatDeutschErzwingen=False\n");
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadSharedString("interbase", "Path", ""), "/opt/firebird/bin/");
    EXPECT_EQ(ReadSharedString("interbase", "AdminPassword", ""), "geheim");
    // Were the mark taken as part of the first line, [System] would not be recognised and the
    // default of true would come back.
    EXPECT_FALSE(ReadProgramBool("System", "DatumsformatDeutschErzwingen", true));
    WriteProgramString("System", "DatumsformatDeutschErzwingen", "True");
    CloseSettings();
    // A second round of open and close shows that the mark is neither lost nor doubled when a file
    // already saved by the store is loaded again.
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"),
              mark
                  + "[interbase]\nPath=/opt/firebird/bin/\nAdminPassword=geheim\n\n"
                    "[INI-DATEI]\nGlobal=.\n\n[CodeSite]\nEinstellungenSetzen=False\n\n");
    EXPECT_EQ(workingFile("wartungskonsole.ini"),
              mark + "[System]\nDatumsformatDeutschErzwingen=True\n");
}

// The shared file can hold a password. Bits narrower than the usual 0644 would show up as widened
// if the write-back gave the file default permissions.
TEST_F(Store, WriteBackKeepsThePermissionBits)
{
    installBoth();
    chmod((workingFolder + "Setting.Ini").c_str(), 0600);
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_EQ(PermissionBits(workingFolder + "Setting.Ini"), 0600u);
}

// Owner, group and mode are compared as one value, so a single expectation covers everything a
// write-back has to preserve.
struct Attributes
{
    uid_t owner;
    gid_t group;
    unsigned mode;
    bool operator==(const Attributes &) const = default;
};

// A path that cannot be examined yields zeros throughout. The expectations in these tests have a
// mode other than 0, so a vanished file fails the comparison.
Attributes attributesOf(const std::string &path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0)
        return {};
    // The mask removes the file type and keeps the permission and special bits: a regular file's
    // 0100660 becomes 0660.
    return {info.st_uid, info.st_gid, info.st_mode & 07777u};
}

// A team shares its settings through a group: the files belong to one member and the group may
// write them (660). Another member's run writes them back, whether the team may write the folder
// (a new file would belong to that member) or not (no new file can be made there).
TEST_F(Store, AGroupMembersWriteBackKeepsOwnerGroupAndMode)
{
    const uid_t owner = UserIdOf("firebird");
    const gid_t team = UnusedGroupId();
    for (const unsigned folderMode : {0770u, 0755u}) {
        SCOPED_TRACE(folderMode);
        installBoth();
        // The folder belongs to root with the team as its group, so the member's rights in it come
        // from the group bits alone: 0770 lets a new file be made, 0755 does not.
        ASSERT_EQ(chown(workingFolder.c_str(), 0, team), 0);
        ASSERT_EQ(chmod(workingFolder.c_str(), folderMode), 0);
        for (const char *name : {"Setting.Ini", "wartungskonsole.ini"}) {
            ASSERT_EQ(chown((workingFolder + name).c_str(), owner, team), 0);
            ASSERT_EQ(chmod((workingFolder + name).c_str(), 0660), 0);
        }
        // The body runs as a user who owns neither file and reaches them through the extra group.
        // It reports by number, 2 for a failed open and 0 for a finished close.
        const int result = RunAsUser(kNobodyUser, kNobodyGroup, {team}, [] {
            if (!OpenSettings())
                return 2;
            WriteSharedString("interbase", "TempPath", "/srv/tmp/");
            WriteProgramString("Datenbanken", "0", "a.fdb");
            CloseSettings();
            return 0;
        });
        EXPECT_EQ(result, 0);
        for (const char *name : {"Setting.Ini", "wartungskonsole.ini"})
            EXPECT_EQ(attributesOf(workingFolder + name), (Attributes {owner, team, 0660u}))
                << name;
        EXPECT_NE(workingFile("Setting.Ini").find("TempPath=/srv/tmp/"), std::string::npos);
        EXPECT_NE(workingFile("wartungskonsole.ini").find("[Datenbanken]\n0=a.fdb\n"),
                  std::string::npos);
        // The exact list of names shows that no temporary file stays behind, whichever way the
        // files were saved.
        EXPECT_EQ(FileNamesIn(workingFolder),
                  (std::vector<std::string> {"Setting.Ini", "wartungskonsole.ini"}));
    }
}

// Written in place, a file that cannot grow keeps its old content whole.
TEST_F(Store, AFileInAFolderTheUserCannotWriteIsSavedInPlaceOrLeftWhole)
{
    // This text already has the form the store writes, with the logging switch included. The
    // successful save below can therefore be expected as exactly this text plus the new section.
    const std::string shared = "[INI-DATEI]\nGlobal=.\n\n[CodeSite]\nEinstellungenSetzen=False\n\n";
    installBoth(shared);
    // The folder belongs to the user running the tests, so with 0755 the other user can change the
    // existing files but cannot create one beside them.
    ASSERT_EQ(chmod(workingFolder.c_str(), 0755), 0);
    for (const char *name : {"Setting.Ini", "wartungskonsole.ini"}) {
        ASSERT_EQ(chown((workingFolder + name).c_str(), kNobodyUser, kNobodyGroup), 0);
        ASSERT_EQ(chmod((workingFolder + name).c_str(), 0644), 0);
    }

    // Opens, changes one value and closes as the other user. The result is 2 for a failed open, 3
    // for a write-back that threw and 0 for a saved file.
    const auto writeBack = [](const std::string &value, unsigned long sizeLimit) {
        return RunAsUser(kNobodyUser, kNobodyGroup, {}, [&] {
            if (!OpenSettings())
                return 2;
            WriteSharedString("interbase", "TempPath", value);
            // The limit starts after the open, so it bears on the write-back and not on anything
            // the open does.
            FileSizeLimit limit(sizeLimit);
            try {
                CloseSettings();
            } catch (const IniFileError &) {
                return 3;
            }
            return 0;
        });
    };
    // Saving in place must not cut the file short before it is certain that the new content fits.
    // With 5000 bytes against a limit of 1000 the old text has to remain complete.
    EXPECT_EQ(writeBack(std::string(5000, 't'), 1000), 3);
    EXPECT_EQ(workingFile("Setting.Ini"), shared);
    EXPECT_EQ(writeBack("/srv/tmp/", 100000), 0);
    EXPECT_EQ(workingFile("Setting.Ini"), shared + "[interbase]\nTempPath=/srv/tmp/\n\n");
    EXPECT_EQ(attributesOf(workingFolder + "Setting.Ini"),
              (Attributes {kNobodyUser, kNobodyGroup, 0644u}));
}

// A settings file that users other than the one running the program may change is not used: the
// store says which file it refused and why, and looks on as if the file were missing (here: in the
// program folder, whose file names another tools folder).
TEST_F(Store, SettingsFilesThatOthersMayChangeAreRefused)
{
    const uid_t firebird = UserIdOf("firebird");
    // The expected reason gives this group by its number, whereas owners are given by name.
    const gid_t team = UnusedGroupId();
    struct Case
    {
        const char *what;
        uid_t runAs;
        std::vector<gid_t> groups;
        uid_t owner;
        gid_t group;
        unsigned mode;
        std::string reason; // empty: the working folder's file is used
    };
    // One reason is reported even where several apply. Mode 0666 opens the file to its group as
    // well, yet the text speaks of every user. The 0664 file of another owner, read from outside
    // the team, is refused for its owner and not for its group. Membership makes the 0660 file
    // acceptable, but it does not excuse 0666.
    const Case cases[] = {
        {"root's own file", 0, {}, 0, 0, 0644, ""},
        {"another user's file, run as root",
         0,
         {},
         kNobodyUser,
         kNobodyGroup,
         0644,
         "sie gehört einem anderen Benutzer (nobody)"},
        {"a file its group may write, run as root",
         0,
         {},
         0,
         team,
         0664,
         "ihre Gruppe (" + std::to_string(team) + ") darf sie ändern"},
        {"a file every user may write, run as root",
         0,
         {},
         0,
         0,
         0666,
         "jeder Benutzer darf sie ändern"},
        {"a team's shared file, run by a member", kNobodyUser, {team}, firebird, team, 0660, ""},
        {"root's file, run by a user", kNobodyUser, {}, 0, 0, 0644, ""},
        {"a team's file, run by someone outside the team",
         kNobodyUser,
         {},
         firebird,
         team,
         0664,
         "sie gehört einem anderen Benutzer (firebird)"},
        {"a file every user may write, run by a member",
         kNobodyUser,
         {team},
         firebird,
         team,
         0666,
         "jeder Benutzer darf sie ändern"},
    };
    const std::string working = workingFolder + "Setting.Ini";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The two shared files differ in Path alone, so the value read tells which of them was
        // used.
        writeWorkingFile("Setting.Ini", "[INI-DATEI]\nGlobal=.\n[interbase]\nPath=/work/\n");
        writeProgramFile("Setting.Ini", "[INI-DATEI]\nGlobal=.\n[interbase]\nPath=/prog/\n");
        // The program file exists in the working folder only. The refused cases open the program
        // folder's Setting.Ini and still find it through "Global=.", so "." stands for the working
        // folder and not for the folder of the shared file.
        writeWorkingFile("wartungskonsole.ini", "[System]\nDatumsformatDeutschErzwingen=False\n");
        ASSERT_EQ(chown(working.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(working.c_str(), c.mode), 0);
        const std::vector<std::string> warnings
            = c.reason.empty()
                  ? std::vector<std::string> {}
                  : std::vector<std::string> {"Die Einstellungsdatei " + working
                                              + " wird nicht verwendet: " + c.reason + "."};
        const std::string expectedPath = c.reason.empty() ? "/work/" : "/prog/";
        // The result is 2 if nothing opened, 1 if the path or the warnings differ and 0 if both
        // are as expected.
        const int result = RunAsUser(c.runAs, c.runAs == 0 ? 0 : kNobodyGroup, c.groups, [&] {
            if (!OpenSettings())
                return 2;
            const std::string path = ReadSharedString("interbase", "Path", "");
            // The warnings have to be compared inside the body, because what is recorded there
            // does not come back to the test: the list checked at the end holds only the two
            // messages of the last open.
            if (path != expectedPath || messages.warnings != warnings) {
                std::fprintf(stderr, "Path=%s, %zu warnings: %s\n", path.c_str(),
                             messages.warnings.size(),
                             messages.warnings.empty() ? "" : messages.warnings.front().c_str());
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(result, 0);
    }

    // A program INI file that others may change counts as missing too.
    std::filesystem::remove(programFolder + "Setting.Ini");
    // The last case left the shared file open to everyone. It is made acceptable again so that the
    // program file is the one being refused.
    ASSERT_EQ(chown(working.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(working.c_str(), 0644), 0);
    ASSERT_EQ(chmod((workingFolder + "wartungskonsole.ini").c_str(), 0666), 0);
    EXPECT_FALSE(OpenSettings());
    // The refusal comes first, then the ordinary warning about a missing file, since the search
    // goes on as if the file were not there.
    EXPECT_EQ(messages.warnings,
              (std::vector<std::string> {"Die Einstellungsdatei " + workingFolder
                                             + "wartungskonsole.ini wird nicht verwendet: jeder "
                                               "Benutzer darf sie ändern.",
                                         "Die wartungskonsole.ini konnte nicht gefunden werden."}));
}

TEST_F(Store, TheGermanFormatsAreForcedOncePerRunAtTheFirstOpen)
{
    // Starting from English formats makes both outcomes visible: unchanged while the switch is
    // off, replaced once it is on.
    platform::SetFormatSettings(englishFormats());
    installBoth("[INI-DATEI]\nGlobal=.\n", "[System]\nDatumsformatDeutschErzwingen=False\n");
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(platform::CurrentFormatSettings().shortDateFormat, "M/d/yyyy");

    // Switched on while the program runs: no effect until the next start.
    writeWorkingFile("wartungskonsole.ini", "[System]\nDatumsformatDeutschErzwingen=True\n");
    // This open also shows that the program file is not written back from memory. The True put on
    // disk while the store was open survives and is read after the restart below.
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(platform::CurrentFormatSettings().shortDateFormat, "M/d/yyyy");
    CloseSettings();

    // Starting the store up again stands for a new program start, so the next open counts as the
    // first and applies the switch.
    InitSettingsStore();
    ASSERT_TRUE(OpenSettings());
    const auto &formats = platform::CurrentFormatSettings();
    EXPECT_EQ(formats.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(formats.dateSeparator, '.');
    EXPECT_EQ(formats.decimalSeparator, ',');
    EXPECT_EQ(formats.thousandSeparator, '.');
    EXPECT_EQ(formats.longTimeFormat, "hh:nn:ss");
    EXPECT_EQ(formats.currencySymbol, "€");
    // The formats belong to the whole process, so the German ones must not stay in force for the
    // tests that follow.
    platform::SetFormatSettings(englishFormats());
}

// The first open reads the switch and thereby creates it with False, at the end of the existing
// section and without disturbing the rest.
TEST_F(Store, TheFormatSwitchIsCreatedWhenMissing)
{
    installBoth("[INI-DATEI]\nGlobal=.\n", "[System]\n");
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_EQ(workingFile("wartungskonsole.ini"), "[System]\nDatumsformatDeutschErzwingen=False\n");
}

// The log facility is one object for the whole process. It is reset before and after each test so
// that outputs switched on by one do not stay on in the next.
class Logging : public SettingsStoreFixture
{
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        LogFacility::Instance().Reset();
    }
    void TearDown() override
    {
        LogFacility::Instance().Reset();
        SettingsStoreFixture::TearDown();
    }
};

// Reading a missing key would add it to the file. That the section still holds a single line
// therefore proves that the other switches were not read.
TEST_F(Logging, SwitchedOffNothingElseIsReadAndNothingLogged)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[CodeSite]\nEinstellungenSetzen=False\n");
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"),
              "[INI-DATEI]\nGlobal=.\n\n[CodeSite]\nEinstellungenSetzen=False\n\n");
    EXPECT_FALSE(LogFacility::Instance().Enabled());
    EXPECT_FALSE(std::filesystem::exists(programFolder + "wartungskonsole.csl"));
}

// Only the first two switches are given, so the remaining three show their defaults: False, True
// and False, in the order read. The second open belongs to the same run and must not log again.
TEST_F(Logging, SwitchedOnTheKeysAreCreatedAndOneMessageGoesToTheLogFile)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[CodeSite]\nEinstellungenSetzen=True\nAktiv=True\n"
                "[interbase]\nAdminPassword=geheim-42\n");
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadSharedString("interbase", "AdminPassword", ""), "geheim-42");
    CloseSettings();
    ASSERT_TRUE(OpenSettings());
    CloseSettings();

    // The blank line closing the searched text shows that the section holds these five keys and no
    // more.
    EXPECT_NE(workingFile("Setting.Ini")
                  .find("[CodeSite]\nEinstellungenSetzen=True\nAktiv=True\nLiveViewer=False\n"
                        "LogFile=True\nVerbindeÜberTPC=False\n\n"),
              std::string::npos);
    const auto &facility = LogFacility::Instance();
    EXPECT_TRUE(facility.Enabled());
    EXPECT_FALSE(facility.ViewerActive());
    EXPECT_TRUE(facility.LogFileActive());
    EXPECT_EQ(facility.LogFilePath(), programFolder + "wartungskonsole.csl");

    const std::string log = programFile("wartungskonsole.csl");
    const std::string message
        = "CodeSite Einstellungen überschrieben = " + facility.DescribeOutputs();
    EXPECT_NE(log.find(message), std::string::npos) << log;
    // The first and the last match are at the same place only if the message occurs exactly once.
    EXPECT_EQ(log.find(message), log.rfind(message)) << "logged more than once: " << log;
    // The password was read while logging was on, so its absence here shows that values read are
    // not logged.
    EXPECT_EQ(log.find("geheim-42"), std::string::npos);
}

// Both outputs are asked for, yet with Aktiv=False neither the error stream nor the log file
// receives anything.
TEST_F(Logging, TheMasterSwitchKeepsEveryOutputQuiet)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[CodeSite]\nEinstellungenSetzen=True\nAktiv=False\n"
                "LiveViewer=True\nLogFile=True\n");
    // The message is sent during the open, so the capture has to begin before it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(programFolder + "wartungskonsole.csl"));
}

// With the file output off, the viewer text on the error stream is the only trace, and no log file
// is created.
TEST_F(Logging, TheLiveViewerShowsTheMessage)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[CodeSite]\nEinstellungenSetzen=True\nAktiv=True\n"
                "LiveViewer=True\nLogFile=False\n");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        shown.find(
            "CodeSite Einstellungen überschrieben = Aktiv: Ja; LiveViewer: Ja; LogFile: Nein"),
        std::string::npos)
        << shown;
    EXPECT_FALSE(std::filesystem::exists(programFolder + "wartungskonsole.csl"));
}

// The Windows program writes the switch's umlaut in code page 1252: it is read in that spelling and
// stays the one key of that name, written back as the file has it.
TEST_F(Logging, TheSwitchIsFoundInItsWindowsSpellingAndKeepsIt)
{
    // The literal is split because a hexadecimal escape takes in every hex digit that follows: in
    // one piece, the "be" of the name would be read as part of the escape. The byte DC is the
    // capital U umlaut in code page 1252.
    const std::string windowsKey = "Verbinde\xDC"
                                   "berTPC";
    installBoth("[INI-DATEI]\r\nGlobal=.\r\n\r\n[CodeSite]\r\nEinstellungenSetzen=True\r\n"
                "Aktiv=True\r\nLiveViewer=False\r\nLogFile=False\r\n"
                + windowsKey + "=True\r\n\r\n");
    const std::string before = workingFile("Setting.Ini");
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    // The switch can count as read only if its True shows in the described outputs, since its
    // default is False.
    EXPECT_NE(LogFacility::Instance().DescribeOutputs().find("Verbindung: TCP 127.0.0.1"),
              std::string::npos);
    // Equal bytes show that no second key in UTF-8 spelling was added and that the CR LF line ends
    // were kept.
    EXPECT_EQ(workingFile("Setting.Ini"), before);
}

// Finishing the store writes into the user's configuration folder. Pointing XDG_CONFIG_HOME into
// the temporary folder keeps the real one untouched.
class Finish : public SettingsStoreFixture
{
protected:
    std::string configuration = root.Folder() + "config/";
    // This is read while the object is built, before SetUp replaces the variable. An unset
    // variable and an empty one are both kept as an empty string, so TearDown unsets it in either
    // case.
    std::string previous = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";

    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
    }
    void TearDown() override
    {
        if (previous.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
        SettingsStoreFixture::TearDown();
    }
};

TEST_F(Finish, ClosesTheStoreAndRegistersTheProgramOncePerRun)
{
    installBoth();
    ASSERT_TRUE(OpenSettings());
    WriteSharedString("interbase", "Path", "/usr/bin/");
    // Finishing includes the write-back, so the caller need not close the store first.
    FinishSettingsStore();
    EXPECT_FALSE(IsSharedSettingsFileOpen());
    EXPECT_NE(workingFile("Setting.Ini").find("Path=/usr/bin/"), std::string::npos);
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"), "wartungskonsole=" + programFolder + "\n");

    // A changed entry serves as a marker: if the second call registered the program again, the
    // path would return to the program folder.
    root.Write("config/MorvaneUpdates.ini", "wartungskonsole=/moved/\n");
    FinishSettingsStore();
    EXPECT_EQ(root.Read("config/MorvaneUpdates.ini"), "wartungskonsole=/moved/\n");
    EXPECT_TRUE(messages.errors.empty());
}

} // namespace

namespace {

// A file with bare CR line ends (as old Mac editors and some tools leave it) keeps every setting,
// the password included.
TEST_F(Store, BareCarriageReturnsEndLinesAndNothingIsLost)
{
    // The file has no LF at all. Read as a single line it would lose its keys, and the section
    // added at the close has to use the same line end as the others.
    installBoth("[INI-DATEI]\rGlobal=.\r\r[interbase]\rPath=/usr/bin/\rAdminPassword=geheim\r\r");
    ASSERT_TRUE(OpenSettings());
    // The default "-" differs from any value in the file, so a key that was not found cannot pass
    // for an empty one.
    EXPECT_EQ(ReadSharedString("interbase", "AdminPassword", "-"), "geheim");
    EXPECT_EQ(ReadSharedString("interbase", "Path", "-"), "/usr/bin/");
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"),
              "[INI-DATEI]\rGlobal=.\r\r[interbase]\rPath=/usr/bin/\rAdminPassword=geheim\r\r"
              "[CodeSite]\rEinstellungenSetzen=False\r\r");
}

// A settings file of which nothing can be read is refused with its reason and left as it was.
TEST_F(Store, ASettingsFileWithoutAnySectionIsRefusedAndLeftAlone)
{
    const std::string bytes = "Global=. AdminPassword=geheim";
    installBoth(bytes);
    try {
        OpenSettings();
        // This line is reached only if the open returns normally, whatever its result.
        ADD_FAILURE() << "opened a file without any section";
    } catch (const IniFileError &error) {
        EXPECT_NE(std::string(error.what()).find("keinen Abschnitt"), std::string::npos);
    }
    // A close after the failed open must not write, or the unreadable text would be replaced by an
    // empty set of settings.
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"), bytes);
}

// Opens copies of the shipped files, so that the write-back at the close does not change the
// originals.
TEST_F(Store, TheShippedDefaultFilesOpenAsTheyAre)
{
    // WK_SOURCE_DIR has to be set in the environment, because a std::string cannot be built from
    // the null pointer that getenv returns for an unset variable.
    const std::string resources = std::string(std::getenv("WK_SOURCE_DIR")) + "/resources/";
    std::filesystem::copy_file(resources + "Setting.Ini", programFolder + "Setting.Ini");
    std::filesystem::copy_file(resources + "wartungskonsole.ini",
                               programFolder + "wartungskonsole.ini");
    ASSERT_TRUE(OpenSettings());
    std::vector<std::string> buttons;
    ReadSharedSection("Buttons", buttons);
    EXPECT_EQ(buttons.front(), "1=acDoValidate");
    // An empty result means that the key is present with no value, as a missing key would give
    // "-".
    EXPECT_EQ(ReadSharedString("interbase", "Path", "-"), "");
    EXPECT_EQ(ReadSharedString("interbase", "AdminUser", "-"), "sysdba");
    EXPECT_EQ(ReadSharedString("interbase", "AdminPassword", "-"), "");
    EXPECT_EQ(ReadSharedString("INI-DATEI", "Global", "-"), programFolder);
    CloseSettings();
    EXPECT_TRUE(messages.warnings.empty());
    EXPECT_TRUE(messages.errors.empty());
}

} // namespace
