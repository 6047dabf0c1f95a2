#include "cli/BackupMetrics.h"

#include <map>

namespace {

const char *const kLastSuccess = "wartung_backup_last_success_timestamp_seconds";

} // namespace

PrometheusText BackupMetrics(const std::vector<BackupRecord> &records, bool tested,
                             const std::string &earlierText)
{
    std::map<std::string, std::string> lastSuccess
        = SampleValuesByLabel(earlierText, kLastSuccess, "database");
    PrometheusText metrics;
    metrics.Gauge("wartung_backup_success", "1 when this run backed the database up, else 0.");
    metrics.Gauge("wartung_backup_last_run_timestamp_seconds", "Start of this run's backup.");
    metrics.Gauge(kLastSuccess, "End of the last backup that succeeded.");
    metrics.Gauge("wartung_backup_size_bytes", "Size of the backup file this run wrote.");
    metrics.Gauge("wartung_backup_duration_seconds", "Time this run's backup took.");
    if (tested)
        metrics.Gauge("wartung_backup_verified",
                      "1 when the backup was restored and validated, else 0.");
    for (const BackupRecord &record : records) {
        const PrometheusText::Labels labels = {{"database", record.database}};
        metrics.Sample("wartung_backup_success", labels, std::int64_t {record.success ? 1 : 0});
        metrics.Sample("wartung_backup_last_run_timestamp_seconds", labels, record.startSeconds);
        metrics.Sample("wartung_backup_duration_seconds", labels, record.durationSeconds);
        if (record.sizeBytes)
            metrics.Sample("wartung_backup_size_bytes", labels,
                           static_cast<std::int64_t>(*record.sizeBytes));
        if (tested)
            metrics.Sample("wartung_backup_verified", labels,
                           std::int64_t {record.success ? 1 : 0});
        if (record.success)
            lastSuccess[record.database] = std::to_string(
                record.startSeconds + static_cast<std::int64_t>(record.durationSeconds));
    }
    for (const auto &[database, value] : lastSuccess) {
        try {
            metrics.Sample(kLastSuccess, {{"database", database}}, std::stod(value));
        } catch (const std::exception &) {
            // A value that is no number is not carried over.
        }
    }
    return metrics;
}
