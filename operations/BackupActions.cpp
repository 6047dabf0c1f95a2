#include "operations/BackupActions.h"

#include "operations/BackupRestore.h"
#include "operations/RestoreQuestion.h"
#include "platform/FolderText.h"
#include "runs/RunDriver.h"

void ExecuteBackupAction(MaintenanceContext &context, DatabaseSelection &selection,
                         BackupDialogs &dialogs, BackupDirection direction,
                         const BackupOperation &operation, bool askBeforeRestore)
{
    const bool ask = askBeforeRestore && direction == BackupDirection::Restore;
    const auto runWith = [&](const BackupTarget &target) {
        RunOnSelection(context, selection,
                       [&](MaintenanceContext &runContext, const std::string &database) {
                           return operation(runContext, database, target);
                       });
    };
    if (context.State().isVersion7) {
        if (!ask || ConfirmRestore(context, selection, {}))
            runWith({});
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
    const BackupTarget target {folder, mirror};
    if (ask && !ConfirmRestore(context, selection, target))
        return;
    runWith(target);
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
