#include "operations/BackupActions.h"

#include "app/MainWindowRules.h"
#include "app/RunDriver.h"
#include "operations/BackupRestore.h"

namespace {

using AskFunction = bool (BackupDialogs::*)(std::string &, bool &);

void Execute(MaintenanceContext &context, DatabaseSelection &selection, BackupDialogs &dialogs,
             AskFunction ask, const Operation &operation)
{
    if (context.State().isVersion7) {
        RunOnSelection(context, selection, operation);
        return;
    }
    std::string folder = context.State().backupFolder;
    bool mirror = true;
    if (!(dialogs.*ask)(folder, mirror))
        return;
    AddTrailingBackslash(folder);
    RunOnSelection(context, selection, operation, folder, mirror ? "1" : "0");
}

} // namespace

void acDoBackupExecute(MaintenanceContext &context, DatabaseSelection &selection,
                       BackupDialogs &dialogs)
{
    Execute(context, selection, dialogs, &BackupDialogs::AskBackupTarget, DoBackup);
}

void acDoRestoreExecute(MaintenanceContext &context, DatabaseSelection &selection,
                        BackupDialogs &dialogs)
{
    Execute(context, selection, dialogs, &BackupDialogs::AskRestoreSource, DoRestore);
}
