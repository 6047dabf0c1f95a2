/*
 * Turns the figures and the verdict of a health look into derived numbers and German text. The
 * functions keep no state and read nothing from a database: they work on structures filled
 * elsewhere. HealthDetailsText puts the pieces together for one database, using the level, backup
 * and age texts.
 */
#include "health/DatabaseHealth.h"

// The numbers are unsigned, so a plain subtraction would wrap to a huge gap if the oldest active
// one were ahead. Next 150 and oldest active 100 give 50; 100 and 100 give 0.
std::uint64_t DatabaseFigures::Gap() const
{
    return nextTransaction > oldestActive ? nextTransaction - oldestActive : 0;
}

std::uint64_t DatabaseFigures::SweepGap() const
{
    return oldestActive > oldestTransaction ? oldestActive - oldestTransaction : 0;
}

// Without a default label the compiler can warn of a level that was added but not handled; the
// last text also serves a value outside the list.
const char *HealthLevelText(HealthLevel level)
{
    switch (level) {
    case HealthLevel::eOk:
        return "OK";
    case HealthLevel::eWarning:
        return "Warnung";
    case HealthLevel::eCritical:
        return "Kritisch";
    case HealthLevel::eError:
        break;
    }
    return "Fehler";
}

const char *ShutdownModeText(ShutdownMode mode)
{
    switch (mode) {
    case ShutdownMode::eOnline:
        return "online";
    case ShutdownMode::eMulti:
        return "multi";
    case ShutdownMode::eSingle:
        return "single";
    case ShutdownMode::eFull:
        break;
    }
    return "full";
}

const char *BackupStateText(BackupState state)
{
    switch (state) {
    case BackupState::eNormal:
        return "normal";
    case BackupState::eStalled:
        return "gesperrt";
    case BackupState::eMerge:
        break;
    }
    return "merge";
}

std::string OdsText(const DatabaseFigures &figures)
{
    return std::to_string(figures.odsMajor) + "." + std::to_string(figures.odsMinor);
}

// The separator goes in front of a part once there is text, so a missing part leaves no stray
// comma.
std::string OwnerText(const TransactionOwner &owner)
{
    std::string text;
    for (const std::string *part :
         {&owner.user, &owner.remoteAddress, &owner.remoteProcess, &owner.start}) {
        if (part->empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += *part;
    }
    return text;
}

std::string ReasonsText(const DatabaseHealth &health)
{
    std::string text;
    for (const std::string &reason : health.reasons) {
        if (!text.empty())
            text += "; ";
        text += reason;
    }
    return text;
}

std::string AgeText(std::int64_t seconds)
{
    // A negative age, as from clocks that disagree, shows as "0 Sek.".
    if (seconds < 0)
        seconds = 0;
    const std::int64_t hours = seconds / 3600;
    // Minutes within the hour: 7503 seconds are 125 minutes, so 5 remain beside 2 hours, and 3
    // seconds are left.
    const std::int64_t minutes = seconds / 60 % 60;
    std::string text;
    if (hours > 0)
        text += std::to_string(hours) + " Std. ";
    // Zero minutes are shown once there are hours: 3600 gives "1 Std. 0 Min. 0 Sek.".
    if (hours > 0 || minutes > 0)
        text += std::to_string(minutes) + " Min. ";
    return text + std::to_string(seconds % 60) + " Sek.";
}

std::string HealthDetailsText(const DatabaseHealth &health)
{
    std::string text = health.database + "\nZustand: " + HealthLevelText(health.level) + "\n";
    for (const std::string &reason : health.reasons)
        text += "  - " + reason + "\n";
    // Without figures the text ends after the reasons.
    if (!health.figures)
        return text;
    const DatabaseFigures &figures = *health.figures;
    if (const auto &owner = figures.oldestActiveOwner) {
        text += "Älteste aktive Transaktion: " + std::to_string(owner->transaction) + "\n";
        text += "  Benutzer: " + owner->user + "\n";
        text += "  Adresse: " + (owner->remoteAddress.empty() ? "lokal" : owner->remoteAddress)
                + "\n";
        text += "  Prozess: " + owner->remoteProcess + "\n";
        text += "  Beginn: " + owner->start + " (seit " + AgeText(owner->ageSeconds) + ")\n";
    } else {
        text += "Keine andere aktive Transaktion\n";
    }
    text += "Andere Verbindungen: " + std::to_string(figures.otherAttachments) + "\n";
    text += std::string("Nur lesen: ") + (figures.readOnly ? "ja" : "nein") + "\n";
    text += std::string("nbackup-Zustand: ") + BackupStateText(figures.backup) + "\n";
    return text;
}
