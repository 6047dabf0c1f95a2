#include "health/HealthVerdict.h"

#include "health/LocalServerStreams.h"
#include "platform/TextRules.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint64_t kMaximumThreshold = 1000000000000000ULL;

struct Finding
{
    HealthLevel level;
    std::string reason;
};

std::string number(std::uint64_t value)
{
    return std::to_string(value);
}

// The transaction number's reach against the on-disk structure's limit.
void judgeTransactionLimit(const DatabaseFigures &figures, std::vector<Finding> &findings)
{
    const std::uint64_t limit = TransactionLimit(figures.odsMajor);
    if (figures.nextTransaction >= limit / 10 * 9)
        findings.push_back({HealthLevel::eCritical,
                            "Die nächste Transaktionsnummer " + number(figures.nextTransaction)
                                + " hat 90 % der Grenze " + number(limit)
                                + " erreicht: Sicherung und Wiederherstellung nötig"});
}

// A file on one of the server's standard descriptors: critical when it is this database's file,
// which a restore through the service from a cut-off backup would destroy, a warning otherwise;
// the remedy follows the most serious of them.
void judgeServerStreams(const std::vector<ServerStreamFile> &files, std::vector<Finding> &findings)
{
    HealthLevel level = HealthLevel::eOk;
    for (const ServerStreamFile &file : files) {
        const HealthLevel found
            = file.isTheDatabase ? HealthLevel::eCritical : HealthLevel::eWarning;
        findings.push_back({found, ServerStreamReason(file)});
        level = std::max(level, found);
    }
    if (level != HealthLevel::eOk)
        findings.push_back({level, ServerStreamRemedy()});
}

void judgeGap(const DatabaseFigures &figures, const HealthThresholds &thresholds,
              std::vector<Finding> &findings)
{
    const std::uint64_t gap = figures.Gap();
    if (gap < thresholds.gap)
        return;
    const bool critical = gap / 10 >= thresholds.gap;
    findings.push_back({critical ? HealthLevel::eCritical : HealthLevel::eWarning,
                        "Abstand Nächste − OAT ist " + number(gap) + " (Schwelle "
                            + number(thresholds.gap) + ")"});
}

void judgeAge(const DatabaseFigures &figures, const HealthThresholds &thresholds,
              std::vector<Finding> &findings)
{
    if (!figures.oldestActiveOwner)
        return;
    const std::int64_t minutes = figures.oldestActiveOwner->ageSeconds / 60;
    if (minutes < thresholds.ageMinutes)
        return;
    const bool critical = minutes / 10 >= thresholds.ageMinutes;
    findings.push_back({critical ? HealthLevel::eCritical : HealthLevel::eWarning,
                        "Die älteste aktive Transaktion läuft seit " + std::to_string(minutes)
                            + " Minuten (Schwelle " + std::to_string(thresholds.ageMinutes) + ")"});
}

void judgeState(const DatabaseFigures &figures, const HealthThresholds &thresholds,
                std::vector<Finding> &findings)
{
    if (!figures.forcedWrites)
        findings.push_back({HealthLevel::eWarning, "Forced Writes ist ausgeschaltet"});
    if (figures.shutdown != ShutdownMode::eOnline)
        findings.push_back({HealthLevel::eWarning, std::string("Die Datenbank ist abgeschaltet (")
                                                       + ShutdownModeText(figures.shutdown) + ")"});
    if (figures.backup != BackupState::eNormal)
        findings.push_back({HealthLevel::eWarning, std::string("Der nbackup-Zustand ist ")
                                                       + BackupStateText(figures.backup)});
    if (figures.SweepGap() >= thresholds.gap)
        findings.push_back({HealthLevel::eWarning, "Sweep nötig: OAT − OIT ist "
                                                       + number(figures.SweepGap()) + " (Schwelle "
                                                       + number(thresholds.gap) + ")"});
}

std::uint64_t readThreshold(const SettingKey &key)
{
    const std::uint64_t defaultValue = SettingNumber(key);
    const std::string text = ReadSetting(key);
    if (const auto value = ParseThreshold(text))
        return *value;
    ShowSettingsError(std::string("Ungültiger Wert \"") + text + "\" für " + std::string(key.key)
                      + " im Abschnitt [" + std::string(key.section) + "]; es gilt "
                      + number(defaultValue));
    return defaultValue;
}

} // namespace

std::uint64_t TransactionLimit(int odsMajor)
{
    // Up to ODS 11 (Firebird 2.5 and older) the transaction number is a signed 32-bit number:
    // 2^31 − 1, "you get 2,147,483,647 transactions" (Ann W. Harrison on firebird-general,
    // http://fb-list-archive.s3-website-eu-west-1.amazonaws.com/firebird-general/2001/7/3193.html).
    // ODS 12 (Firebird 3) widened it to an unsigned 48-bit number, 2^48 − 1: "In Firebird 3 the
    // transaction id has been changed to an unsigned 48 bit integer (so the limit there is 2^48)"
    // (Mark Rotteveel, https://stackoverflow.com/questions/22984231); the header page of ODS 12
    // keeps the high words of the counters in hdr_tra_high beside the 32-bit low words.
    if (odsMajor >= 12)
        return (std::uint64_t {1} << 48) - 1;
    return (std::uint64_t {1} << 31) - 1;
}

void JudgeHealth(DatabaseHealth &health, const HealthThresholds &thresholds)
{
    health.reasons.clear();
    if (!health.figures) {
        health.level = HealthLevel::eError;
        health.reasons.push_back(health.error.empty() ? "Die Datenbank konnte nicht gelesen werden"
                                                      : health.error);
        return;
    }
    std::vector<Finding> findings;
    judgeServerStreams(health.serverStreamFiles, findings);
    judgeTransactionLimit(*health.figures, findings);
    judgeGap(*health.figures, thresholds, findings);
    judgeAge(*health.figures, thresholds, findings);
    judgeState(*health.figures, thresholds, findings);
    health.level = HealthLevel::eOk;
    for (const Finding &finding : findings)
        if (finding.level > health.level)
            health.level = finding.level;
    // Most serious first, otherwise in the order found.
    for (const HealthLevel level : {HealthLevel::eCritical, HealthLevel::eWarning})
        for (const Finding &finding : findings)
            if (finding.level == level)
                health.reasons.push_back(finding.reason);
}

HealthThresholds ReadHealthThresholds()
{
    HealthThresholds thresholds;
    thresholds.gap = readThreshold(kHealthGapKey);
    thresholds.ageMinutes = static_cast<std::int64_t>(readThreshold(kHealthAgeKey));
    return thresholds;
}

std::optional<std::uint64_t> ParseThreshold(const std::string &text)
{
    const std::string trimmed = platform::Trimmed(text);
    if (trimmed.empty() || trimmed.size() > 16
        || trimmed.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::uint64_t value = std::stoull(trimmed);
    if (value < 1 || value > kMaximumThreshold)
        return std::nullopt;
    return value;
}
