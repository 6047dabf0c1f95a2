#pragma once

#include "operations/BackupRestore.h"
#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"

#include <string>

// What the backup and restore actions ask the user before a run with the isVersion7 flag off. The
// program shows TfmBackup and TfmRestore; suites answer from a script.
class BackupDialogs
{
public:
    virtual ~BackupDialogs() = default;

    // Shows TfmBackup with the folder and the mirror check box as given; true when it ended with
    // OK, and then folder and mirrorFolders hold the user's choice.
    virtual bool AskBackupTarget(std::string &folder, bool &mirrorFolders) = 0;
    // The same with TfmRestore, which fills its folder itself.
    virtual bool AskRestoreSource(std::string &folder, bool &mirrorFolders) = 0;
};

// The handlers of the main window's actions acDoBackup and acDoRestore: with the isVersion7 flag
// off they ask for the folder and the mirror choice (a cancelled dialog starts no run), then hand
// the run driver DoBackup or DoRestore with that target captured: the folder through
// AddTrailingBackslash and the mirror choice. Before a restore that would replace databases,
// acDoRestoreExecute asks (ConfirmRestore); No starts no run.
void acDoBackupExecute(MaintenanceContext &context, DatabaseSelection &selection,
                       BackupDialogs &dialogs);
// The steps of those handlers with the operation given (DoBackup or DoRestore, or one that watches
// it), for callers that need each database's result; it is called with the target chosen (an empty
// one with the isVersion7 flag on). The restore question is asked only when askBeforeRestore is
// set: the command-line tool's restore is explicit already.
enum class BackupDirection { Backup, Restore };
void ExecuteBackupAction(MaintenanceContext &context, DatabaseSelection &selection,
                         BackupDialogs &dialogs, BackupDirection direction,
                         const BackupOperation &operation, bool askBeforeRestore = false);
void acDoRestoreExecute(MaintenanceContext &context, DatabaseSelection &selection,
                        BackupDialogs &dialogs);
