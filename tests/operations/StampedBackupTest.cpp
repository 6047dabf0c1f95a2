#include "operations/StampedBackup.h"
#include "operations/BackupOrigin.h"
#include "operations/StampedBackupNames.h"
#include "platform/ComputerName.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The header record gbak puts at the start of a backup of the database (format, volume, database
// name, date), followed by some of the backup's body.
std::string BackupOf(const std::string &database)
{
    std::string bytes(1, '\0');
    bytes += std::string("\x02\x04\x0a\0\0\0\x08\x04\x01\0\0\0", 12);
    bytes += '\x07';
    bytes += static_cast<char>(database.size());
    bytes += database;
    bytes += "\x01\x18Wed Dec 16 19:10:25 2026";
    bytes += '\0';
    return bytes + "\x01\x0e\x04\x03\0\0\0";
}

TEST(StampedBackup, NamesCarryTheStampBeforeTheExtension)
{
    EXPECT_EQ(BackupStamp({2026, 3, 7, 4, 5, 9, 999}), "20260307-040509");
    const struct
    {
        std::string database;
        bool mirror;
        std::string base;
    } cases[] = {
        {"/data/kunden/kunde.fdb", false, "/sich/kunde"},
        {"/data/kunden/kunde.fdb", true, "/sich/data/kunden/kunde"},
        {"srv01:/data/kunde.fdb", false, "/sich/kunde"},
        {"srv01:C:\\Daten\\kunde.gdb", true, "/sich/Daten\\kunde"},
        {"/data/ohne_endung", false, "/sich/ohne_endung"},
        {"/data/zwei.punkte.fdb", false, "/sich/zwei.punkte"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StampedBackupBase(c.database, {"/sich/", c.mirror}), c.base) << c.database;
    EXPECT_EQ(StampedBackupFileName("/sich/kunde", "20261216-020000"),
              "/sich/kunde_20261216-020000.Bak");
    EXPECT_EQ(FailedBackupFileName("/sich/kunde_20261216-020000.Bak"),
              "/sich/kunde_20261216-020000_FEHLERHAFT.Bak");
}

// Only exactly the database's pattern counts: its name, an underscore, eight digits, a hyphen, six
// digits and ".Bak".
TEST(StampedBackup, OnlyExactlyTheDatabasesPatternIsAStampedBackup)
{
    const struct
    {
        std::string fileName;
        bool stamped;
    } cases[] = {
        {"kunde_20261216-020000.Bak", true},
        {"kunde_20261216-020000_FEHLERHAFT.Bak", false},
        {"kunde_20261216-020000.bak", false},
        {"kunde_20261216-020000.Bak.alt", false},
        {"kunde_2026121-0200001.Bak", false},
        {"kunde_2026121a-020000.Bak", false},
        {"kunde.Bak", false},
        {"kunde2_20261216-020000.Bak", false},
        {"alte_kunde_20261216-020000.Bak", false},
        {"Kunde_20261216-020000.Bak", false},
        {"kunde_20261216_020000.Bak", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsStampedBackupOf(c.fileName, "kunde"), c.stamped) << c.fileName;
}

// The new backup and the keep - 1 newest others of the same database stay; nothing outside the
// pattern is touched, not even a folder or a link that looks like a stamped backup, nor a stamped
// backup of another database of the same file name or one whose header does not say whose it is
// (these do not count among the kept ones either); and a new backup with an older stamp than the
// others (the clock was set back) is never deleted.
TEST(StampedBackup, RotationRemovesOnlyOlderBackupsOfThePatternAndTheDatabase)
{
    TempFolder folder;
    const std::string database = "/data/x/kunde.fdb";
    const char *stamped[] = {"kunde_20240101-010101.Bak", "kunde_20250101-010101.Bak",
                             "kunde_20260101-010101.Bak", "kunde_20261216-020000.Bak"};
    const char *untouched[]
        = {"kunde_20200101-000000_FEHLERHAFT.Bak", "kunde_2020.Bak", "lager_20200101-000000.Bak",
           "kunde_20200101-000000.Bak.alt",        "kunde.Bak",      "notiz.txt"};
    for (const char *name : stamped)
        folder.Write(name, BackupOf(database));
    for (const char *name : untouched)
        folder.Write(name, BackupOf(database));
    const std::vector<std::string> notProven
        = {"kunde_20100101-000000.Bak", "kunde_20110101-000000.Bak", "kunde_20120101-000000.Bak"};
    folder.Write(notProven[0], BackupOf("/data/y/kunde.fdb"));
    folder.Write(notProven[1], "x");
    folder.Write(notProven[2], BackupOf(database).substr(0, 20));
    std::filesystem::create_directory(folder.Path() / "kunde_20190101-000000.Bak");
    std::filesystem::create_symlink(folder.File("notiz.txt"),
                                    folder.Path() / "kunde_20180101-000000.Bak");

    std::vector<std::string> failures;
    const auto removed
        = RemoveOlderBackups(folder.Folder() + "kunde", folder.File("kunde_20250101-010101.Bak"), 2,
                             "localhost:/data/x/../x/kunde.fdb", failures);
    EXPECT_TRUE(failures.empty());
    std::vector<std::string> expectedRemoved
        = {folder.File("kunde_20240101-010101.Bak"), folder.File("kunde_20260101-010101.Bak")};
    std::vector<std::string> sortedRemoved = removed;
    std::sort(sortedRemoved.begin(), sortedRemoved.end());
    EXPECT_EQ(sortedRemoved, expectedRemoved);
    EXPECT_TRUE(std::filesystem::exists(folder.File("kunde_20250101-010101.Bak")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("kunde_20261216-020000.Bak")));
    for (const char *name : untouched)
        EXPECT_TRUE(std::filesystem::exists(folder.File(name))) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "kunde_20190101-000000.Bak"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "kunde_20180101-000000.Bak"));

    // Keeping one keeps only the new backup of this database.
    RemoveOlderBackups(folder.Folder() + "kunde", folder.File("kunde_20250101-010101.Bak"), 1,
                       database, failures);
    EXPECT_FALSE(std::filesystem::exists(folder.File("kunde_20261216-020000.Bak")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("kunde_20250101-010101.Bak")));
    for (const std::string &name : notProven)
        EXPECT_TRUE(std::filesystem::exists(folder.File(name))) << name;
}

