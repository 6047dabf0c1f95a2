/*
 * Puts each step of an operation on the route that RouteOf gives for its database, and finds out
 * whether another program holds the file. The route is asked for the database itself, even when a
 * target beside it is worked on; NameOnRoute then turns the target's name into the one that route
 * uses. RunToolOnDatabase hands that name to a callback, and GbakFilesOnRoute takes such a name
 * and decides who touches the backup file. RefuseRestoreOverHeldDatabase has to come before a
 * restore starts, since it only looks and reports.
 */
#include "operations/LocalServer.h"

#include "health/LocalServerStreams.h"
#include "operations/DatabaseNames.h"
#include "platform/FileAccess.h"
#include "platform/FileLocks.h"
#include "platform/ListeningProcesses.h"
#include "platform/ProcessId.h"
#include "platform/TextRules.h"
#include "server/BackupServiceRunner.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Normalises by text alone: /a/./b/../c becomes /a/c. On failure the path comes back as given.
std::string absolutePath(const std::string &path)
{
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.lexically_normal().string();
}

} // namespace

bool HeldByAnotherEngine(const std::string &answer)
{
    // The searched phrases are in small letters because the answer is lowered first.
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
        // Without the reset, the exit code of an earlier tool would pass for the result of this
        // step.
        state.toolExitCode.reset();
        return;
    }
    context.RunTool(
        commandLine(NameOnRoute(context.State(), database, target.empty() ? database : target)));
}

bool LocalServerWritesBackup(const MaintenanceState &state, const std::string &database,
                             const std::string &backupFile)
{
    // A backup file with a server prefix is not a path on this machine, so the route is not even
    // asked.
    return GetServerPrefix(backupFile).empty()
           && RouteOf(state, database).route == LocalRoute::eLocalServer;
}

std::string GbakFilesOnRoute(const std::string &name, const std::string &backupFile,
                             bool backupDirection, bool isVersion7)
{
    const std::string prefix = GetServerPrefix(name);
    // The size test guards the index after the prefix. "localhost:/db/a.fdb" qualifies, while
    // "localhost:employee" has no slash there and takes the plain way.
    const bool serverHere = prefix == "localhost:" && name.size() > prefix.size()
                            && name[prefix.size()] == '/' && GetServerPrefix(backupFile).empty();
    if (!serverHere)
        return BuildGbakFiles(name, backupFile, backupDirection, isVersion7);
    const std::string path = absolutePath(backupFile);
    // The check uses the absolute path, the same one that is later handed to the server.
    const bool serverMay = backupDirection ? platform::UserSurelyMayReadAndWrite(path, kServerUser)
                                           : platform::UserSurelyMayRead(path, kServerUser);
    if (!serverMay)
        return BuildGbakFiles(name, backupFile, backupDirection, isVersion7);
    // With /bak/a.fbk the backup is named "localhost:/bak/a.fbk". The last argument is true here
    // whatever isVersion7 says.
    return BuildGbakFiles(name, prefix + path, backupDirection, true);
}

int RunServiceOnDatabase(MaintenanceContext &context, const std::string &database,
                         const std::string &backupPath, bool isBackup, const std::string &target)
{
    const MaintenanceState &state = context.State();
    const std::string name = target.empty() ? database : target;
    const std::string routed = NameOnRoute(context.State(), database, name);
    // A name that routing left unchanged keeps the backup path as given. A changed name means
    // another process opens the file, and a relative path would not be resolved against this
    // process's working folder there.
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
    // Where the server opened the file, no other engine holds it; the table of locks is read only
    // where it did not, or was not asked.
    const RouteDecision &route = RouteOf(state, database);
    // In this route no server is expected to hold the file, so a lock of whichever other process
    // counts.
    if (route.route == LocalRoute::eOwnEngine)
        return platform::FileLockedByOtherProcess(database);
    if (route.route != LocalRoute::eLocalServer || !route.fromFileFacts)
        return false;
    const std::vector<long> holders = platform::FlockHolders(database, true);
    // An empty list ends the check before the listening processes are looked up.
    if (holders.empty())
        return false;
    // The engines that hold it, other than this process's and the local server's.
    const auto servers = platform::ProcessesListeningOn({LocalServerPort(database).value_or(3050)});
    const long self = platform::CurrentProcessId();
    // With holders 400 and 512, self 400 and a server process 512, the result is false; a further
    // holder 731 makes it true.
    return std::any_of(holders.begin(), holders.end(), [&](long holder) {
        return holder != self
               && std::none_of(servers.begin(), servers.end(),
                               [holder](const platform::ListeningProcess &server) {
                                   return server.processId == holder;
                               });
    });
}

bool RefuseRestoreOverHeldDatabase(MaintenanceContext &context, const std::string &database,
                                   const std::string &step)
{
    if (!HeldByOtherProgram(context.State(), database))
        return false;
    // The line is added only on refusal, so the caller needs no message of its own.
    context.Messages().Add(HeldByOtherProgramLine(step));
    return true;
}
