/*
 * Checks the rules that turn a database's figures into a level and German reasons, without any
 * database or server. The tables start from healthy figures, apply one change per case, run
 * JudgeHealth, and compare the level and the number, order and beginnings of the reasons. Further
 * tests cover files on the server's standard descriptors, databases that could not be read, and
 * the parsing of thresholds.
 */
#include "health/HealthVerdict.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A healthy ODS 12 database: counters close together, forced writes on, online.
DatabaseFigures HealthyFigures()
{
    // Next minus oldest active is 5, and so is oldest active minus oldest transaction. Both lie
    // far below the threshold of 100 used with them, so a finding comes from a case's own change.
    DatabaseFigures figures;
    figures.pageSize = 8192;
    figures.odsMajor = 12;
    figures.nextTransaction = 5000;
    figures.oldestTransaction = 4990;
    figures.oldestActive = 4995;
    figures.oldestSnapshot = 4995;
    return figures;
}

// The age is in seconds, while the threshold it is measured against is in minutes.
TransactionOwner OwnerOfAge(std::int64_t seconds)
{
    TransactionOwner owner;
    owner.user = "SYSDBA";
    owner.ageSeconds = seconds;
    return owner;
}

struct VerdictCase
{
    const char *name;
    // Works on a copy of the healthy figures that is new for each case. std::function also takes
    // the lambda that captures the 48-bit limit.
    std::function<void(DatabaseFigures &)> change;
    HealthLevel level;
    // Beginnings of the reasons in the expected order; their number must match exactly, so an
    // extra reason fails the case.
    std::vector<std::string> reasonStarts;
};

} // namespace

