#include "cli/CommandLine.h"

#include "cli/WartungCommand.h"
#include "health/HealthVerdict.h"

#include <functional>
#include <map>
#include <set>

namespace {

bool takesValue(const std::string &option)
{
    static const std::set<std::string> withValue
        = {"--einstellungen", "--liste",   "--ordner",   "--datei",    "--filter",
           "--endung",        "--server",  "--stand",    "--behalten", "--abstand",
           "--alter",         "--verlauf", "--metriken", "--warten"};
    return withValue.count(option) > 0;
}

// A whole number from 1 to 100000; 0 for anything else, which the checks refuse.
int countOf(const std::string &text)
{
    if (text.empty() || text.size() > 6
        || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int count = std::stoi(text);
    return count <= 100000 ? count : 0;
}

// Seconds from 0 to 86400 (a day); -1 for anything else, which the checks refuse.
int secondsOf(const std::string &text)
{
    if (text.empty() || text.size() > 5
        || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const int seconds = std::stoi(text);
    return seconds <= 86400 ? seconds : -1;
}

// A threshold of zustand; 0 for anything but a whole number above 0, which the checks refuse.
std::uint64_t thresholdOf(const std::string &text)
{
    return ParseThreshold(text).value_or(0);
}

void applyOption(CommandLine &line, const std::string &option, const std::string &value)
{
    static const std::map<std::string, std::function<void(CommandLine &, const std::string &)>>
        setters = {
            {"--liste", [](CommandLine &l, const std::string &v) { l.listFile = v; }},
            {"--ordner", [](CommandLine &l, const std::string &v) { l.folder = v; }},
            {"--struktur", [](CommandLine &l, const std::string &) { l.structure = true; }},
            {"--datei", [](CommandLine &l, const std::string &v) { l.logFile = v; }},
            {"--ohne-gruppierung", [](CommandLine &l, const std::string &) { l.group = false; }},
            {"--mit-datenbanken",
             [](CommandLine &l, const std::string &) { l.ignoreDatabase = false; }},
            {"--mit-datum", [](CommandLine &l, const std::string &) { l.ignoreDate = false; }},
            {"--tsv", [](CommandLine &l, const std::string &) { l.tabSeparated = true; }},
            {"--neu", [](CommandLine &l, const std::string &) { l.onlyNew = true; }},
            {"--behalten", [](CommandLine &l, const std::string &v) { l.keep = countOf(v); }},
            {"--testen", [](CommandLine &l, const std::string &) { l.test = true; }},
            {"--warten",
             [](CommandLine &l, const std::string &v) { l.waitSeconds = secondsOf(v); }},
            {"--stand", [](CommandLine &l, const std::string &v) { l.stateFile = v; }},
            {"--ja", [](CommandLine &l, const std::string &) { l.confirmed = true; }},
            {"--filter", [](CommandLine &l, const std::string &v) { l.filter = v; }},
            {"--endung", [](CommandLine &l, const std::string &v) { l.extension = v; }},
            {"--server", [](CommandLine &l, const std::string &v) { l.server = v; }},
            {"--verlauf", [](CommandLine &l, const std::string &v) { l.historyFile = v; }},
            {"--metriken", [](CommandLine &l, const std::string &v) { l.metricsFile = v; }},
            {"--abstand",
             [](CommandLine &l, const std::string &v) { l.gapThreshold = thresholdOf(v); }},
            {"--alter",
             [](CommandLine &l, const std::string &v) { l.ageThreshold = thresholdOf(v); }},
        };
    setters.at(option)(line, value);
}

ParseResult failure(const std::string &error)
{
    return ParseResult {std::nullopt, error};
}

} // namespace

bool CommandLine::RunsOnDatabases() const
{
    const WartungCommand *entry = FindWartungCommand(command);
    return entry && entry->runsOnDatabases;
}

ParseResult ParseCommandLine(const std::vector<std::string> &arguments)
{
    CommandLine line;
    std::vector<std::string> positional;
    const WartungCommand *command = nullptr; // the list's entry of the command word
    bool optionsEnded = false; // after "--" every argument is the command or a name
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (argument == "--hilfe" || argument == "-h" || argument == "--help"))
            return ParseResult {CommandLine {}, {}};
        if (!optionsEnded && argument.size() > 2 && argument.rfind("--", 0) == 0) {
            std::string value;
            if (takesValue(argument)) {
                if (i + 1 >= arguments.size())
                    return failure("Der Option " + argument + " fehlt ihr Wert");
                value = arguments[++i];
            }
            if (argument == "--einstellungen") {
                line.settingsFolder = value;
                continue;
            }
            if (!command || command->options.count(argument) == 0)
                return failure("Unbekannte Option: " + argument);
            applyOption(line, argument, value);
            continue;
        }
        if (!command) {
            for (const WartungCommand *entry : WartungCommands())
                if (!command && entry->names && entry->names(argument, line))
                    command = entry;
            if (!command)
                return failure("Unbekannter Befehl: " + argument);
            line.command = command->command;
            continue;
        }
        positional.push_back(argument);
    }
    if (!command)
        return failure("Es wurde kein Befehl angegeben");
    if (const std::string missing = command->takeArguments(line, positional); !missing.empty())
        return failure(missing);
    return ParseResult {line, {}};
}

std::string UsageText()
{
    std::string onDatabases;
    std::string further;
    for (const WartungCommand *entry : WartungCommands())
        (entry->runsOnDatabases ? onDatabases : further) += entry->usage;
    return "Aufruf: wartung [--einstellungen ORDNER] BEFEHL [OPTIONEN] [DATENBANK ...]\n"
           "\n"
           "Befehle für Datenbanken (eine Datenbank, mehrere, oder --liste DATEI):\n"
           + onDatabases
           + "\n"
             "Weitere Befehle:\n"
           + further
           + "\n"
             "Optionen:\n"
             "  --einstellungen ORDNER  Ordner mit \"Setting.Ini\"; wird Arbeitsordner\n"
             "  --liste DATEI           Datenbankliste, ein Name je Zeile (\"-\" liest die\n"
             "                          Standardeingabe); Zeilen, die mit \"#\" beginnen,\n"
             "                          sind Kommentare\n"
             "  --warten SEKUNDEN       (Befehle für Datenbanken) bearbeitet ein anderer Lauf\n"
             "                          die Datenbank gerade, so wird bis zu SEKUNDEN auf ihn\n"
             "                          gewartet; ohne die Option oder mit 0 wird die\n"
             "                          Datenbank dann nicht bearbeitet (Rückgabewert 1)\n"
             "  --                      beendet die Optionen\n"
             "  --hilfe                 diese Hilfe anzeigen\n"
             "\n"
             "Rückgabewerte: 0 alles erfolgreich, 1 Fehler bei mindestens einer Aktion,\n"
             "2 Aufruf- oder Einstellungsfehler, 3 erfolgreich, aber die Prüfung hat Fehler "
             "gemeldet\n"
             "(log-zusammenfassung --neu: 3, wenn die neuen Einträge Datenbankfehler enthalten).\n";
}
