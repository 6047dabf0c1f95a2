#pragma once

#include "operations/ChainRules.h"
#include "operations/PhysicalBackupHeader.h"
#include "runs/MaintenanceContext.h"

#include <optional>
#include <string>
#include <vector>

class FirebirdConnection;

// The command lines of Firebird's nbackup tool, and what a physical backup reads from the database
// through the client library.
//
// Physical backups always run through the nbackup tool of the tools folder on the database server
// itself, never through the service manager's nbackup: on servers before 3.0.12 a service call of
// it that fails before it opens the database closes the server's listening socket, and the server
// takes no connection until it is restarted. nbackup takes a local path or "localhost:" + path
// (it reads the file itself), creates its file exclusively, and removes a partial file on an error
// or on SIGTERM, after which it unlocks the database. It is never killed: SIGKILL leaves the
// database in backup lock.
//
// Like gfix and gbak, the command lines name the user with -User and the password with -Password;
// the tool runner cuts the password out of the command line and hands it to nbackup as
// ISC_PASSWORD, which the client library inside nbackup reads.

inline constexpr const char *kNbackupFileName = "nbackup";

// The tool's path as the first word of a command line, as for gfix and gbak: the tools folder
// directly followed by "nbackup", in double quotes when it holds a blank or a tab.
std::string NbackupProgram(const MaintenanceState &state);

// nbackup -User <user> -Password <password> -B <level> "<database>" "<file>"
std::string NbackupBackupCommandLine(const MaintenanceState &state, int level,
                                     const std::string &database, const std::string &file);
// nbackup -R "<target>" "<level 0>" "<level 1>" ...: the target must not exist.
std::string NbackupRestoreCommandLine(const MaintenanceState &state, const std::string &target,
                                      const std::vector<std::string> &files);
// nbackup -User <user> -Password <password> -UN "<database>": ends a backup lock, writing the
// delta back.
std::string NbackupUnlockCommandLine(const MaintenanceState &state, const std::string &database);

// Whether nbackup can take the name: a local path or "localhost:" + path (any letter case).
// Other servers are refused: nbackup reads the database file itself.
bool NbackupReachesName(const std::string &database);
inline constexpr const char *kPhysicalBackupOnServerOnly
    = "Stufensicherungen laufen auf dem Datenbankserver selbst; die Datenbank muss ein lokaler "
      "Pfad oder localhost: sein: ";

// Reads through an open connection (each in a read-only transaction of its own, which it ends):
// MON$DATABASE.MON$BACKUP_STATE; the rows of RDB$BACKUP_HISTORY, oldest first; the server's
// engine version ("3.0.11"). Throw FirebirdError as the connection does; a backup state outside 0
// to 2 is thrown as a FirebirdError with a German text.
PhysicalBackupState ReadBackupState(FirebirdConnection &connection);
std::vector<BackupHistoryRow> ReadBackupHistory(FirebirdConnection &connection);
std::string ReadEngineVersion(FirebirdConnection &connection);
