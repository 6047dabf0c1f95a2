#include "cli/HealthTable.h"

#include "cli/TextTable.h"
#include "health/HealthColumns.h"
#include "health/HealthMetrics.h"

std::string FormatHealthTable(const std::vector<DatabaseHealth> &databases, bool tabSeparated)
{
    std::vector<TextRow> table = {HealthColumnNames()};
    for (const DatabaseHealth &health : databases)
        table.push_back(HealthCells(health));
    if (tabSeparated)
        return TabSeparatedText(table);
    std::vector<bool> rightAligned;
    for (const HealthColumnInfo &column : HealthColumns())
        rightAligned.push_back(column.number != nullptr);
    return AlignedText(table, rightAligned);
}

PrometheusText HealthMetrics(const std::vector<DatabaseHealth> &databases)
{
    PrometheusText metrics;
    for (const HealthGauge &gauge : HealthGauges())
        metrics.Gauge(gauge.name, gauge.help);
    for (const DatabaseHealth &health : databases) {
        const PrometheusText::Labels labels = {{"database", health.database}};
        for (const HealthGauge &gauge : HealthGauges())
            if (const std::optional<std::int64_t> value = gauge.value(health))
                metrics.Sample(gauge.name, labels, *value);
    }
    return metrics;
}
