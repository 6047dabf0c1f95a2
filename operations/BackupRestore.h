#pragma once

#include "operations/BackupTarget.h"
#include "runs/MaintenanceContext.h"

#include <functional>
#include <string>

// Backing databases up into a folder and restoring them from it. With the isVersion7 flag on the
// backup file lies beside the database on the server and the server's backup service is tried
// first; where it cannot be reached, gbak takes over with the service-manager switch.

// The backup file of a database: beside it (isVersion7, the target unused), or in the target's
// folder, either under the database's file name alone or, with mirrored folders, under its whole
// path without server and drive; always with the extension ".Bak".
std::string BackupFileName(const MaintenanceState &state, const std::string &database,
                           const BackupTarget &target);
// The same name as the restore forms it: the extension removed, then ".Bak" appended.
std::string RestoreFileName(const MaintenanceState &state, const std::string &database,
                            const BackupTarget &target);

// Per-database operations with the target the action chose (unused with the isVersion7 flag on);
// the action captures it in the run's operation. A database whose backup file an earlier database
// of the same run used already is refused with a line and fails; nothing is overwritten.
bool DoBackup(MaintenanceContext &context, const std::string &database, const BackupTarget &target);
// DoBackup, DoRestore, or an operation that watches one of them.
using BackupOperation = std::function<bool(MaintenanceContext &context, const std::string &database,
                                           const BackupTarget &target)>;
// The steps of DoBackup for a backup file given as a full path on this machine: the access rights,
// the report lines, the file's folder created, then the backup. With the isVersion7 flag on, the
// server's service manager writes the file (the service first, then gbak -se), so the path must be
// one the server reaches and may write to: for a database on this machine's server it is the same
// folder.
bool BackupIntoFile(MaintenanceContext &context, const std::string &database,
                    const std::string &backupFile);

// Restores beside the database and puts the restored one in its place only when proven (see
// SideRestore). A database of this machine that exists is first shut down without forcing anyone
// off; when others are attached the restore is refused and nothing changes. After a failed restore
// a database it shut down is released again.
bool DoRestore(MaintenanceContext &context, const std::string &database,
               const BackupTarget &target);

inline constexpr const char *kRightsFailed = "Fehler beim Setzen der Rechte für Interbase XE";
inline constexpr const char *kBackupDone = "Sicherung abgeschlossen";
inline constexpr const char *kRestoreDone = "Wiederherstellung abgeschlossen";
inline constexpr const char *kServiceRestoreUnproven
    = "Die Wiederherstellung durch den Server endete ohne ihre Abschlussmeldung und gilt als "
      "fehlgeschlagen.";
inline constexpr const char *kQuotedBackupFileName
    = "Der Name der Sicherungsdatei darf kein Anführungszeichen enthalten: ";
