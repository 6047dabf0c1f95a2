// Database names at the edges, run through the real gfix: names with blanks, umlauts and control
// characters reach the tool as one argument and work; a name with a double quote, and one that
// begins with "-" (which the tool would read as a switch), is refused with a German message before
// any tool runs; a name of four kibibytes fails in the tool's own words. The
// list run counts each and goes on.
#include "hardening/FaultFixture.h"
#include "operations/CheckOperations.h"
#include "operations/ToolCommands.h"

#include <filesystem>

namespace {

using BadDatabaseNames = FaultTest;

TEST_F(BadDatabaseNames, AListOfStrangeNamesRunsEachAndCountsTheFailures)
{
    // Files with such names are made by renaming a fresh database, as a user's file manager would.
    auto databaseNamed = [&](const std::string &name) {
        const std::string created = CreateDatabase("neu.fdb");
        const std::string path = folder.File(name);
        std::filesystem::rename(created, path);
        return path;
    };
    const std::string blanks = databaseNamed("mit Leerzeichen und  zwei.fdb");
    const std::string umlauts = databaseNamed("Größe Übersicht ß.fdb");
    const std::string controls = databaseNamed("steuer\tzeichen\x01\x1b\x7f.fdb");
    const std::string quoted = folder.File("mit\"Anführung\".fdb");
    const std::string longName = folder.Folder() + std::string(4096, 'k') + ".fdb";
    const std::string switchLike = "-sweep";

    RunList({blanks, umlauts, controls, quoted, switchLike, longName}, SweepOff);

    for (const auto &name : {blanks, umlauts, controls})
        EXPECT_EQ(firebird_test::QueryValue(name, "select MON$SWEEP_INTERVAL from MON$DATABASE"),
                  "0")
            << name;
    EXPECT_TRUE(MessagesContain(kQuotedDatabaseName + quoted));
    EXPECT_TRUE(MessagesContain(kSwitchLikeDatabaseName + switchLike));
    EXPECT_TRUE(MessagesContain("Automatischen Sweep für " + longName + " deaktivieren"));
    EXPECT_EQ(context.commandLines.size(), 4u) << "no tool runs for the refused names";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "3 erfolgreich, davon 0 mit Warnung, 3 fehlgeschlagen");
    ExpectNoPasswordShown();
}

TEST_F(BadDatabaseNames, ValidationShowsTheToolsAnswerForANameTooLongForTheFileSystem)
{
    const std::string longName = folder.Folder() + std::string(4096, 'k') + ".fdb";
    EXPECT_FALSE(DoValidate(context, longName));
    const auto lines = messages.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Überprüfe " + longName);
    EXPECT_NE(lines[1], "Es wurden keine Fehler gefunden");
}

} // namespace
