#pragma once

#include "operations/SideRestore.h"
#include "runs/MaintenanceContext.h"

#include <functional>
#include <optional>
#include <string>

// What a rebuild or repair knows once its first steps are done.
struct ReplacementStart
{
    std::string backupFile;
    std::string modeBefore; // the mode the database was in (ShutdownModeBefore)
};

// The first steps a rebuild and a repair share, in this order: a name, database file or temp
// folder that no tool can use is refused; the lock on the backup file's name (backupFileName) is
// taken; "Beginne <action> von <database>" is said; the side restore is made in `restore` and its
// room checked; the mode the database is in is read, so that a stopped run can leave it so; and
// the disconnect step (DisconnectAllUsers) runs after its line, the database's state for a stop
// during it being kDatabaseMaybeDisconnected. gfix's answer is left to the caller. None, after the
// line that says why, when the run ends before the disconnect.
std::optional<ReplacementStart> StartReplacement(MaintenanceContext &context,
                                                 const std::string &database,
                                                 const std::string &action,
                                                 const std::function<std::string()> &backupFileName,
                                                 std::optional<SideRestore> &restore);
