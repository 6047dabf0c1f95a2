#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// Rebuilds a database: disconnects all users, backs it up with gbak, takes it to full shutdown
// (operations/RestoreShutdown.h) and restores the backup beside it, putting the restored database
// in its place once proven (operations/SideRestore.h). The first tool that prints anything ends the
// rebuild with false, the database unchanged and the backup file in place; the last line says the
// state the database is in. A rebuild that is stopped before the exchange brings the database back
// to the state it found.
bool DoRestruct(MaintenanceContext &context, const std::string &database);

// Where the rebuild keeps its backup: with isVersion7 beside the database on the server (extension
// ".Bak"; the run holds the lock on that file's name, so that a run of another database of the
// same name in that folder cannot write it meanwhile), otherwise in the temp folder under the
// database's file name with the run's own mark and ".Bak" ("kunde.4711-1.Bak", runs/RunFileTag.h):
// the temp folder is shared by every run of the user. Once the rebuild has succeeded, that backup
// takes the plain name "kunde.Bak" in the temp folder, so that the folder keeps the last rebuild's
// backup of each name; a failed rebuild leaves it under the run's name, which its lines give.
std::string RebuildBackupFile(const MaintenanceState &state, const std::string &database,
                              const std::string &runTag);

// tools folder + "gbak -b " / "gbak -rep " + file arguments + " -User " + user + " -Password " +
// password.
std::string RebuildBackupCommandLine(const MaintenanceState &state, const std::string &database,
                                     const std::string &backupFile);
std::string RebuildRestoreCommandLine(const MaintenanceState &state, const std::string &database,
                                      const std::string &backupFile);
