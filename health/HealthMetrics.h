#pragma once

#include "health/DatabaseHealth.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The health figures as metrics (firebird_database_*), each sample labelled with database="<name as
// given>": firebird_database_up and firebird_database_health for every database, the figures only
// for a database that could be read.
struct HealthGauge
{
    const char *name;
    const char *help;
    // The database's sample; none where it has none.
    std::function<std::optional<std::int64_t>(const DatabaseHealth &health)> value;
};

// The gauges in the order they are declared.
const std::vector<HealthGauge> &HealthGauges();
