#include "cli/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Command = CommandLine::Command;

CommandLine parsed(const std::vector<std::string> &arguments)
{
    const ParseResult result = ParseCommandLine(arguments);
    EXPECT_TRUE(result.commandLine.has_value()) << result.error;
    return result.commandLine.value_or(CommandLine {});
}

TEST(CommandLine, ReadsCommandsOptionsAndDatabases)
{
    const CommandLine validate
        = parsed({"--einstellungen", "/etc/wk", "pruefen", "a.fdb", "host:/b.fdb"});
    EXPECT_EQ(validate.command, Command::Validate);
    EXPECT_EQ(validate.settingsFolder, "/etc/wk");
    EXPECT_EQ(validate.databases, (std::vector<std::string> {"a.fdb", "host:/b.fdb"}));

    const CommandLine backup
        = parsed({"sichern", "--ordner", "/sich", "--struktur", "--liste", "-"});
    EXPECT_EQ(backup.command, Command::Backup);
    EXPECT_EQ(backup.folder, "/sich");
    EXPECT_TRUE(backup.structure);
    EXPECT_EQ(backup.listFile, "-");
    EXPECT_TRUE(backup.databases.empty());

    const CommandLine summary = parsed({"log-zusammenfassung", "--mit-datum", "--tsv"});
    EXPECT_TRUE(summary.group);
    EXPECT_TRUE(summary.ignoreDatabase);
    EXPECT_FALSE(summary.ignoreDate);
    EXPECT_TRUE(summary.tabSeparated);
    EXPECT_FALSE(summary.onlyNew);

    const CommandLine daily = parsed({"log-zusammenfassung", "--neu", "--stand", "/var/lib/x"});
    EXPECT_TRUE(daily.onlyNew);
    EXPECT_EQ(daily.stateFile, "/var/lib/x");

    const CommandLine scan
        = parsed({"verzeichnis", "/daten", "--filter", "*.FDB", "--server", "srv"});
    EXPECT_EQ(scan.baseFolder, "/daten");
    EXPECT_EQ(scan.filter, "*.FDB");
    EXPECT_EQ(scan.server, "srv");

    EXPECT_EQ(parsed({"pruefen", "a.fdb"}).waitSeconds, 0) << "another run refuses at once";
    EXPECT_EQ(parsed({"neuaufbau", "--warten", "600", "a.fdb"}).waitSeconds, 600);
    EXPECT_EQ(parsed({"sichern", "--warten", "86400", "a.fdb"}).waitSeconds, 86400);
    EXPECT_EQ(parsed({"wiederherstellen", "--warten", "0", "a.fdb"}).waitSeconds, 0);

    EXPECT_EQ(parsed({"dienst-beenden"}).confirmed, false);
    EXPECT_EQ(parsed({"dienst-beenden", "--ja"}).confirmed, true);
    EXPECT_EQ(parsed({"pruefen", "--hilfe"}).command, Command::Help);
}

TEST(CommandLine, RefusesWhatItCannotRunWithAGermanReason)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{}, "Es wurde kein Befehl angegeben"},
        {{"loeschen"}, "Unbekannter Befehl: loeschen"},
        {{"pruefen"}, "Es muss eine Datenbank oder --liste angegeben werden"},
        {{"pruefen", "a.fdb", "--liste", "l.txt"},
         "Datenbanken und --liste können nicht zusammen angegeben werden"},
        {{"pruefen", "--ordner", "/x", "a.fdb"}, "Unbekannte Option: --ordner"},
        {{"--liste", "l.txt", "pruefen"}, "Unbekannte Option: --liste"},
        {{"sichern", "--ordner"}, "Der Option --ordner fehlt ihr Wert"},
        {{"verzeichnis"}, "Der Befehl verzeichnis braucht genau einen Basisordner"},
        {{"dienst-starten", "extra"}, "Unerwartetes Argument: extra"},
        {{"log-zusammenfassung", "--ja"}, "Unbekannte Option: --ja"},
        {{"log-zusammenfassung", "--stand", "/x"},
         "Die Option --stand gilt nur zusammen mit --neu"},
        {{"log-zusammenfassung", "--neu", "--stand"}, "Der Option --stand fehlt ihr Wert"},
        {{"pruefen", "--warten", "-1", "a.fdb"},
         "Der Wert von --warten muss eine ganze Zahl von 0 bis 86400 sein (Sekunden)"},
        {{"pruefen", "--warten", "86401", "a.fdb"},
         "Der Wert von --warten muss eine ganze Zahl von 0 bis 86400 sein (Sekunden)"},
        {{"sichern", "--warten", "zehn", "a.fdb"},
         "Der Wert von --warten muss eine ganze Zahl von 0 bis 86400 sein (Sekunden)"},
        {{"pruefen", "a.fdb", "--warten"}, "Der Option --warten fehlt ihr Wert"},
        {{"zustand", "--warten", "5", "a.fdb"}, "Unbekannte Option: --warten"},
        {{"log-zusammenfassung", "--warten", "5"}, "Unbekannte Option: --warten"},
    };
    for (const auto &c : cases) {
        const ParseResult result = ParseCommandLine(c.arguments);
        EXPECT_FALSE(result.commandLine.has_value());
        EXPECT_EQ(result.error, c.error);
    }
}

} // namespace
