#pragma once

#include "platform/DateTime.h"
#include "runs/MaintenanceContext.h"

#include <string>

// Tries to save a damaged database: disconnects all users, lets gfix mend it, backs it up in a
// rescue mode (a second try with other switches when the first fails), takes it to full shutdown
// and restores the backup beside it, putting the restored database in its place once proven and
// keeping the damaged file as "<file>.beschaedigt_<stamp>". A repair that is stopped before the
// exchange brings the database back to the state it found. True only when the final restore
// printed nothing. The time-stamped backup file stays in
// place: it is named when it has been written, and again at the end: as the last line after a
// successful restore, by the failed restore's report where it lies then otherwise.
bool DoRepair(MaintenanceContext &context, const std::string &database);

// The same with the local clock's reading given.
bool DoRepairAt(MaintenanceContext &context, const std::string &database,
                const platform::DateTime &now);

// "_" + date number + time number in upper-case hexadecimal: the date written "ymd" (two-digit
// year, month and day without leading zeros) and the time written "hnnsszzz", each read as a
// decimal number. 5 March 2024, 14:05:09.123 gives "_98385FFFC3".
std::string RepairStamp(const platform::DateTime &now);

// The rescue backup: with isVersion7 beside the database, the database's extension replaced by the
// stamp and ".Bak" (the run holds the lock on that name); otherwise in the temp folder, which every
// run of the user shares, with the run's own mark before ".Bak" ("kunde_983.4711-1.Bak").
std::string RepairBackupFile(const MaintenanceState &state, const std::string &database,
                             const std::string &stamp, const std::string &runTag);

// Removes blank lines from the end of the output lines and tells whether a verbose backup went
// well: the last line is there, does not mention "errors" in any letter case, is no failure line
// of the tool runner, and gbak ended with exit code 0.
bool BackupOutputOk(MaintenanceContext &context);

inline constexpr const char *kRescueBackupWritten = "Rettungssicherung geschrieben: ";
inline constexpr const char *kRescueBackupKept = "Die Rettungssicherung bleibt erhalten: ";