// What a backup's header says about its database, read from well-formed and broken headers.
TEST(StampedBackup, TheHeaderNamesTheDatabaseOnlyWhenItIsWellFormed)
{
    TempFolder folder;
    const std::string good = BackupOf("srv01:C:\\Daten\\kunde.gdb");
    const struct
    {
        std::string bytes;
        std::optional<std::string> name;
    } cases[] = {
        {good, "srv01:C:\\Daten\\kunde.gdb"},
        {"", std::nullopt},
        {"\x01" + good.substr(1), std::nullopt}, // another record first
        {good.substr(0, 30), std::nullopt}, // cut inside the name
        {good.substr(0, good.find("Wed")), std::nullopt}, // the record never ends
        {std::string("\0\x02\x04\x0a\0\0\0\0", 8), std::nullopt}, // no name at all
    };
    for (const auto &c : cases) {
        folder.Write("probe.Bak", c.bytes);
        EXPECT_EQ(ReadBackupDatabaseName(folder.File("probe.Bak")), c.name) << c.bytes.size();
    }
    EXPECT_EQ(ReadBackupDatabaseName(folder.File("fehlt.Bak")), std::nullopt);
}

TEST(StampedBackup, NamesOfOneDatabaseAreTheSameDatabase)
{
    TempFolder folder;
    folder.Write("kunde.fdb", "");
    std::filesystem::create_symlink(folder.File("kunde.fdb"), folder.Path() / "verweis.fdb");
    const struct
    {
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {"/data/x/kunde.fdb", "/data/x/kunde.fdb", true},
        {"/data/x/kunde.fdb", "localhost:/data/x/kunde.fdb", true},
        {"/data/x/kunde.fdb", "127.0.0.1/3050:/data/./x/kunde.fdb", true},
        {"/data/x/kunde.fdb", "/data/y/kunde.fdb", false},
        {"/data/x/kunde.fdb", "srv01:/data/x/kunde.fdb", false},
        {"SRV01:/data/x/kunde.fdb", "srv01:/data/x/kunde.fdb", true},
        {"srv01:/data/x/kunde.fdb", "srv02:/data/x/kunde.fdb", false},
        {folder.File("kunde.fdb"), folder.File("verweis.fdb"), true},
        {folder.File("kunde.fdb"), folder.File("andere.fdb"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameDatabase(c.first, c.second), c.same) << c.first << " / " << c.second;
}

TEST(StampedBackup, SizesAndDurationsReadTheGermanWay)
{
    EXPECT_EQ(SizeText(0), "0 Bytes");
    EXPECT_EQ(SizeText(1023), "1023 Bytes");
    EXPECT_EQ(SizeText(1536), "1,5 KiB");
    EXPECT_EQ(SizeText(std::uint64_t(5) << 30), "5,0 GiB");
    EXPECT_EQ(DurationText(0.04), "0,0 s");
    EXPECT_EQ(DurationText(4.25), "4,2 s");
    EXPECT_EQ(DurationText(192.4), "3 min 12 s");
}

TEST(StampedBackup, TellsTheServersOfThisMachineFromOthers)
{
    const std::string self = platform::LocalComputerName();
    const struct
    {
        std::string database;
        bool here;
    } cases[] = {
        {"/data/kunde.fdb", true},
        {"C:\\Daten\\kunde.gdb", true},
        {"localhost:/data/kunde.fdb", true},
        {"LOCALHOST/3051:/data/kunde.fdb", true},
        {"127.0.0.1:/data/kunde.fdb", true},
        {self + ":/data/kunde.fdb", true},
        {"srv01:/data/kunde.fdb", false},
        {"srv01:C:\\Daten\\kunde.gdb", false},
        {"[::1]:/data/kunde.fdb", true},
        {"[::1]/3051:/data/kunde.fdb", true},
        {"inet://localhost//data/k.fdb", true},
        {"inet://srv01:3051//data/k.fdb", false},
        {"xnet://kunden", true},
        {"[fe80::1]:/data/kunde.fdb", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerIsThisMachine(c.database), c.here) << c.database;
}

// In one run a later database whose backups would bear an earlier one's names is refused with a
// line saying so; with mirrored folders databases of one file name in different folders differ.
TEST(StampedBackup, TwoDatabasesOfARunNeverShareTheirBackupsNames)
{
    const std::string refused = "Die Sicherungen von /b/kunde.fdb hätten denselben Namen wie die "
                                "einer früheren Datenbank dieses Laufs (/sich/kunde_...); sie wird "
                                "nicht gesichert";
    const struct
    {
        bool mirror;
        std::vector<std::string> databases;
        std::vector<std::optional<std::string>> bases;
        std::vector<std::string> lines;
    } cases[] = {
        {false,
         {"/a/kunde.fdb", "/a/lager.fdb", "/b/kunde.fdb"},
         {"/sich/kunde", "/sich/lager", std::nullopt},
         {refused}},
        {false,
         {"/a/kunde.fdb", "/a/kunde.gdb"},
         {"/sich/kunde", std::nullopt},
         {"Die Sicherungen von /a/kunde.gdb hätten denselben Namen wie die einer früheren "
          "Datenbank dieses Laufs (/sich/kunde_...); sie wird nicht gesichert"}},
        {true, {"/a/kunde.fdb", "/b/kunde.fdb"}, {"/sich/a/kunde", "/sich/b/kunde"}, {}},
    };
    for (const auto &c : cases) {
        MemoryMessagesList messages;
        RecordingUserInterface ui;
        MaintenanceContext context(messages, ui);
        StampedBackupNames names(BackupTarget {"/sich/", c.mirror});
        std::vector<std::optional<std::string>> bases;
        for (const std::string &database : c.databases)
            bases.push_back(names.Claim(context, database));
        EXPECT_EQ(bases, c.bases);
        EXPECT_EQ(messages.Lines(), c.lines);
    }
}

} // namespace
