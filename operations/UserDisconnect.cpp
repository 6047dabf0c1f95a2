#include "operations/UserDisconnect.h"

#include "operations/LocalServer.h"
#include "operations/ToolCommands.h"

namespace {

void runGfixSwitches(MaintenanceContext &context, const std::string &database,
                     const std::string &switches)
{
    RunToolOnDatabase(context, database, [&context, &switches](const std::string &name) {
        return GfixCommandLine(context.State(), switches, name);
    });
}

} // namespace

void DisconnectAllUsers(MaintenanceContext &context, const std::string &database)
{
    runGfixSwitches(context, database, "-shut -force 1");
}

void Release(MaintenanceContext &context, const std::string &database, const std::string &mode)
{
    runGfixSwitches(context, database, mode.empty() ? "-online" : "-online " + mode);
}
