#pragma once

#include "cli/PrometheusText.h"
#include "health/DatabaseHealth.h"

#include <string>
#include <vector>

// The health look as `wartung zustand` writes it: the table of the health columns
// (health/HealthColumns.h), one row per database with empty cells where the figures could not be
// read, aligned or tab-separated; and the metrics file of its gauges (health/HealthMetrics.h).
std::string FormatHealthTable(const std::vector<DatabaseHealth> &databases, bool tabSeparated);
PrometheusText HealthMetrics(const std::vector<DatabaseHealth> &databases);
