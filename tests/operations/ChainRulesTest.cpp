/*
 * Checks the rules for backup chains without a database server: storing a chain's manifest and
 * reading it back, refusing damaged or incoherent manifests, reading a restore time, choosing the
 * point to restore, and converting GUIDs between text and bytes. Chain() builds the manifests,
 * with Guid() linking each level to the one before it, and the tests then break one property at a
 * time. Refusals are checked together with a German word from the error text, so that a refusal
 * for some other reason does not pass. Just the round trip of the manifest touches the disk, in a
 * temporary folder.
 */
#include "operations/ChainRules.h"
#include "operations/ChainManifest.h"
#include "operations/PhysicalBackupHeader.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace {

// The number appears in hexadecimal in the first and the last group, so different numbers give
// different GUIDs: 101 is 0x65 and becomes {00000065-0000-4000-8000-000000000065}.
std::string Guid(int n)
{
    // The text has 38 characters; with the terminating zero it needs 39 of the 40.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", n, n);
    return text;
}

// A chain of levels 0..top taken at the given times (seconds since 1970).
ChainManifest Chain(const std::string &database, int id, const std::vector<std::int64_t> &times)
{
    ChainManifest manifest;
    manifest.database = database;
    // Needs at least one time: front() of an empty vector is undefined.
    manifest.started = times.front();
    for (std::size_t level = 0; level < times.size(); ++level) {
        ChainFile file;
        file.name = "kunde.Stufe" + std::to_string(level);
        file.level = static_cast<int>(level);
        // Each chain has a block of 100 numbers: chain 1 gets 100, 101, 102, chain 2 gets 200,
        // 201. GUIDs of different chains therefore never meet as long as a chain has fewer than
        // 100 levels.
        file.guid = Guid(id * 100 + static_cast<int>(level));
        // Level 0 has no predecessor. Level 2 of chain 1 has the number 102 and names 101, the
        // GUID of level 1; the tests that remove a file break exactly this link.
        file.parentGuid = level == 0 ? "" : Guid(id * 100 + static_cast<int>(level) - 1);
        file.scn = static_cast<std::uint32_t>(level * 3);
        file.pageSize = 8192;
        // A whole number of pages: 186 * 8192 = 1523712 bytes for level 0 and 98304 bytes for a
        // later level.
        file.size = 8192 * (level == 0 ? 186 : 12);
        file.checksum = 0x0123456789abcdefULL + level;
        file.firebirdVersion = "3.0.11";
        file.time = times[level];
        manifest.files.push_back(file);
    }
    return manifest;
}

// Seconds since 1970 for a wall clock time in the time zone of the machine, so the expected values
// move with that zone instead of being fixed numbers.
std::int64_t Local(int year, int month, int day, int hour, int minute, int second = 0)
{
    std::tm moment {};
    // std::tm counts years from 1900 and months from 0: December 2026 is year 126, month 11.
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    // A negative value lets mktime find out whether summer time applies; the 0 left by the
    // initialisation would claim standard time.
    moment.tm_isdst = -1;
    return std::mktime(&moment);
}

