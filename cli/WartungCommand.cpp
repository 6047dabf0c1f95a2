#include "cli/WartungCommand.h"

#include "cli/commands/BackupCommand.h"
#include "cli/commands/CleanUpCommand.h"
#include "cli/commands/DatabaseActionCommand.h"
#include "cli/commands/DirectoryCommand.h"
#include "cli/commands/HealthCommand.h"
#include "cli/commands/HelpCommand.h"
#include "cli/commands/LogSummaryCommand.h"
#include "cli/commands/RestoreCommand.h"
#include "cli/commands/StartServerCommand.h"
#include "cli/commands/StopServerCommand.h"

const std::vector<const WartungCommand *> &WartungCommands()
{
    static const std::vector<const WartungCommand *> commands = {
        &HelpCommand(),      &DatabaseActionCommand(), &BackupCommand(),     &RestoreCommand(),
        &CleanUpCommand(),   &LogSummaryCommand(),     &StopServerCommand(), &StartServerCommand(),
        &DirectoryCommand(), &HealthCommand(),
    };
    return commands;
}

const WartungCommand *FindWartungCommand(CommandLine::Command command)
{
    for (const WartungCommand *entry : WartungCommands())
        if (entry->command == command)
            return entry;
    return nullptr;
}

std::string TakeDatabaseArguments(CommandLine &line, const std::vector<std::string> &arguments)
{
    if (line.keep && *line.keep < 1)
        return "Der Wert von --behalten muss eine ganze Zahl von 1 bis 100000 sein";
    if (line.waitSeconds < 0)
        return "Der Wert von --warten muss eine ganze Zahl von 0 bis 86400 sein (Sekunden)";
    if (line.test && !line.keep)
        return "Die Option --testen gilt nur zusammen mit --behalten";
    if (arguments.empty() && !line.listFile)
        return "Es muss eine Datenbank oder --liste angegeben werden";
    if (!arguments.empty() && line.listFile)
        return "Datenbanken und --liste können nicht zusammen angegeben werden";
    line.databases = arguments;
    return {};
}

std::string TakeNoArguments(CommandLine &, const std::vector<std::string> &arguments)
{
    if (!arguments.empty())
        return "Unerwartetes Argument: " + arguments.front();
    return {};
}
