#pragma once

#include "operations/DatabaseActions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the command-line tool was asked to do, read from its arguments.
struct CommandLine
{
    enum class Command {
        Help,
        OnDatabases, // a per-database action of operations/DatabaseActions.h: `action`
        Backup,
        Restore,
        LogSummary,
        StopServer,
        StartServer,
        Directory,
        Health,
        CleanUp,
    };

    Command command = Command::Help;
    const DatabaseAction *action = nullptr; // the table's row with Command::OnDatabases
    std::optional<std::string> settingsFolder; // --einstellungen
    std::vector<std::string> databases; // the database arguments
    std::optional<std::string> listFile; // --liste ("-" = standard input)

    std::optional<std::string> folder; // --ordner (backup and restore)
    bool structure = false; // --struktur (mirror folders)
    std::optional<int> keep; // --behalten N: stamped backups, the N newest of each database stay
    bool test = false; // --testen: restore and validate each stamped backup
    // --warten SEKUNDEN: how long a run waits for another run on the same database (0: refuses at
    // once); -1 when the value given was no whole number from 0 to 86400
    int waitSeconds = 0;

    std::optional<std::string> logFile; // --datei
    bool group = true; // cleared by --ohne-gruppierung
    bool ignoreDatabase = true; // cleared by --mit-datenbanken
    bool ignoreDate = true; // cleared by --mit-datum
    bool tabSeparated = false; // --tsv
    bool onlyNew = false; // --neu: only what the log gained since the last --neu
    std::optional<std::string> stateFile; // --stand (with --neu)

    bool confirmed = false; // --ja

    std::string baseFolder; // verzeichnis BASISORDNER
    std::optional<std::string> filter; // --filter
    std::optional<std::string> extension; // --endung
    std::optional<std::string> server; // --server

    // zustand: thresholds for this call; 0 when the value given was no whole number above 0
    std::optional<std::uint64_t> gapThreshold; // --abstand N
    std::optional<std::uint64_t> ageThreshold; // --alter MINUTEN
    std::optional<std::string> historyFile; // --verlauf DATEI (zustand)
    std::optional<std::string> metricsFile; // --metriken DATEI (Prometheus text format)

    // The commands that run on databases: the table's, backup, restore and clean-up.
    bool RunsOnDatabases() const;
};

struct ParseResult
{
    std::optional<CommandLine> commandLine;
    std::string error; // German; set when commandLine is empty
};

// Reads the arguments after the program name.
ParseResult ParseCommandLine(const std::vector<std::string> &arguments);

// The usage text printed by --hilfe and after a usage error.
std::string UsageText();
