#pragma once

#include "operations/BackupTarget.h"
#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"

#include <string>
#include <vector>

// The question the desktop program asks before a restore replaces databases: it throws away every
// change made since the backup. A database that is not there yet loses nothing and is not asked
// about; one on another machine's server, where this program cannot look, is.

// A database that a restore would replace, with the backup file it would be replaced by and the
// time that file was written ("TT.MM.JJJJ hh:mm:ss"; empty where it cannot be read from here).
struct ReplacedDatabase
{
    std::string database;
    std::string backupFile;
    std::string backupTime;
};

// The selected databases (trimmed, blank ones left out) that a restore from the target would
// replace: those whose file exists on this machine (local names and names of this machine's
// server), and every name of another machine's server. A database whose backup file is missing on
// this machine is left out: its restore fails before it touches the database.
std::vector<ReplacedDatabase> DatabasesARestoreReplaces(const MaintenanceState &state,
                                                        const std::vector<std::string> &databases,
                                                        const BackupTarget &target);

// The question's text: one database is named with its backup file and that file's time, several
// are counted.
std::string RestoreQuestionText(const std::vector<ReplacedDatabase> &replaced);

// Asks (Yes and No, No the default) when the restore would replace a database; true when nothing
// is replaced or the answer was Yes.
bool ConfirmRestore(MaintenanceContext &context, const DatabaseSelection &selection,
                    const BackupTarget &target);
