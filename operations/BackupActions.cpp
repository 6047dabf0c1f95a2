#include "operations/BackupActions.h"

#include "operations/BackupRestore.h"
#include "platform/FolderText.h"
#include "runs/RunDriver.h"

void ExecuteBackupAction(MaintenanceContext &context, DatabaseSelection &selection,
                         BackupDialogs &dialogs, BackupDirection direction,
                         const Operation &operation)
{
    if (context.State().isVersion7) {
        RunOnSelection(context, selection, operation);
        return;
    }
    std::string folder = context.State().backupFolder;
    bool mirror = true;
    const bool confirmed = direction == BackupDirection::Backup
                               ? dialogs.AskBackupTarget(folder, mirror)
                               : dialogs.AskRestoreSource(folder, mirror);
    if (!confirmed)
        return;
    AddTrailingBackslash(folder);
    RunOnSelection(context, selection, operation, folder, mirror ? "1" : "0");
}

void acDoBackupExecute(MaintenanceContext &context, DatabaseSelection &selection,
                       BackupDialogs &dialogs)
{
    ExecuteBackupAction(context, selection, dialogs, BackupDirection::Backup, DoBackup);
}

void acDoRestoreExecute(MaintenanceContext &context, DatabaseSelection &selection,
                        BackupDialogs &dialogs)
{
    ExecuteBackupAction(context, selection, dialogs, BackupDirection::Restore, DoRestore);
}
