#pragma once

#include "operations/ChainRules.h"
#include "runs/MaintenanceContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Restores of physical backup chains (nbackup) to a point in time.

struct LevelRestoreOptions
{
    std::string folder; // the backup folder holding the chain folders; empty: the configured one
    // The newest point at or before this moment (seconds since 1970 UTC, as ParseRestoreTime
    // gives it); none: the newest point.
    std::optional<std::int64_t> until;
};

// Restores the database to the chosen point of its chains (ChooseRestorePoint), its files checked
// first (CheckRestorePoint: checksums, parent links, page size). nbackup -R writes into a side file
// beside the database, never over it; the result's size, header state and GUID are checked, it
// takes the original's owner, group and mode, gfix -v -full must find nothing, and then it takes
// the database's place as SideRestore exchanges (a database that exists is first shut down fully
// without forcing anyone off; while others are attached the restore is refused). Any refusal
// leaves the database unchanged and no side file.
bool DoLevelRestore(MaintenanceContext &context, const std::string &database,
                    const LevelRestoreOptions &options);

// nbackup -R of the point's files into `target`, a path on this machine that must not exist; true
// when nbackup ended with 0 and the result is a whole database of that point: a database header
// page in the backup state normal, of one file, with the GUID of the point's newest level and its
// page size, at least as large as the level 0 and a whole number of pages. Otherwise a line says
// what failed, `target` is removed, and the output lines are empty.
bool RestorePointInto(MaintenanceContext &context, const std::vector<ChainOnDisk> &chains,
                      const RestorePoint &point, const std::string &target);

// The restore test of a new level: the newest point of the chains is checked, restored into
// scratch in the temp folder, validated with gfix -v -full and deleted. True when it restored and
// gfix found nothing.
bool TestLatestRestorePoint(MaintenanceContext &context, const std::vector<ChainOnDisk> &chains);
