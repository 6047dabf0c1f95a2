#include "operations/LocalServer.h"

#include "operations/DatabaseNames.h"
#include "platform/FileLocks.h"
#include "platform/TextRules.h"
#include "server/BackupServiceRunner.h"
#include "server/FirebirdConnection.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

// A local name (a path or an alias of this machine) that the local server can be asked for.
bool servedLocally(const std::string &database)
{
    return ThroughLocalServer(database) != database;
}

std::string absolutePath(const std::string &path)
{
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.lexically_normal().string();
}

// The database's name for this step: through the server where it holds the database.
std::string nameForStep(MaintenanceContext &context, const std::string &database)
{
    if (HoldOn(context.State(), database) != DatabaseHold::eLocalServer)
        return database;
    const std::string served = ThroughLocalServer(database);
    context.Messages().Add(ThroughServerLine(served));
    return served;
}

// After a direct try: the answer says another engine holds the database, and that is the server.
bool heldByServer(const MaintenanceState &state, const std::string &database,
                  const std::string &answer)
{
    return HeldByAnotherEngine(answer) && HoldOn(state, database) == DatabaseHold::eLocalServer;
}

} // namespace

std::string ThroughLocalServer(const std::string &database)
{
    if (database.empty() || !GetServerPrefix(database).empty())
        return database;
    // A name with a colon that is not a server's (a drive, "inet://...") is left to the client.
    if (database.find(':') != std::string::npos)
        return database;
    std::filesystem::path path(database);
    const bool alias = database.find('/') == std::string::npos && !std::filesystem::exists(path);
    if (alias)
        return "localhost:" + database;
    return "localhost:" + absolutePath(database);
}

DatabaseHold HoldOn(const MaintenanceState &state, const std::string &database)
{
    if (!servedLocally(database) || !platform::FileLockedByOtherProcess(database))
        return DatabaseHold::eNone;
    try {
        FirebirdConnection connection(SharedFirebirdLibrary(), state.adminUser,
                                      state.adminPassword);
        connection.Open(ThroughLocalServer(database));
        connection.Close();
    } catch (const FirebirdError &error) {
        // A server that answers with another refusal (a database shut down, wrong credentials)
        // is the one that holds the file: its refusal is the step's answer then. Without the
        // client library (code 0) nobody can tell, and nothing is risked.
        if (error.Code() == 0 || error.Code() == isc_network_error
            || HeldByAnotherEngine(error.what()))
            return DatabaseHold::eOtherProgram;
    }
    return DatabaseHold::eLocalServer;
}

bool HeldByAnotherEngine(const std::string &answer)
{
    const std::string text = platform::AsciiLowerText(answer);
    return text.find("database already opened with engine instance") != std::string::npos
           || text.find("during \"lock\" operation") != std::string::npos;
}

std::string ThroughServerLine(const std::string &served)
{
    return "Der laufende Firebird-Server hält die Datenbank geöffnet; dieser Schritt läuft über "
           "den Server: "
           + served;
}

void RunToolOnDatabase(MaintenanceContext &context, const std::string &database,
                       const std::function<std::string(const std::string &name)> &commandLine)
{
    const std::string name = nameForStep(context, database);
    context.RunTool(commandLine(name));
    const MaintenanceState &state = context.State();
    std::string answer;
    for (const std::string &line : state.outputLines)
        answer += line + "\n";
    if (name != database || !heldByServer(state, database, answer))
        return;
    const std::string served = ThroughLocalServer(database);
    context.Messages().Add(ThroughServerLine(served));
    context.RunTool(commandLine(served));
}

int RunServiceOnDatabase(MaintenanceContext &context, const std::string &database,
                         const std::string &backupPath, bool isBackup,
                         const std::function<void()> &beforeRetry)
{
    const MaintenanceState &state = context.State();
    const std::string name = nameForStep(context, database);
    const int code
        = RunBackupServiceWithPath(name, name == database ? backupPath : absolutePath(backupPath),
                                   isBackup, state.adminUser, state.adminPassword);
    if (name != database || code != cServiceFailed
        || !heldByServer(state, database, LastServiceError()))
        return code;
    if (beforeRetry)
        beforeRetry();
    const std::string served = ThroughLocalServer(database);
    context.Messages().Add(ThroughServerLine(served));
    return RunBackupServiceWithPath(served, absolutePath(backupPath), isBackup, state.adminUser,
                                    state.adminPassword);
}

std::string HeldByOtherProgramLine(const std::string &step)
{
    return "Ein anderes Programm als der laufende Firebird-Server hält die Datenbankdatei "
           "geöffnet; "
           + step + " läuft erst, wenn es sie freigibt.";
}

bool RefuseRestoreOverHeldDatabase(MaintenanceContext &context, const std::string &database,
                                   const std::string &step)
{
    if (HoldOn(context.State(), database) != DatabaseHold::eOtherProgram)
        return false;
    context.Messages().Add(HeldByOtherProgramLine(step));
    return true;
}