TEST(ChainManifest, WrittenManifestReadsBackAsWritten)
{
    TempFolder folder;
    const ChainManifest written = Chain("/data/kunde.fdb", 1, {1797605367, 1797608967, 1797612567});
    std::string error;
    // ASSERT ends the test here, as reading back means nothing when writing failed.
    ASSERT_TRUE(WriteChainManifest(folder.Folder(), written, error)) << error;
    ChainManifest read;
    ASSERT_TRUE(ReadChainManifest(folder.Folder(), read, error)) << error;
    EXPECT_EQ(read, written);
    // Only the manifest is left: the temporary name took its place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ChainManifest, DamagedManifestIsAnErrorAndLeavesNothingGuessed)
{
    const std::string good = ChainManifestText(Chain("/data/kunde.fdb", 1, {100, 200, 300}));
    // Changes the first occurrence only. The searched text must occur in the good manifest:
    // otherwise find returns npos and replace throws std::out_of_range, so a changed manifest
    // format ends the test instead of quietly testing undamaged text.
    const auto replaced = [&good](const std::string &from, const std::string &to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each text differs from the good one in one way. The added line stands after the complete
    // text, so content behind the end has to be noticed too.
    const struct
    {
        const char *name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut off", good.substr(0, good.size() / 2)},
        {"one digit changed", replaced("\t8192\t", "\t8193\t")},
        {"a line added", good + "kunde.Stufe3\t3\n"},
        {"without checksum line", good.substr(0, good.rfind("pruefsumme"))},
        {"another first line", replaced("Wartungskonsole-Stufenkette 1", "Stufenkette 2")},
    };
    for (const auto &each : cases) {
        ChainManifest manifest;
        // A value no parser would deliver: if it is still there after the refusal, the parser has
        // not written the database name of a damaged manifest into the caller's object.
        manifest.database = "unverändert";
        std::string error;
        EXPECT_FALSE(ParseChainManifest(each.text, manifest, error)) << each.name;
        EXPECT_NE(error.find("beschädigt"), std::string::npos) << each.name << ": " << error;
        EXPECT_EQ(manifest.database, "unverändert") << each.name;
    }
    // The undamaged text has to pass; otherwise the refusals above could come from the sample
    // itself rather than from the damage.
    ChainManifest manifest;
    std::string error;
    EXPECT_TRUE(ParseChainManifest(good, manifest, error)) << error;
}

TEST(ChainManifest, ManifestWhoseChainDoesNotFollowIsRefusedEvenWithItsChecksum)
{
    // Levels 0 and 2 remain. Level 2 names GUID number 101 as its parent, while the file now
    // before it has number 100.
    ChainManifest missingMiddle = Chain("/data/kunde.fdb", 1, {100, 200, 300});
    missingMiddle.files.erase(missingMiddle.files.begin() + 1);
    ChainManifest noLevel0 = Chain("/data/kunde.fdb", 1, {100, 200});
    noLevel0.files.erase(noLevel0.files.begin());
    ChainManifest twice = Chain("/data/kunde.fdb", 1, {100, 200});
    twice.files[1].name = twice.files[0].name;
    // With "../" the name would lead out of the folder of the chain.
    ChainManifest badName = Chain("/data/kunde.fdb", 1, {100});
    badName.files[0].name = "../kunde.fdb";
    const struct
    {
        const char *name;
        ChainManifest manifest;
        const char *reason;
    } cases[] = {
        {"missing middle level", missingMiddle, "Vorgängerstufe"},
        {"no level 0", noLevel0, "Stufe 0"},
        {"a file twice", twice, "zweimal"},
        {"a name with a folder", badName, "Dateiname"},
    };
    for (const auto &each : cases) {
        ChainManifest read;
        std::string error;
        // ChainManifestText writes the text from the already broken manifest, so nothing was
        // altered after writing and the refusal has to come from the rules of the chain. The
        // reason checked below tells the four rules apart.
        EXPECT_FALSE(ParseChainManifest(ChainManifestText(each.manifest), read, error))
            << each.name;
        EXPECT_NE(error.find(each.reason), std::string::npos) << each.name << ": " << error;
    }
}

TEST(ChainRules, RestoreTimeIsReadInBothWritings)
{
    const struct
    {
        const char *text;
        std::int64_t expected;
    } good[] = {
        {"2026-12-18 14:30", Local(2026, 12, 18, 14, 30)},
        {"2026-12-18 14:30:07", Local(2026, 12, 18, 14, 30, 7)},
        {"18.12.2026 14:30", Local(2026, 12, 18, 14, 30)},
        {" 18.12.2026 14:30:07 ", Local(2026, 12, 18, 14, 30, 7)},
    };
    for (const auto &each : good) {
        std::string error;
        EXPECT_EQ(ParseRestoreTime(each.text, error), std::optional<std::int64_t>(each.expected))
            << each.text << ": " << error;
    }
    // Refused are a date without a time, days the month does not have, hour 24, minute 60, a year
    // of two digits, a T between date and time, and a field too many. mktime alone would not
    // refuse 2026-02-30 but turn it into 2 March.
    for (const char *bad : {"", "gestern", "2026-12-18", "18.12.2026", "2026-02-30 10:00",
                            "31.04.2026 10:00", "2026-12-18 24:00", "2026-12-18 14:60",
                            "18.12.26 14:30", "2026-12-18T14:30", "2026-12-18 14:30:00:00"}) {
        std::string error;
        EXPECT_FALSE(ParseRestoreTime(bad, error)) << bad;
        EXPECT_NE(error.find("Zeitpunkt"), std::string::npos) << bad << ": " << error;
    }
}

TEST(ChainRules, RestorePointIsTheNewestAtOrBeforeTheTime)
{
    // The first chain has levels at 0, 3600 and 7200 seconds after this moment, the second one at
    // seven days and at seven days and 60 seconds.
    const std::int64_t monday = Local(2026, 12, 14, 22, 0);
    std::vector<ChainOnDisk> chains(2);
    chains[0].folder = "/sich/kunde_20261214-220000.Stufen";
    chains[0].readable = true;
    chains[0].manifest = Chain("/data/kunde.fdb", 1, {monday, monday + 3600, monday + 7200});
    chains[1].folder = "/sich/kunde_20261221-220000.Stufen";
    chains[1].readable = true;
    chains[1].manifest = Chain("/data/kunde.fdb", 2, {monday + 7 * 86400, monday + 7 * 86400 + 60});
    // The times sit on the borders. Seven days and 59 seconds is one second short of level 1 of
    // the second chain, so its level 0 is chosen; one second before seven days falls back to level
    // 2 of the first chain. Exactly 7200 still includes the level taken then. Without a time the
    // newest level of the newest chain is chosen.
    const struct
    {
        std::optional<std::int64_t> until;
        std::size_t chain;
        int level;
    } cases[] = {
        {std::nullopt, 1, 1},  {monday + 7 * 86400 + 59, 1, 0}, {monday + 7 * 86400 - 1, 0, 2},
        {monday + 7200, 0, 2}, {monday + 3599, 0, 0},
    };
    for (const auto &each : cases) {
        std::string error;
        const std::optional<RestorePoint> point = ChooseRestorePoint(chains, each.until, error);
        // The lines below dereference the point, so the test must stop here when there is none.
        ASSERT_TRUE(point) << error;
        EXPECT_EQ(point->chain, each.chain);
        EXPECT_EQ(point->level, each.level);
        // A level can be restored only on top of its predecessors: for level 2 the files are 0, 1,
        // 2. Indexes equal levels here because Chain() adds the files in that order.
        std::vector<std::size_t> path;
        for (int level = 0; level <= each.level; ++level)
            path.push_back(static_cast<std::size_t>(level));
        EXPECT_EQ(point->files, path);
    }
    // One second before the oldest level there is nothing to restore, and the error has to say so.
    std::string error;
    EXPECT_FALSE(ChooseRestorePoint(chains, monday - 1, error));
    EXPECT_NE(error.find("vor diesem Zeitpunkt"), std::string::npos) << error;
}

TEST(PhysicalBackupHeader, GuidTextAndBytesAreOneAnother)
{
    // The bytes of a level 1 as nbackup wrote them, and its GUID as the history shows it.
    const std::string bytes("\x0e\xd0\x5c\x87\x09\x33\xad\x43\x8b\xc4\xd3\xd0\x58\x1e\xfd\x8f", 16);
    // The text shows the 16 bytes as eight 16-bit words, each with its low byte first: 0e d0
    // becomes D00E, 5c 87 becomes 875C, and in the last group 58 1e becomes 1E58.
    EXPECT_EQ(PhysicalBackupGuidText(bytes), "{D00E875C-3309-43AD-C48B-D0D31E588FFD}");
    EXPECT_EQ(PhysicalBackupGuidBytes("{D00E875C-3309-43AD-C48B-D0D31E588FFD}"), bytes);
    // The accepted form is strict: braces, the full number of digits and capital letters. The
    // second text lacks one digit, the third has no braces, the last one differs from the good
    // text only in its small letters.
    for (const char *bad :
         {"", "{D00E875C-3309-43AD-C48B-D0D31E588FF}", "D00E875C-3309-43AD-C48B-D0D31E588FFDX",
          "{d00e875c-3309-43ad-c48b-d0d31e588ffd}"})
        EXPECT_FALSE(PhysicalBackupGuidBytes(bad)) << bad;
}

} // namespace
