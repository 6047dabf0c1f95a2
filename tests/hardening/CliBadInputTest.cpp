// The command-line tool fed input at the edges: database lists with binary junk, NUL bytes and
// names of kibibytes, names with blanks and umlauts as arguments, logs with NUL bytes and a line of
// 100 MiB. It runs to its end, reports in German, counts the failures in its exit status and never
// crashes.
#include "cli/WartungFixture.h"
#include "support/FirebirdTestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

std::string junkLines(int lines, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 80);
    std::string text;
    for (int line = 0; line < lines; ++line) {
        for (int i = length(generator); i > 0; --i) {
            const char c = static_cast<char>(byte(generator));
            text += c == '\n' ? '?' : c;
        }
        text += '\n';
    }
    return text;
}

TEST(CliBadInput, AListOfJunkRunsEveryLineAndCountsEachFailure)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    firebird_test::CreateDatabase(folder.File("gut.fdb"), 5);
    using namespace std::string_literals;
    const std::string list = folder.File("gut.fdb") + "\n" + junkLines(12, 7)
                             + "/daten/\0nul.fdb\n"s + "/daten/" + std::string(4096, 'k')
                             + ".fdb\n";
    folder.Write("liste.txt", list);

    const auto result = wartung.Run("sweep-aus --liste '" + folder.File("liste.txt") + "'");

    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Automatischen Sweep für " + folder.File("gut.fdb")
                                      + " deaktivieren\nAutomatischer Sweep für "
                                      + folder.File("gut.fdb") + " ist jetzt aus.\n-------"));
    EXPECT_THAT(result.out, EndsWith(" fehlgeschlagen\n"));
    EXPECT_THAT(result.out, Not(HasSubstr(firebird_test::SysdbaPassword())));
    EXPECT_EQ(firebird_test::QueryValue(folder.File("gut.fdb"),
                                        "select MON$SWEEP_INTERVAL from MON$DATABASE"),
              "0");
}

TEST(CliBadInput, NamesWithBlanksUmlautsAndQuotesAsArguments)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string strange = folder.File("Größe mit Leerzeichen.fdb");
    firebird_test::CreateDatabase(strange, 5);

    const auto good = wartung.Run("sweep-aus '" + strange + "'");
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_EQ(firebird_test::QueryValue(strange, "select MON$SWEEP_INTERVAL from MON$DATABASE"),
              "0");

    const auto quoted = wartung.Run("sweep-aus '" + folder.File("mit\"Anführung.fdb") + "'");
    EXPECT_EQ(quoted.status, 1) << quoted.err;
    EXPECT_THAT(quoted.out, HasSubstr("Der Datenbankname darf kein Anführungszeichen enthalten: "));
}

TEST(CliBadInput, LogsWithNulBytesAndAHundredMebibyteLineAreSummarized)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    using namespace std::string_literals;
    folder.Write("nul.log", "SRV1 (Server)\tTue Jan 02 10:11:12 2007\n\tPage 1 is dam\0aged\n"
                            "SRV1 (Server)\tTue Jan 02 10:11:13 2007\n\tPage 2 is dam\0aged\n"s);
    const auto nul
        = wartung.Run("log-zusammenfassung --tsv --datei '" + folder.File("nul.log") + "'");
    EXPECT_EQ(nul.status, 0) << nul.err;
    EXPECT_THAT(nul.out, HasSubstr("Page # is dam\0aged \t2\n"s));

    folder.Write("lang.log", std::string(std::size_t(100) << 20, 'x'));
    const auto huge
        = wartung.Run("log-zusammenfassung --tsv --datei '" + folder.File("lang.log") + "'");
    EXPECT_EQ(huge.status, 0) << huge.err;
    EXPECT_EQ(huge.out, "Typ\tFehler\tAnzahl\nOther\t\t1\n");
}

} // namespace
