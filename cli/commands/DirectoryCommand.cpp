/*
 * Lists the databases found below a base folder, one name a line on standard output, with names
 * that would break this form reported on standard error instead. It opens no session and reads no
 * settings: the folder, filter, extension and server name come from the command line or from
 * defaults.
 */
#include "cli/commands/DirectoryCommand.h"

#include "cli/WartungTool.h"
#include "discovery/DatabasesFromDirectories.h"
#include "discovery/DirectoryScanner.h"

#include <ostream>

namespace {

bool isWord(const std::string &word, CommandLine &)
{
    return word == "verzeichnis";
}

// Checks only the number of arguments, not whether the folder exists. An empty return means the
// arguments were accepted; other text is the error message.
std::string takeArguments(CommandLine &line, const std::vector<std::string> &arguments)
{
    if (arguments.size() != 1)
        return "Der Befehl verzeichnis braucht genau einen Basisordner";
    line.baseFolder = arguments.front();
    return {};
}

// The name on one line: its CR and LF written as "\r" and "\n".
std::string withVisibleLineBreaks(const std::string &name)
{
    // A name made of A, a line feed and B comes out as the four characters A, backslash, n, B,
    // which keeps the warning on one line. A backslash already in the name is not doubled, so the
    // text is for reading and cannot be turned back for certain.
    std::string shown;
    for (const char c : name)
        shown += c == '\r'   ? std::string("\\r")
                 : c == '\n' ? std::string("\\n")
                             : std::string(1, c);
    return shown;
}

int run(WartungTool &tool, const CommandLine &commandLine)
{
    const std::string filter = commandLine.filter.value_or(kInitialDatabaseFilter);
    // The argument of value_or is evaluated in any case, so the computer name is fetched even when
    // --server is given.
    const std::string server = commandLine.server.value_or(GetLocalComputerName());
    for (const std::string &name : DatabaseNamesFromDirectories(
             commandLine.baseFolder, filter, commandLine.extension.value_or(""), server)) {
        // One name a line: a name holding a line break would read back as two wrong names.
        if (name.find_first_of("\r\n") == std::string::npos)
            tool.Out() << name << '\n';
        else
            tool.Err()
                << "wartung: Warnung: übersprungen, weil der Name einen Zeilenumbruch enthält: "
                << withVisibleLineBreaks(name) << '\n';
    }
    // Skipped names and an empty listing are both success; a caller learns of skipped names only
    // from standard error.
    return WartungTool::kSuccess;
}

} // namespace

const WartungCommand &DirectoryCommand()
{
    static const WartungCommand command {
        .command = CommandLine::Command::Directory,
        .names = isWord,
        .options = {"--filter", "--endung", "--server"},
        .runsOnDatabases = false,
        .catchesStopSignals = false,
        .usage = "  verzeichnis BASISORDNER [--filter MASKE] [--endung ENDUNG] [--server NAME]\n"
                 "                      Datenbanken unterhalb eines Ordners auflisten\n",
        .takeArguments = takeArguments,
        .run = run,
    };
    return command;
}
