#pragma once

#include "cli/PrometheusText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One database's backup in a run of `wartung sichern`.
struct BackupRecord
{
    std::string database; // the name as given
    bool success = false;
    std::int64_t startSeconds = 0; // Unix time
    double durationSeconds = 0;
    std::optional<std::uint64_t> sizeBytes; // the new backup file, where the run knows it
};

// The run's metrics (wartung_backup_*), each labelled database="<name as given>". The time of the
// last good backup comes from this run where it succeeded, otherwise from the metrics file the
// run replaces (`earlierText`), for the databases of this run and for the others in that file.
// With `tested`, wartung_backup_verified tells whether the backup was restored and validated.
PrometheusText BackupMetrics(const std::vector<BackupRecord> &records, bool tested,
                             const std::string &earlierText);
