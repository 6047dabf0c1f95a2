#include "operations/LocalServer.h"

#include "platform/FileLocks.h"
#include "platform/TextRules.h"
#include "server/BackupServiceRunner.h"

#include <filesystem>
#include <system_error>

namespace {

std::string absolutePath(const std::string &path)
{
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.lexically_normal().string();
}

} // namespace

bool HeldByAnotherEngine(const std::string &answer)
{
    const std::string text = platform::AsciiLowerText(answer);
    return text.find("database already opened with engine instance") != std::string::npos
           || text.find("during \"lock\" operation") != std::string::npos;
}

void RunToolOnDatabase(MaintenanceContext &context, const std::string &database,
                       const std::function<std::string(const std::string &name)> &commandLine,
                       const std::string &target)
{
    MaintenanceState &state = context.State();
    const RouteDecision &route = RouteOf(state, database);
    if (route.route == LocalRoute::eRefused) {
        state.outputLines = route.refusal;
        state.toolExitCode.reset();
        return;
    }
    context.RunTool(
        commandLine(NameOnRoute(context.State(), database, target.empty() ? database : target)));
}

int RunServiceOnDatabase(MaintenanceContext &context, const std::string &database,
                         const std::string &backupPath, bool isBackup, const std::string &target)
{
    const MaintenanceState &state = context.State();
    const std::string name = target.empty() ? database : target;
    const std::string routed = NameOnRoute(context.State(), database, name);
    return RunBackupServiceWithPath(routed, routed == name ? backupPath : absolutePath(backupPath),
                                    isBackup, state.adminUser, state.adminPassword);
}

std::string HeldByOtherProgramLine(const std::string &step)
{
    return "Ein anderes Programm als der laufende Firebird-Server hält die Datenbankdatei "
           "geöffnet; "
           + step + " läuft erst, wenn es sie freigibt.";
}

bool HeldByOtherProgram(const MaintenanceState &state, const std::string &database)
{
    // The server opened the file, so no other engine holds it; the table of locks is read only
    // where the server does not.
    return RouteOf(state, database).route == LocalRoute::eOwnEngine
           && platform::FileLockedByOtherProcess(database);
}

bool RefuseRestoreOverHeldDatabase(MaintenanceContext &context, const std::string &database,
                                   const std::string &step)
{
    if (!HeldByOtherProgram(context.State(), database))
        return false;
    context.Messages().Add(HeldByOtherProgramLine(step));
    return true;
}
