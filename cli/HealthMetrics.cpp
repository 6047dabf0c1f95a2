#include "cli/HealthMetrics.h"

#include "cli/HealthTable.h"

#include <functional>

namespace {

struct FigureMetric
{
    const char *name;
    const char *help;
    std::function<std::int64_t(const DatabaseFigures &)> value;
};

std::int64_t whole(std::uint64_t value)
{
    return static_cast<std::int64_t>(value);
}

const std::vector<FigureMetric> &figureMetrics()
{
    static const std::vector<FigureMetric> metrics = {
        {"firebird_database_next_transaction", "Next transaction number.",
         [](const DatabaseFigures &f) { return whole(f.nextTransaction); }},
        {"firebird_database_oldest_transaction", "Oldest interesting transaction (OIT).",
         [](const DatabaseFigures &f) { return whole(f.oldestTransaction); }},
        {"firebird_database_oldest_active_transaction", "Oldest active transaction (OAT).",
         [](const DatabaseFigures &f) { return whole(f.oldestActive); }},
        {"firebird_database_oldest_snapshot_transaction", "Oldest snapshot transaction (OST).",
         [](const DatabaseFigures &f) { return whole(f.oldestSnapshot); }},
        {"firebird_database_transaction_gap", "Next transaction minus the oldest active one.",
         [](const DatabaseFigures &f) { return whole(f.Gap()); }},
        {"firebird_database_oldest_active_age_seconds",
         "Age of the oldest active transaction held by an attachment, 0 when there is none.",
         [](const DatabaseFigures &f) {
             return f.oldestActiveOwner ? f.oldestActiveOwner->ageSeconds : std::int64_t {0};
         }},
        {"firebird_database_sweep_interval", "Automatic sweep interval, 0 when off.",
         [](const DatabaseFigures &f) { return whole(f.sweepInterval); }},
        {"firebird_database_page_size_bytes", "Page size in bytes.",
         [](const DatabaseFigures &f) { return std::int64_t {f.pageSize}; }},
        {"firebird_database_size_bytes", "Allocated pages times the page size.",
         [](const DatabaseFigures &f) { return whole(f.SizeBytes()); }},
        {"firebird_database_forced_writes", "1 when forced writes are on.",
         [](const DatabaseFigures &f) { return std::int64_t {f.forcedWrites ? 1 : 0}; }},
        {"firebird_database_shutdown_mode", "0 online, 1 multi, 2 single, 3 full shutdown.",
         [](const DatabaseFigures &f) { return static_cast<std::int64_t>(f.shutdown); }},
        {"firebird_database_attachments", "User attachments besides the reading's own.",
         [](const DatabaseFigures &f) { return std::int64_t {f.otherAttachments}; }},
    };
    return metrics;
}

} // namespace

PrometheusText HealthMetrics(const std::vector<DatabaseHealth> &databases)
{
    PrometheusText metrics;
    metrics.Gauge("firebird_database_up", "1 when the database could be opened and read.");
    metrics.Gauge("firebird_database_health", "Verdict: 0 OK, 1 Warnung, 2 Kritisch, 3 Fehler.");
    for (const FigureMetric &metric : figureMetrics())
        metrics.Gauge(metric.name, metric.help);
    for (const DatabaseHealth &health : databases) {
        const PrometheusText::Labels labels = {{"database", health.database}};
        metrics.Sample("firebird_database_up", labels, std::int64_t {health.figures ? 1 : 0});
        metrics.Sample("firebird_database_health", labels, static_cast<std::int64_t>(health.level));
        if (!health.figures)
            continue;
        for (const FigureMetric &metric : figureMetrics())
            metrics.Sample(metric.name, labels, metric.value(*health.figures));
    }
    return metrics;
}

std::string HealthHistoryLines(const std::vector<DatabaseHealth> &databases,
                               const std::string &timeStamp)
{
    std::string lines;
    for (const DatabaseHealth &health : databases) {
        lines += timeStamp;
        for (const std::string &cell : HealthCells(health))
            lines += "\t" + cell;
        lines += "\n";
    }
    return lines;
}
