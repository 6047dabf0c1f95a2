#include "operations/ReplacementStart.h"

#include "operations/DatabaseFileCheck.h"
#include "operations/RestoreShutdown.h"
#include "operations/ToolCommands.h"
#include "operations/UserDisconnect.h"

std::optional<ReplacementStart> StartReplacement(MaintenanceContext &context,
                                                 const std::string &database,
                                                 const std::string &action,
                                                 const std::function<std::string()> &backupFileName,
                                                 std::optional<SideRestore> &restore)
{
    if (RefuseQuotedName(context, database) || RefuseUnusableDatabaseFile(context, database)
        || RefuseUnusableTempFolder(context))
        return std::nullopt;
    ReplacementStart start;
    start.backupFile = backupFileName();
    if (!TakeBackupFileLock(context, start.backupFile))
        return std::nullopt;
    MessagesList &messages = context.Messages();
    messages.Add("Beginne " + action + " von " + database);
    restore.emplace(context, database);
    if (!restore->CheckRoom())
        return std::nullopt;
    messages.Add("Alle Benutzer werden von der Datenbank getrennt");
    start.modeBefore = ShutdownModeBefore(context.State(), database);
    context.NextToolLeaves(kDatabaseMaybeDisconnected);
    DisconnectAllUsers(context, database);
    return start;
}
