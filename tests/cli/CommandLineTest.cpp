/*
 * Checks how arguments become a CommandLine or a German error text, and that the places describing
 * the commands agree with each other. The parser tests compare single fields and whole messages.
 * The walking tests start from DatabaseActions() and WartungCommands() and look each command up in
 * the usage text and the man page, and the pictures in the resource list. They read those files
 * below the folder in WK_SOURCE_DIR, so they need that variable set. A new command therefore has
 * to be entered in all these places before the tests pass.
 */
#include "cli/CommandLine.h"
#include "cli/WartungCommand.h"
#include "cli/WartungTool.h"
#include "cli/commands/DatabaseActionCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

using Command = CommandLine::Command;

// For arguments that must parse. A refusal is reported with its error text, and the test then goes
// on with a default CommandLine, since value() would throw on the empty result.
CommandLine parsed(const std::vector<std::string> &arguments)
{
    const ParseResult result = ParseCommandLine(arguments);
    EXPECT_TRUE(result.commandLine.has_value()) << result.error;
    return result.commandLine.value_or(CommandLine {});
}

TEST(CommandLine, ReadsCommandsOptionsAndDatabases)
{
    // A general option may stand before the command; an option that belongs to a command, such as
    // --liste, is refused there, as the next test shows.
    const CommandLine validate
        = parsed({"--einstellungen", "/etc/wk", "pruefen", "a.fdb", "host:/b.fdb"});
    EXPECT_EQ(validate.command, Command::OnDatabases);
    ASSERT_NE(validate.action, nullptr);
    EXPECT_STREQ(validate.action->name, "acDoValidate");
    EXPECT_EQ(validate.settingsFolder, "/etc/wk");
    EXPECT_EQ(validate.databases, (std::vector<std::string> {"a.fdb", "host:/b.fdb"}));

    // The lone "-" is taken as the value of --liste, not as an option, and a list makes it valid
    // to name no database.
    const CommandLine backup
        = parsed({"sichern", "--ordner", "/sich", "--struktur", "--liste", "-"});
    EXPECT_EQ(backup.command, Command::Backup);
    EXPECT_EQ(backup.folder, "/sich");
    EXPECT_TRUE(backup.structure);
    EXPECT_EQ(backup.listFile, "-");
    EXPECT_TRUE(backup.databases.empty());

    // Only ignoreDate is turned off by --mit-datum; grouping and ignoring the database are on
    // without any option for them.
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
    // Both ends of the range are accepted, 0 and 86400; their neighbours -1 and 86401 are among
    // the refused values below.
    EXPECT_EQ(parsed({"neuaufbau", "--warten", "600", "a.fdb"}).waitSeconds, 600);
    EXPECT_EQ(parsed({"sichern", "--warten", "86400", "a.fdb"}).waitSeconds, 86400);
    EXPECT_EQ(parsed({"wiederherstellen", "--warten", "0", "a.fdb"}).waitSeconds, 0);

    EXPECT_EQ(parsed({"dienst-beenden"}).confirmed, false);
    EXPECT_EQ(parsed({"dienst-beenden", "--ja"}).confirmed, true);
    // Help wins over the missing database, which would be an error for pruefen without --hilfe.
    EXPECT_EQ(parsed({"pruefen", "--hilfe"}).command, Command::Help);
}

// Options are known per command: --ordner is fine for sichern but unknown to pruefen. A missing
// value is reported as such only for an option the command has. The messages are compared whole,
// so a change of wording has to be made here too.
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
    // The parser is bypassed, and the number lies outside the listed commands, so Run has to fall
    // through its dispatch. The message and the usage go to the error stream and the output stays
    // empty.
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

// Reads a file of the source tree whole. Without the variable the current folder is used, and a
// file that cannot be opened gives an empty string; both are reported as failures here, so that
// the searches failing later in the text have their cause in the log.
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
        // Each pass removes one backslash, so searching from the start again comes to an end:
        // "log\-zusammenfassung" becomes "log-zusammenfassung", the form the command tables use.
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
        // Compares addresses, not contents: the parsed line must point to this very row of the
        // table, which is why the loop takes the rows by reference.
        EXPECT_EQ(line.action, &row);
        EXPECT_TRUE(line.RunsOnDatabases());
        EXPECT_TRUE(row.operation);
        // The line break in front ties the match to the start of a line, so the same words in the
        // middle of another line do not count.
        EXPECT_NE(usage.find("\n" + UsageLine(row)), std::string::npos) << usage;
        EXPECT_EQ(manPage.count(row.command), 1u) << "not in cli/wartung.1";
        EXPECT_NE(icons.find(std::string("<file>icons/") + row.picture + ".svg</file>"),
                  std::string::npos);
    }
}

