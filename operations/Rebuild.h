#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// Rebuilds a database: disconnects all users, backs it up with gbak and restores the backup over
// it. The first tool that prints anything ends the rebuild with false; nothing is undone, and the
// backup file stays in place.
bool DoRestruct(MaintenanceContext &context, const std::string &database, const OperationTexts &);

// Where the rebuild keeps its backup: with isVersion7 beside the database on the server (extension
// ".Bak"), otherwise in the temp folder under the database's file name with extension ".Bak".
std::string RebuildBackupFile(const MaintenanceState &state, const std::string &database);

// tools folder + "gbak -b " / "gbak -rep " + file arguments + " -User " + user + " -Password " +
// password.
std::string RebuildBackupCommandLine(const MaintenanceState &state, const std::string &database,
                                     const std::string &backupFile);
std::string RebuildRestoreCommandLine(const MaintenanceState &state, const std::string &database,
                                      const std::string &backupFile);
