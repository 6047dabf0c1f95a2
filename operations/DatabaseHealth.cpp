#include "operations/DatabaseHealth.h"

std::uint64_t DatabaseFigures::Gap() const
{
    return nextTransaction > oldestActive ? nextTransaction - oldestActive : 0;
}

std::uint64_t DatabaseFigures::SweepGap() const
{
    return oldestActive > oldestTransaction ? oldestActive - oldestTransaction : 0;
}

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