// Every command of the list has its entry once; each command word of the usage text names exactly
// one entry of the list, stands in the man page, and its lines stand in the usage text in the
// section its entry says. Every value of Command from Help to the last has its entry.
TEST(CommandLine, WalksTheCommandList)
{
    const std::string usage = UsageText();
    const std::set<std::string> manPage = boldWordsOfManPage();
    const std::string page = sourceFile("cli/wartung.1");
    std::set<Command> seen;
    for (const WartungCommand *entry : WartungCommands()) {
        SCOPED_TRACE(static_cast<int>(entry->command));
        EXPECT_TRUE(seen.insert(entry->command).second);
        EXPECT_EQ(FindWartungCommand(entry->command), entry);
        EXPECT_NE(usage.find(entry->usage), std::string::npos);
        std::istringstream lines(entry->usage);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  ", 0) != 0 || line[2] == ' ')
                continue; // a line that goes on with the one before
            // In "  sichern --ordner" the next blank is at 9, so 7 characters from 2 on give
            // "sichern". Without a further blank the count becomes huge and substr stops at the
            // end of the line.
            const std::string word = line.substr(2, line.find(' ', 2) - 2);
            SCOPED_TRACE(word);
            std::string written = word; // as the man page writes it, "-" as "\-"
            // Steps over both the inserted backslash and the hyphen; a step of one would find the
            // same hyphen again and never end.
            for (std::size_t at = 0; (at = written.find('-', at)) != std::string::npos; at += 2)
                written.insert(at, "\\");
            // The word may stand in a bold line of its own or in bold within running text, there
            // either alone or followed by its arguments.
            EXPECT_TRUE(manPage.count(word) == 1
                        || page.find("\\fB" + written + "\\fR") != std::string::npos
                        || page.find("\\fB" + written + " ") != std::string::npos)
                << "not in cli/wartung.1";
            int naming = 0;
            for (const WartungCommand *other : WartungCommands()) {
                // Each entry is asked with a fresh CommandLine, so nothing an earlier entry may
                // have set reaches the next.
                CommandLine commandLine;
                naming += other->names && other->names(word, commandLine) ? 1 : 0;
            }
            EXPECT_EQ(naming, 1);
            CommandLine commandLine;
            // The count above shows that exactly one entry names the word; this shows that it is
            // the entry whose usage text holds it.
            EXPECT_TRUE(entry->names && entry->names(word, commandLine));
        }
    }
    // Counts through the numbers of the enumeration, so its values must follow each other without
    // a gap. A value added after CleanUp is checked only once this upper bound is moved to it.
    for (int value = static_cast<int>(Command::Help); value <= static_cast<int>(Command::CleanUp);
         ++value)
        EXPECT_NE(FindWartungCommand(static_cast<Command>(value)), nullptr) << value;
}

// The commands of the usage text, section by section in their order, with what they are: whether
// they run on databases and whether a signal to end stops their run the orderly way.
TEST(CommandLine, CommandsStandInTheirSectionsWithTheirKind)
{
    const struct
    {
        const char *word;
        bool runsOnDatabases;
        bool catchesStopSignals;
    } others[] = {
        {"sichern", true, true},         {"wiederherstellen", true, true},
        {"aufraeumen", true, true},      {"log-zusammenfassung", false, false},
        {"dienst-beenden", false, true}, {"dienst-starten", false, true},
        {"verzeichnis", false, false},   {"zustand", false, false},
    };
    // Built in the order the usage text must have: first the rows of the table, then the words of
    // `others` as they stand there. The comparison at the end is of whole vectors, so a moved line
    // fails as well as a missing one.
    std::vector<std::string> onDatabases;
    for (const DatabaseAction &row : DatabaseActions())
        onDatabases.push_back(row.command);
    std::vector<std::string> further;
    for (const auto &c : others) {
        (c.runsOnDatabases ? onDatabases : further).push_back(c.word);
        SCOPED_TRACE(c.word);
        CommandLine line;
        const WartungCommand *named = nullptr;
        for (const WartungCommand *entry : WartungCommands())
            if (entry->names && entry->names(c.word, line))
                named = entry;
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->runsOnDatabases, c.runsOnDatabases);
        EXPECT_EQ(named->catchesStopSignals, c.catchesStopSignals);
    }
    // The commands from the table are not in `others`; their kind is checked here, on the one
    // entry.
    EXPECT_TRUE(DatabaseActionCommand().runsOnDatabases);
    EXPECT_TRUE(DatabaseActionCommand().catchesStopSignals);

    // The command words of a section: its lines that begin with two blanks and a word.
    const auto wordsOf = [](const std::string &section) {
        std::vector<std::string> words;
        std::istringstream lines(section);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ')
                words.push_back(line.substr(2, line.find(' ', 2) - 2));
        return words;
    };
    const std::string usage = UsageText();
    const std::size_t first = usage.find("Befehle für Datenbanken");
    const std::size_t second = usage.find("Weitere Befehle:");
    const std::size_t options = usage.find("Optionen:");
    // The sections must be in this order before they are cut out: the lengths below are unsigned
    // differences and would wrap to huge values otherwise.
    ASSERT_LT(first, second);
    ASSERT_LT(second, options);
    EXPECT_EQ(wordsOf(usage.substr(first, second - first)), onDatabases);
    EXPECT_EQ(wordsOf(usage.substr(second, options - second)), further);
}

} // namespace
