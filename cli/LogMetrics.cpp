#include "cli/LogMetrics.h"

#include <map>

PrometheusText LogMetrics(const LogSummary &newRows, std::uint64_t logSizeBytes,
                          std::int64_t checkedSeconds)
{
    std::map<EntryType, std::uint64_t> counts = {{EntryType::eWNet, 0},
                                                 {EntryType::eINet, 0},
                                                 {EntryType::eDatabase, 0},
                                                 {EntryType::eOther, 0}};
    for (std::size_t index = 0; index < newRows.Size(); ++index)
        counts[newRows[index].Type()] += newRows[index].Count();
    PrometheusText metrics;
    metrics.Gauge("wartung_log_new_entries", "Entries the server log gained since the last look.");
    metrics.Gauge("wartung_log_new_database_errors",
                  "New entries of type Database (errors about a database).");
    metrics.Gauge("wartung_log_size_bytes", "Size of the server log.");
    metrics.Gauge("wartung_log_last_check_timestamp_seconds", "Time of this look at the log.");
    for (const auto &[type, count] : counts)
        metrics.Sample("wartung_log_new_entries", {{"type", std::string(EntryTypeText(type))}},
                       static_cast<std::int64_t>(count));
    metrics.Sample("wartung_log_new_database_errors", {},
                   static_cast<std::int64_t>(counts[EntryType::eDatabase]));
    metrics.Sample("wartung_log_size_bytes", {}, static_cast<std::int64_t>(logSizeBytes));
    metrics.Sample("wartung_log_last_check_timestamp_seconds", {}, checkedSeconds);
    return metrics;
}
