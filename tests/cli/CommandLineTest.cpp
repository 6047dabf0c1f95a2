#include "cli/CommandLine.h"
#include "cli/WartungTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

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
    EXPECT_EQ(validate.command, Command::OnDatabases);
    ASSERT_NE(validate.action, nullptr);
    EXPECT_STREQ(validate.action->name, "acDoValidate");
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

// A command that the tool's dispatch does not know runs nothing in its place: a usage error.
TEST(CommandLine, ACommandTheToolDoesNotKnowIsAUsageError)
{
    CommandLine unknown;
    unknown.command = static_cast<Command>(1000);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    WartungTool tool(in, out, err, false);
    EXPECT_EQ(tool.Run(unknown), WartungTool::kUsageOrSettings);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().rfind("wartung: Unbekannter Befehl\n\nAufruf: wartung", 0), 0u)
        << err.str();
}

std::string sourceFile(const std::string &path)
{
    const char *source = std::getenv("WK_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "WK_SOURCE_DIR names the source folder";
    std::ifstream file(std::string(source ? source : ".") + "/" + path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The words of the man page's bold lines (".B", ".BR"), "\-" read as "-".
std::set<std::string> boldWordsOfManPage()
{
    std::set<std::string> words;
    std::istringstream page(sourceFile("cli/wartung.1"));
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".B ", 0) != 0 && line.rfind(".BR ", 0) != 0)
            continue;
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
            line.replace(at, 2, "-");
        std::istringstream parts(line.substr(line.find(' ') + 1));
        for (std::string word; parts >> word;)
            words.insert(word);
    }
    return words;
}

// Every row of the per-database table is a command of wartung that runs on databases with its
// row's operation, has its line in the usage text and its entry in the man page, and names a
// picture the program's resources hold; no two rows share a command word or a picture.
TEST(CommandLine, WalksTheDatabaseActionTable)
{
    const std::string usage = UsageText();
    const std::set<std::string> manPage = boldWordsOfManPage();
    const std::string icons = sourceFile("resources/icons.qrc");
    std::set<std::string> commands;
    std::set<std::string> pictures;
    for (const DatabaseAction &row : DatabaseActions()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(commands.insert(row.command).second);
        EXPECT_TRUE(pictures.insert(row.picture).second);
        const CommandLine line = parsed({row.command, "a.fdb"});
        EXPECT_EQ(line.action, &row);
        EXPECT_TRUE(line.RunsOnDatabases());
        EXPECT_TRUE(row.operation);
        EXPECT_NE(usage.find("\n" + UsageLine(row)), std::string::npos) << usage;
        EXPECT_EQ(manPage.count(row.command), 1u) << "not in cli/wartung.1";
        EXPECT_NE(icons.find(std::string("<file>icons/") + row.picture + ".svg</file>"),
                  std::string::npos);
    }
}

} // namespace
