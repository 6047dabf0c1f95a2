/*
 * Builds a fixed list of gauges, each a metric name, its help text and a function that turns one
 * database's health into a sample or none. The first two gauges are written out and give a sample
 * for every database. The others go through figureGauge, which adds the check for missing figures
 * around a plain function on the figures.
 */
#include "health/HealthMetrics.h"

#include <string>

namespace {

// Samples are signed while these figures are unsigned; values up to 9223372036854775807 pass
// unchanged.
std::int64_t whole(std::uint64_t value)
{
    return static_cast<std::int64_t>(value);
}

// A figure's sample, none where the figures could not be read.
HealthGauge figureGauge(const char *name, const char *help,
                        std::int64_t (*value)(const DatabaseFigures &figures))
{
    // Keeps just the function pointer, so a lambda passed in from the table must not capture
    // anything. Missing figures give no sample, because a 0 would look like a measured value, such
    // as a sweep interval that is off.
    return {name, help, [value](const DatabaseHealth &health) -> std::optional<std::int64_t> {
                if (!health.figures)
                    return std::nullopt;
                return value(*health.figures);
            }};
}

// The table is made at the first call, which C++ guards against several threads, and later calls
// give the same object.
const std::vector<HealthGauge> &gauges()
{
    static const std::vector<HealthGauge> table = {
        {"firebird_database_up", "1 when the database could be opened and read.",
         [](const DatabaseHealth &health) -> std::optional<std::int64_t> {
             // A missing reading is itself the value here: 0, not none.
             return health.figures ? 1 : 0;
         }},
        {"firebird_database_health", "Verdict: 0 OK, 1 Warnung, 2 Kritisch, 3 Fehler.",
         [](const DatabaseHealth &health) -> std::optional<std::int64_t> {
             // Publishes the enumerator's own number, so reordering the levels would change the
             // metric and no longer fit its help text.
             return static_cast<std::int64_t>(health.level);
         }},
        figureGauge("firebird_database_next_transaction", "Next transaction number.",
                    [](const DatabaseFigures &f) { return whole(f.nextTransaction); }),
        figureGauge("firebird_database_oldest_transaction", "Oldest interesting transaction (OIT).",
                    [](const DatabaseFigures &f) { return whole(f.oldestTransaction); }),
        figureGauge("firebird_database_oldest_active_transaction",
                    "Oldest active transaction (OAT).",
                    [](const DatabaseFigures &f) { return whole(f.oldestActive); }),
        figureGauge("firebird_database_oldest_snapshot_transaction",
                    "Oldest snapshot transaction (OST).",
                    [](const DatabaseFigures &f) { return whole(f.oldestSnapshot); }),
        figureGauge("firebird_database_transaction_gap",
                    "Next transaction minus the oldest active one.",
                    [](const DatabaseFigures &f) { return whole(f.Gap()); }),
        figureGauge(
            "firebird_database_oldest_active_age_seconds",
            "Age of the oldest active transaction held by an attachment, 0 when there is none.",
            [](const DatabaseFigures &f) {
                // Without an owner the sample is 0, not none, so the series goes on as long as the
                // figures are read. A transaction that has just started can give 0 as well.
                return f.oldestActiveOwner ? f.oldestActiveOwner->ageSeconds : std::int64_t {0};
            }),
        figureGauge("firebird_database_sweep_interval", "Automatic sweep interval, 0 when off.",
                    [](const DatabaseFigures &f) { return whole(f.sweepInterval); }),
        figureGauge("firebird_database_page_size_bytes", "Page size in bytes.",
                    [](const DatabaseFigures &f) { return std::int64_t {f.pageSize}; }),
        figureGauge("firebird_database_size_bytes", "Allocated pages times the page size.",
                    [](const DatabaseFigures &f) { return whole(f.SizeBytes()); }),
        figureGauge("firebird_database_forced_writes", "1 when forced writes are on.",
                    [](const DatabaseFigures &f) { return std::int64_t {f.forcedWrites ? 1 : 0}; }),
        figureGauge("firebird_database_shutdown_mode",
                    "0 online, 1 multi, 2 single, 3 full shutdown.",
                    [](const DatabaseFigures &f) { return static_cast<std::int64_t>(f.shutdown); }),
        figureGauge("firebird_database_attachments", "User attachments besides the reading's own.",
                    [](const DatabaseFigures &f) { return std::int64_t {f.otherAttachments}; }),
    };
    return table;
}

} // namespace

const std::vector<HealthGauge> &HealthGauges()
{
    return gauges();
}