// Gaps and ages become a warning on reaching the threshold and critical at ten times it. With a
// threshold of 100, a gap of 99 is fine, 100 warns and 1000 is critical; with 30 minutes, 1799
// seconds are fine, 1800 warn and 18000 are critical.
TEST(HealthVerdictTest, EachFindingGivesItsLevelAndGermanReasonAtItsThreshold)
{
    // The shift needs the 64-bit type, as an int has no bit 48. The result is 281474976710655.
    const std::uint64_t limit48 = (std::uint64_t {1} << 48) - 1;
    const VerdictCase cases[] = {
        {"healthy", [](DatabaseFigures &) {}, HealthLevel::eOk, {}},
        {"forced writes off",
         [](DatabaseFigures &f) { f.forcedWrites = false; },
         HealthLevel::eWarning,
         {"Forced Writes ist ausgeschaltet"}},
        {"multi shutdown",
         [](DatabaseFigures &f) { f.shutdown = ShutdownMode::eMulti; },
         HealthLevel::eWarning,
         {"Die Datenbank ist abgeschaltet (multi)"}},
        {"nbackup stalled",
         [](DatabaseFigures &f) { f.backup = BackupState::eStalled; },
         HealthLevel::eWarning,
         {"Der nbackup-Zustand ist gesperrt"}},
        {"gap one below",
         [](DatabaseFigures &f) { f.nextTransaction = f.oldestActive + 99; },
         HealthLevel::eOk,
         {}},
        {"gap at threshold",
         [](DatabaseFigures &f) { f.nextTransaction = f.oldestActive + 100; },
         HealthLevel::eWarning,
         {"Abstand Nächste − OAT ist 100 (Schwelle 100)"}},
        {"gap ten times",
         [](DatabaseFigures &f) { f.nextTransaction = f.oldestActive + 1000; },
         HealthLevel::eCritical,
         {"Abstand Nächste − OAT ist 1000"}},
        {"sweep gap",
         [](DatabaseFigures &f) { f.oldestTransaction = f.oldestActive - 100; },
         HealthLevel::eWarning,
         {"Sweep nötig: OAT − OIT ist 100"}},
        {"age just below",
         [](DatabaseFigures &f) { f.oldestActiveOwner = OwnerOfAge(30 * 60 - 1); },
         HealthLevel::eOk,
         {}},
        {"age at threshold",
         [](DatabaseFigures &f) { f.oldestActiveOwner = OwnerOfAge(30 * 60); },
         HealthLevel::eWarning,
         {"Die älteste aktive Transaktion läuft seit 30 Minuten"}},
        {"age ten times",
         [](DatabaseFigures &f) { f.oldestActiveOwner = OwnerOfAge(300 * 60); },
         HealthLevel::eCritical,
         {"Die älteste aktive Transaktion läuft seit 300 Minuten"}},
        {"ODS 12 far from its 48-bit limit",
         [](DatabaseFigures &f) {
             // Above 2147483647, so this case would be critical if the limit of ODS 11 were
             // applied to ODS 12.
             f.nextTransaction = 3000000000ULL;
             // The other counters move along, which leaves a gap of 1 and keeps the gap rules
             // silent; the verdict then depends on the transaction number alone.
             f.oldestTransaction = f.oldestActive = f.oldestSnapshot = f.nextTransaction - 1;
         },
         HealthLevel::eOk,
         {}},
        {"ODS 12 at 90 % of 2^48 - 1",
         [limit48](DatabaseFigures &f) {
             // Dividing first gives 28147497671065 and then 253327479039585, and that number must
             // already count as critical.
             f.nextTransaction = limit48 / 10 * 9;
             f.oldestTransaction = f.oldestActive = f.oldestSnapshot = f.nextTransaction - 1;
         },
         HealthLevel::eCritical,
         {"Die nächste Transaktionsnummer"}},
        {"ODS 11 at 90 % of 2^31 - 1",
         [](DatabaseFigures &f) {
             f.odsMajor = 11;
             // This is about 93 % of the limit, yet the reason says 90 %: it names the mark that
             // was passed and not the exact share.
             f.nextTransaction = 2000000000ULL;
             f.oldestTransaction = f.oldestActive = f.oldestSnapshot = f.nextTransaction - 1;
         },
         HealthLevel::eCritical,
         {"Die nächste Transaktionsnummer 2000000000 hat 90 % der Grenze "
          "2147483647 erreicht"}},
        {"critical reasons first",
         [](DatabaseFigures &f) {
             // A warning and a critical finding together. The next transaction becomes 9995, the
             // gap is 5000, and its reason must come before the one for forced writes.
             f.forcedWrites = false;
             f.nextTransaction = f.oldestActive + 5000;
         },
         HealthLevel::eCritical,
         {"Abstand Nächste − OAT ist 5000", "Forced Writes"}},
    };
    // A gap of 100 transactions and an age of 30 minutes; the cases above are computed for these
    // two numbers.
    const HealthThresholds thresholds {100, 30};
    for (const VerdictCase &verdictCase : cases) {
        SCOPED_TRACE(verdictCase.name);
        DatabaseHealth health;
        health.figures = HealthyFigures();
        verdictCase.change(*health.figures);
        JudgeHealth(health, thresholds);
        EXPECT_EQ(health.level, verdictCase.level) << ReasonsText(health);
        // Must be an assertion, because the loop below uses the same index in both lists.
        ASSERT_EQ(health.reasons.size(), verdictCase.reasonStarts.size()) << ReasonsText(health);
        // rfind with position 0 looks only at the start of the text, so a result of 0 means
        // "begins with".
        for (size_t index = 0; index < health.reasons.size(); ++index)
            EXPECT_EQ(health.reasons[index].rfind(verdictCase.reasonStarts[index], 0), 0u)
                << health.reasons[index];
    }
}

