#pragma once

#include "operations/BackupTarget.h"
#include "operations/DatabaseNames.h"
#include "platform/DateTime.h"
#include "runs/MaintenanceContext.h"

#include <cstdint>
#include <string>
#include <vector>

// Backups that rotate: each backup of a database gets the moment it was made in its name,
// <Name>_<JJJJMMTT-hhmmss>.Bak, and after a successful one only the newest few of exactly that
// database's pattern stay. A backup can be proven by restoring it into a scratch database and
// validating that; one that fails is kept under a name that marks it, outside the pattern.

struct StampedBackupOptions
{
    BackupTarget target; // the folder and, as the backup dialog offers, its mirrored folders
    int keep = 1; // stamped backups of each database that stay, the new one included
    bool test = false; // restore and validate each backup
    std::string scratchFolder; // private folder for the scratch database (with test)
};

// "JJJJMMTT-hhmmss" of a moment.
std::string BackupStamp(const platform::DateTime &moment);

// The backup file's name without stamp and extension: the target's folder, then the database's file
// name (or, with mirrored folders, its whole path without server and drive) without extension.
std::string StampedBackupBase(const std::string &database, const BackupTarget &target);
// base + "_" + stamp + ".Bak".
std::string StampedBackupFileName(const std::string &base, const std::string &stamp);
// Whether fileName (without folder) is baseName + "_" + 8 digits + "-" + 6 digits + ".Bak",
// exactly.
bool IsStampedBackupOf(const std::string &fileName, const std::string &baseName);
// The name a failed backup is kept under: "_FEHLERHAFT" in front of the extension.
std::string FailedBackupFileName(const std::string &backupFile);

// Deletes the stamped backups of base (StampedBackupBase) except newFile and the keep - 1 newest
// others, by their stamps: only regular files of exactly that pattern whose gbak header names the
// database (BackupIsOf). A backup of another database with the same file name, and one whose
// header cannot be read, is neither deleted nor counted. Returns the deleted files; files that
// could not be deleted go to failures.
std::vector<std::string> RemoveOlderBackups(const std::string &base, const std::string &newFile,
                                            int keep, const std::string &database,
                                            std::vector<std::string> &failures);

// "1,5 MiB" and the like, in German notation.
std::string SizeText(std::uint64_t bytes);
// "4,2 s", or "3 min 12 s" from a minute on.
std::string DurationText(double seconds);

// Backs the database up into a stamped file in the folder, proves it when asked to, and then
// removes the older stamped backups beyond the number to keep. Reports every step in the messages
// list and ends with a line naming the file, its size and the time taken. False when the backup,
// its restore or its validation failed (the file is then renamed as failed and nothing is removed),
// when a cancel or a signal to end stopped the proving restore (the file then stays as it is,
// neither proven nor marked, nothing is removed, and the scratch database is deleted), or when the
// isVersion7 flag sends the backup to another machine's server, whose folders this program cannot
// rotate.
bool DoStampedBackup(MaintenanceContext &context, const std::string &database,
                     const StampedBackupOptions &options, const platform::DateTime &moment);
