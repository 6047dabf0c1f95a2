#include "operations/BackupActions.h"

#include "operations/BackupRestore.h"
#include "operations/RestoreQuestion.h"
#include "platform/FolderText.h"
#include "runs/RunDriver.h"

void ExecuteBackupAction(MaintenanceContext &context, DatabaseSelection &selection,
                         BackupDialogs &dialogs, BackupDirection direction,
                         const Operation &operation, bool askBeforeRestore)
{
    const bool ask = askBeforeRestore && direction == BackupDirection::Restore;
    if (context.State().isVersion7) {
        if (!ask || ConfirmRestore(context, selection, {}))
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
    if (ask && !ConfirmRestore(context, selection, {folder, mirror}))
        return;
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
    ExecuteBackupAction(context, selection, dialogs, BackupDirection::Restore, DoRestore, true);
}
