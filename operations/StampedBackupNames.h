#pragma once

#include "operations/BackupTarget.h"
#include "runs/MaintenanceContext.h"

#include <optional>
#include <set>
#include <string>

// The names of one run's stamped backups (StampedBackup.h): two databases of a run never share
// their backups' pattern, since the rotation after the later one's backup would count and delete
// the earlier one's backups as its own.
class StampedBackupNames
{
public:
    explicit StampedBackupNames(const BackupTarget &target) : m_target(target) { }

    // The base (StampedBackupBase) of the database's backups in the target. None, after a line in
    // the messages list saying that the database is not backed up, when an earlier database of
    // this run has the same base.
    std::optional<std::string> Claim(MaintenanceContext &context, const std::string &database);

private:
    BackupTarget m_target;
    std::set<std::string> m_bases;
};
