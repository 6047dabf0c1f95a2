#include "cli/CommandLine.h"

#include "health/HealthVerdict.h"

#include <functional>
#include <map>
#include <set>

namespace {

using Command = CommandLine::Command;

// The commands besides the per-database actions of the table.
const std::map<std::string, Command> &commandNames()
{
    static const std::map<std::string, Command> names = {
        {"sichern", Command::Backup},
        {"wiederherstellen", Command::Restore},
        {"log-zusammenfassung", Command::LogSummary},
        {"dienst-beenden", Command::StopServer},
        {"dienst-starten", Command::StartServer},
        {"verzeichnis", Command::Directory},
        {"zustand", Command::Health},
        {"aufraeumen", Command::CleanUp},
    };
    return names;
}

// The options each command accepts besides --liste for the database commands.
std::set<std::string> optionsOf(Command command)
{
    switch (command) {
    case Command::Backup:
        return {"--ordner", "--struktur", "--liste", "--behalten",
                "--testen", "--metriken", "--warten"};
    case Command::Restore:
        return {"--ordner", "--struktur", "--liste", "--warten"};
    case Command::LogSummary:
        return {
            "--datei", "--ohne-gruppierung", "--mit-datenbanken", "--mit-datum", "--tsv", "--neu",
            "--stand", "--metriken"};
    case Command::StopServer:
        return {"--ja"};
    case Command::Directory:
        return {"--filter", "--endung", "--server"};
    case Command::Health:
        return {"--tsv", "--abstand", "--alter", "--liste", "--verlauf", "--metriken"};
    case Command::StartServer:
    case Command::Help:
        return {};
    default:
        return {"--liste", "--warten"};
    }
}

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

// Checks what the command needs besides its options.
std::string missingArguments(const CommandLine &line, const std::vector<std::string> &positional)
{
    if (line.command == Command::Directory) {
        if (positional.size() != 1)
            return "Der Befehl verzeichnis braucht genau einen Basisordner";
        return {};
    }
    if (line.command == Command::Health) {
        if (line.gapThreshold == 0u)
            return "Der Wert von --abstand muss eine ganze Zahl über 0 sein";
        if (line.ageThreshold == 0u)
            return "Der Wert von --alter muss eine ganze Zahl über 0 sein (Minuten)";
    }
    if (line.RunsOnDatabases() || line.command == Command::Health) {
        if (line.keep && *line.keep < 1)
            return "Der Wert von --behalten muss eine ganze Zahl von 1 bis 100000 sein";
        if (line.waitSeconds < 0)
            return "Der Wert von --warten muss eine ganze Zahl von 0 bis 86400 sein (Sekunden)";
        if (line.test && !line.keep)
            return "Die Option --testen gilt nur zusammen mit --behalten";
        if (positional.empty() && !line.listFile)
            return "Es muss eine Datenbank oder --liste angegeben werden";
        if (!positional.empty() && line.listFile)
            return "Datenbanken und --liste können nicht zusammen angegeben werden";
        return {};
    }
    if (!positional.empty())
        return "Unerwartetes Argument: " + positional.front();
    if (line.stateFile && !line.onlyNew)
        return "Die Option --stand gilt nur zusammen mit --neu";
    if (line.command == Command::LogSummary && line.metricsFile && !line.onlyNew)
        return "Die Option --metriken gilt nur zusammen mit --neu";
    return {};
}

} // namespace

bool CommandLine::RunsOnDatabases() const
{
    switch (command) {
    case Command::OnDatabases:
    case Command::Backup:
    case Command::Restore:
    case Command::CleanUp:
        return true;
    default:
        return false;
    }
}

ParseResult ParseCommandLine(const std::vector<std::string> &arguments)
{
    CommandLine line;
    std::vector<std::string> positional;
    bool commandSeen = false;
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
            if (!commandSeen || optionsOf(line.command).count(argument) == 0)
                return failure("Unbekannte Option: " + argument);
            applyOption(line, argument, value);
            continue;
        }
        if (!commandSeen) {
            if (const DatabaseAction *action = FindDatabaseAction(argument)) {
                line.command = Command::OnDatabases;
                line.action = action;
                commandSeen = true;
                continue;
            }
            const auto found = commandNames().find(argument);
            if (found == commandNames().end())
                return failure("Unbekannter Befehl: " + argument);
            line.command = found->second;
            commandSeen = true;
            continue;
        }
        positional.push_back(argument);
    }
    if (!commandSeen)
        return failure("Es wurde kein Befehl angegeben");
    if (const std::string missing = missingArguments(line, positional); !missing.empty())
        return failure(missing);
    if (line.command == Command::Directory)
        line.baseFolder = positional.front();
    else
        line.databases = positional;
    return ParseResult {line, {}};
}

std::string UsageText()
{
    std::string perDatabase;
    for (const DatabaseAction &action : DatabaseActions())
        perDatabase += UsageLine(action);
    return "Aufruf: wartung [--einstellungen ORDNER] BEFEHL [OPTIONEN] [DATENBANK ...]\n"
           "\n"
           "Befehle für Datenbanken (eine Datenbank, mehrere, oder --liste DATEI):\n"
           + perDatabase
           + "  sichern [--ordner ORDNER] [--struktur] [--behalten N [--testen]]\n"
             "                      Sicherung durchführen; mit --behalten erhält jede\n"
             "                      Sicherung einen Zeitstempel im Namen, und nur die N\n"
             "                      neuesten jeder Datenbank bleiben; --testen stellt jede\n"
             "                      Sicherung probeweise wieder her und prüft sie\n"
             "  wiederherstellen [--ordner ORDNER] [--struktur]\n"
             "                      Datenbank(en) aus einer Sicherung wiederherstellen\n"
             "  aufraeumen          nur aufräumen, was ein getöteter Lauf an der/den\n"
             "                      Datenbank(en) hinterlassen hat (das tut jeder Lauf\n"
             "                      vor seinem ersten Schritt): Seitendateien und\n"
             "                      unfertige Sicherungen entfernen, die Datenbank in den\n"
             "                      vorgefundenen Zustand zurückbringen\n"
             "\n"
             "Weitere Befehle:\n"
             "  log-zusammenfassung [--datei DATEI] [--ohne-gruppierung] [--mit-datenbanken]\n"
             "                      [--mit-datum] [--tsv] [--neu [--stand DATEI]]\n"
             "                      Logdatei des Servers zusammenfassen; mit --neu nur die\n"
             "                      Einträge seit dem letzten Aufruf mit --neu (Rückgabewert 3,\n"
             "                      wenn darunter Einträge vom Typ \"Database\" sind)\n"
             "  dienst-beenden --ja Firebird-Dienst beenden\n"
             "  dienst-starten      Firebird-Dienst starten\n"
             "  verzeichnis BASISORDNER [--filter MASKE] [--endung ENDUNG] [--server NAME]\n"
             "                      Datenbanken unterhalb eines Ordners auflisten\n"
             "  zustand [--tsv] [--abstand N] [--alter MINUTEN] [--metriken DATEI]\n"
             "          [--verlauf DATEI] DATENBANK... | --liste DATEI\n"
             "                      Zustand der Datenbank(en): Transaktionszähler, Abstand,\n"
             "                      Sweep, Forced Writes, Abschaltung, älteste Transaktion;\n"
             "                      Rückgabewert 3 bei Warnung oder Kritisch, 1 wenn eine\n"
             "                      Datenbank nicht gelesen werden konnte; --metriken schreibt\n"
             "                      die Zahlen für Prometheus, --verlauf hängt je Datenbank\n"
             "                      eine Zeile mit Zeitstempel an\n"
             "\n"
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
