#pragma once

#include "runs/MaintenanceContext.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Whether a backup may be restored from, decided before anything changes.
//
// A restore through the server's service manager (the restore service, or gbak with -se) runs gbak
// inside the server. Should the backup end early, that gbak asks for the next volume on the
// server's standard output, which a server started as a daemon has left to whatever file it opened
// next: often another database, whose first page the question then overwrites. So no restore goes
// through the service from a backup that is not proven complete:
// - a backup this process can read (a local name, or one on this machine's server) is walked
//   through to gbak's end-of-backup record (operations/BackupStructure.h);
// - a backup on another server is restored through the service only when this program saw the
//   service finish writing it (RecordServiceBackup) and has not seen a later try fail since.
// A backup that is cut off, is no gbak backup or cannot be read is refused with a German line; one
// of this machine whose structure the reader does not know is restored by the gbak tool (a process
// of its own, whose questions go to its own output) instead of the service.

enum class RestoreRoute {
    eService, // proven: the service (or gbak -se) may read it
    eGbakTool, // readable here but not proven: gbak reads the file itself, without -se
    eRefused, // no restore at all; the refusal line is in the output lines
};

// Decides the route for a restore through the service from `backupName` (with the server prefix of
// the service it goes to; a local path for the local service). On eRefused the output lines hold
// the one refusal line.
RestoreRoute ProveBackupForService(MaintenanceState &state, const std::string &backupName);

// For a restore by the gbak tool from a backup of this machine: false, with the refusal line as the
// output lines, when the backup is cut off, no gbak backup or cannot be read. A structure the
// reader does not know passes: gbak itself then tells.
bool ProveBackupForGbak(MaintenanceState &state, const std::string &backupFile);

// The restore step of a rebuild or repair: runs the gbak line that `commandLine` builds for a
// backup name and gives true when gbak proved its work (printed nothing, ended by itself with code
// 0). Where the line would go through the service (GbakUsesService), the backup is proven first:
// refused, nothing runs and the output lines hold the refusal; readable here but not proven, the
// line is built for the backup's path here, so that gbak reads the file itself.
bool RunGbakRestore(MaintenanceContext &context, const std::string &target,
                    const std::string &backupFile,
                    const std::function<std::string(const std::string &backup)> &commandLine);

// The backup's path on this machine, where this process can read it: the name itself when it is
// local, the path after the prefix of this machine's server; none for another server.
std::optional<std::string> BackupPathHere(const std::string &backupName);

// The record of backups the service wrote on other servers: in the file that
// MaintenanceState::serviceBackupRecordFile names (one line a backup: name, tab, bytes), read anew
// at every question, so that later runs and other processes share it; an entry the file cannot take
// (or where none is named) counts in this process only (MaintenanceState::serviceBackups).
void RecordServiceBackup(MaintenanceState &state, const std::string &backupName,
                         std::uint64_t bytes);
// Before a backup is written over the name: the name no longer counts as complete. False, with a
// German reason in `error`, when the record file still names it (it could not be written): the
// backup must not be written then.
bool ForgetServiceBackup(MaintenanceState &state, const std::string &backupName,
                         std::string &error);
// The bytes recorded for the name (0 when the service did not say), or none.
std::optional<std::uint64_t> RecordedServiceBackup(const MaintenanceState &state,
                                                   const std::string &backupName);

// The byte count of gbak's closing line "closing file, committing, and finishing. <n> bytes
// written" among the service's lines, or 0.
std::uint64_t ServiceBackupBytes(const std::vector<std::string> &lines);
