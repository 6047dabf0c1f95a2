#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// Physical backups of one database in chains (nbackup), as operations/ChainRules.h decides them,
// and the end of a backup lock.
//
// nbackup runs from the tools folder on the database server itself: a local path or
// "localhost:" + path; other names are refused. It always reaches the database through the local
// server ("localhost:" + the path), and reads and writes the files itself.

struct LevelBackupOptions
{
    int level = 0; // 0 starts a new chain; N builds on the newest level N-1 of the newest chain
    std::string folder; // the backup folder holding the chain folders; empty: the configured one
    int keep = 0; // after a backup, keep the newest `keep` complete chains; 0: no rotation
    bool test = false; // restore the new point into scratch, validate it and delete it
};

// Takes a level of the database into its chain folder in the backup folder. Refused before
// anything changes: a name nbackup cannot take, a database not in the backup state normal (the line
// names the state and "wartung stufen-entsperren"), a multi-file database, a level 0 for which the
// folder has less room than the database's size, a level N that DecideLevel refuses (its line).
// nbackup writes under a temporary name in the chain folder; only after it ended with 0, and the
// file's header matches the newest row of the database's history, is the file synced, renamed and
// recorded in the replaced manifest. A stop sends nbackup SIGTERM and waits for its own end; after
// any abnormal end the backup state is read, a backup lock this run left is ended (nbackup -UN),
// and the last line says the state. With keep, older chains are deleted as PlanRotation says.
bool DoLevelBackup(MaintenanceContext &context, const std::string &database,
                   const LevelBackupOptions &options);

// Ends a backup lock (nbackup -UN, which writes the delta back). True when the backup state reads
// normal afterwards, whatever nbackup's exit status; otherwise the line says the state, and where
// the folder of the database has less room than the delta, that it needs room first.
bool DoUnlockPhysicalBackup(MaintenanceContext &context, const std::string &database);

// The database's path for nbackup: the name without a "localhost:" in front (any letter case).
std::string PhysicalBackupPath(const std::string &database);

// The command that ends a backup lock, for German lines.
inline constexpr const char *kUnlockCommand = "wartung stufen-entsperren";
