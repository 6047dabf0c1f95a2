#include "operations/HealthCheck.h"

#include "operations/HealthReader.h"
#include "server/FirebirdLibrary.h"

bool HealthCheck::Check(MaintenanceContext &context, const std::string &database)
{
    const MaintenanceState &state = context.State();
    m_results.push_back(
        ReadDatabaseHealth(state.adminUser, state.adminPassword, database, m_thresholds));
    const DatabaseHealth &health = m_results.back();
    context.Messages().Add("Zustand von " + database + ": " + HealthLevelText(health.level));
    for (const std::string &reason : health.reasons)
        context.Messages().Add("  " + reason);
    return health.level != HealthLevel::eError;
}

Operation HealthCheck::AsOperation()
{
    return [this](MaintenanceContext &context, const std::string &database,
                  const OperationTexts &) { return Check(context, database); };
}

DatabaseHealth ReadDatabaseHealth(const std::string &user, const std::string &password,
                                  const std::string &database, const HealthThresholds &thresholds)
{
    HealthReader reader(SharedFirebirdLibrary(), user, password);
    DatabaseHealth health = reader.Read(database);
    JudgeHealth(health, thresholds);
    return health;
}
