#pragma once

#include "cli/CommandLine.h"

#include <set>
#include <string>
#include <vector>

class WartungTool;

// One command of wartung, in a file of its own under cli/commands/: the words that name it, the
// options it takes, its lines of the usage text and its run. The parser, the usage text and the
// tool's dispatch read them from the one list, WartungCommands(); a command that is not in the list
// is no command.
struct WartungCommand
{
    CommandLine::Command command;
    // Whether word names this command; sets what the word chooses besides (the table's row). Null
    // for help, which no word names (--hilfe).
    bool (*names)(const std::string &word, CommandLine &line);
    std::set<std::string> options; // the options it takes besides --einstellungen and --hilfe
    // Takes DATENBANK ... or --liste: its usage stands among the commands for databases.
    bool runsOnDatabases;
    // SIGTERM, SIGINT and SIGHUP end its run the orderly way (main catches them).
    bool catchesStopSignals;
    std::string usage; // its lines of the usage text, each ending in a line break
    // Checks the arguments that are no options and keeps them in line; the German reason when they
    // do not fit the command.
    std::string (*takeArguments)(CommandLine &line, const std::vector<std::string> &arguments);
    int (*run)(WartungTool &tool, const CommandLine &line);
};

// Every command of wartung, in the order of the usage text.
const std::vector<const WartungCommand *> &WartungCommands();

// The list's entry of a command; nullptr for a value the list does not hold.
const WartungCommand *FindWartungCommand(CommandLine::Command command);

// The argument checks the commands share. Commands for databases: the values of --behalten and
// --warten, --testen only with --behalten, and databases or --liste but not both; the databases
// are kept.
std::string TakeDatabaseArguments(CommandLine &line, const std::vector<std::string> &arguments);
// Commands without arguments.
std::string TakeNoArguments(CommandLine &line, const std::vector<std::string> &arguments);