// A file on a standard descriptor of the server: critical for the database that is that file, a
// warning for every other database the server reaches; the remedy follows the most serious one.
TEST(HealthVerdictTest, AFileOnTheServersStandardDescriptorsIsNamedWithItsRemedy)
{
    const std::string overwritten = ": eine Wiederherstellung über den Dienst aus einer "
                                    "unvollständigen Sicherung würde sie überschreiben";
    const std::string remedy = "Abhilfe: den Firebird-Server mit der systemd-Ergänzung "
                               "/usr/share/wartungskonsole/firebird3.0.service.d/"
                               "wartungskonsole-stdio.conf starten";
    const struct
    {
        const char *name;
        // Each entry holds the descriptor's number, the file's path and whether it is the judged
        // database. The numbers 0, 1 and 2 appear in the reasons as standard input, output and
        // error output.
        std::vector<ServerStreamFile> files;
        bool forcedWritesOff;
        HealthLevel level;
        // The remedy stands once, directly after the most serious file. In the last case this
        // database is given second but reported first, then come the remedy, the other file and
        // the forced writes.
        std::vector<std::string> reasonStarts;
    } cases[] = {
        {"none", {}, false, HealthLevel::eOk, {}},
        {"this database on standard output",
         {{1, "/srv/db/kunde.fdb", true}},
         false,
         HealthLevel::eCritical,
         {"Der Server hält /srv/db/kunde.fdb auf seiner Standardausgabe" + overwritten, remedy}},
        {"another file on standard input",
         {{0, "/tmp/firebird/fb_init", false}},
         false,
         HealthLevel::eWarning,
         {"Der Server hält /tmp/firebird/fb_init auf seiner Standardeingabe" + overwritten,
          remedy}},
        {"two files, one of them this database, and forced writes off",
         {{1, "/tmp/firebird/fb_init", false}, {2, "/srv/db/kunde.fdb", true}},
         true,
         HealthLevel::eCritical,
         {"Der Server hält /srv/db/kunde.fdb auf seiner Standardfehlerausgabe" + overwritten,
          remedy, "Der Server hält /tmp/firebird/fb_init auf seiner Standardausgabe" + overwritten,
          "Forced Writes ist ausgeschaltet"}},
    };
    for (const auto &verdictCase : cases) {
        SCOPED_TRACE(verdictCase.name);
        DatabaseHealth health;
        health.figures = HealthyFigures();
        health.figures->forcedWrites = !verdictCase.forcedWritesOff;
        health.serverStreamFiles = verdictCase.files;
        JudgeHealth(health, HealthThresholds {});
        EXPECT_EQ(health.level, verdictCase.level) << ReasonsText(health);
        ASSERT_EQ(health.reasons.size(), verdictCase.reasonStarts.size()) << ReasonsText(health);
        for (size_t index = 0; index < health.reasons.size(); ++index) {
            const std::string &expected = verdictCase.reasonStarts[index];
            // Reasons about a held file are compared in full, because the consequence at their end
            // matters; for the remedy and the others the beginning is enough.
            if (expected.rfind("Der Server hält ", 0) == 0)
                EXPECT_EQ(health.reasons[index], expected); // the whole text
            else
                EXPECT_EQ(health.reasons[index].rfind(expected, 0), 0u) << health.reasons[index];
        }
    }
    // A database that could not be read says only why.
    DatabaseHealth unread;
    unread.error = "Unable to complete network request";
    // For a database with figures this entry would be critical and bring its own reason and
    // remedy; here it must add nothing.
    unread.serverStreamFiles = {{1, "/srv/db/kunde.fdb", true}};
    JudgeHealth(unread, HealthThresholds {});
    EXPECT_EQ(unread.level, HealthLevel::eError);
    EXPECT_EQ(unread.reasons, std::vector<std::string> {unread.error});
}

TEST(HealthVerdictTest, UnreadableDatabaseIsAnErrorWithTheServersMessage)
{
    DatabaseHealth health;
    health.error = "I/O error during \"open\" operation";
    // A reason from earlier must disappear: judging replaces the list and does not append to it.
    health.reasons = {"old"};
    JudgeHealth(health, HealthThresholds {});
    EXPECT_EQ(health.level, HealthLevel::eError);
    EXPECT_EQ(health.reasons, std::vector<std::string> {health.error});
    // Compares the characters, since the level's name is a C string and == would compare pointers.
    EXPECT_STREQ(HealthLevelText(health.level), "Fehler");
}

// Blanks around the number are accepted, blanks inside it are not. The whole text has to be
// digits, so "12abc" is not read as 12 nor "1e5" as 1. The long row of nines shows that there is
// an upper limit too, and a refused text gives no value.
TEST(HealthVerdictTest, ThresholdsAreWholeNumbersAboveZero)
{
    EXPECT_EQ(ParseThreshold("100000"), 100000u);
    EXPECT_EQ(ParseThreshold(" 5 "), 5u);
    for (const char *bad : {"", "0", "-5", "1e5", "12abc", "99999999999999999", "5 5"})
        EXPECT_FALSE(ParseThreshold(bad)) << bad;
}
