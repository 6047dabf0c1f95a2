#pragma once

#include "cli/PrometheusText.h"
#include "logview/LogSummary.h"

#include <cstdint>

// What `log-zusammenfassung --neu` found, as metrics: the new entries by type (every type, 0
// where none), the new entries of type "Database", the log's size and the time of this look.
PrometheusText LogMetrics(const LogSummary &newRows, std::uint64_t logSizeBytes,
                          std::int64_t checkedSeconds);
