#pragma once

#include "health/DatabaseHealth.h"
#include "settings/SettingsKeys.h"

#include <cstdint>
#include <string>

// The thresholds of the verdict (program INI file, section Zustand).
struct HealthThresholds
{
    // Next − OAT (and OAT − OIT) from which a database gets a warning; ten times it is critical.
    std::uint64_t gap = SettingNumber(kHealthGapKey);
    // Age in minutes of the oldest active transaction from which it is a warning; ten times it is
    // critical.
    std::int64_t ageMinutes = static_cast<std::int64_t>(SettingNumber(kHealthAgeKey));
};

// The highest transaction number a database of this on-disk structure can reach.
std::uint64_t TransactionLimit(int odsMajor);

// Judges the figures: sets level and reasons of `health` (whose figures are set). Critical: the
// database's own file on a standard descriptor of the server (serverStreamFiles), the next
// transaction at 90 % of TransactionLimit, the gap or the age at ten times its threshold.
// Warning: another file on such a descriptor, forced writes off, not online, nbackup state not
// normal, the gap or the age at its threshold, OAT − OIT at the gap threshold. OK otherwise. The
// server's files come first among the reasons of their level, their remedy right after the most
// serious of them.
void JudgeHealth(DatabaseHealth &health, const HealthThresholds &thresholds);

// Reads section Zustand of the program INI file (keys Abstand and Alter, written with their
// defaults when missing); a value that is no whole number above 0 keeps the default and is
// reported through the settings' error box. The settings store must be open.
HealthThresholds ReadHealthThresholds();

// A whole number from 1 to 10^15 as the settings and the command line write it; none otherwise.
std::optional<std::uint64_t> ParseThreshold(const std::string &text);
