#pragma once

#include "cli/PrometheusText.h"
#include "operations/DatabaseHealth.h"

#include <string>
#include <vector>

// The health figures as metrics (firebird_database_*), each labelled with database="<name as
// given>". A database that could not be read has firebird_database_up 0 and its health 3 only.
PrometheusText HealthMetrics(const std::vector<DatabaseHealth> &databases);

// One history line per database: the time stamp (UTC, ISO 8601), a tab, then the cells of
// `wartung zustand --tsv`.
std::string HealthHistoryLines(const std::vector<DatabaseHealth> &databases,
                               const std::string &timeStamp);
