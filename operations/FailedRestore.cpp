#include "operations/FailedRestore.h"

#include "operations/DatabaseNames.h"
#include "operations/RestoreShutdown.h"
#include "operations/ToolCommands.h"
#include "platform/FileSwap.h"

#include <filesystem>
#include <system_error>

namespace {

// Moves the file, copying it where the folders lie on different file systems; the copy reaches the
// disk before the original goes.
bool moveAcross(const std::string &from, const std::string &to)
{
    std::string ignored;
    if (platform::MoveFile(from, to, ignored))
        return true;
    std::error_code error;
    if (!std::filesystem::copy_file(from, to, error) || !platform::SyncFile(to)) {
        std::filesystem::remove(to, error);
        return false;
    }
    platform::SyncFolder(FolderPart(to));
    std::filesystem::remove(from, error);
    return true;
}

// Where a temporary backup goes beside the database; empty when it cannot go there.
std::string placeBesideDatabase(const MaintenanceState &state, const std::string &database,
                                const std::string &backupFile)
{
    if (state.isVersion7 || !GetServerPrefix(database).empty() || FolderPart(database).empty())
        return {};
    std::string target = FolderPart(database) + FileNamePart(backupFile);
    if (std::filesystem::exists(target))
        target = platform::SideFileName(target, "neuaufbau", true);
    return moveAcross(backupFile, target) ? target : std::string();
}

} // namespace

bool ReportFailedRestore(MaintenanceContext &context, const std::string &database,
                         const std::string &backupFile, bool databaseUnchanged, bool broughtBack)
{
    const MaintenanceState &state = context.State();
    MessagesList &messages = context.Messages();
    const std::string moved = placeBesideDatabase(state, database, backupFile);
    if (!moved.empty())
        messages.Add("Die Sicherung mit den Daten wurde nach " + moved + " verschoben.");
    else if (!state.isVersion7)
        messages.Add("Die Sicherung mit den Daten liegt in " + backupFile
                     + "; ein Neustart des Rechners kann diesen Ordner leeren.");
    else
        messages.Add("Die Sicherung mit den Daten liegt in " + backupFile + ".");
    if (!broughtBack)
        messages.Add(databaseUnchanged ? kStaysShutDownFull : kDoNotRelease);
    return false;
}
