#include "operations/HealthCheck.h"

#include "operations/HealthReader.h"
#include "server/FirebirdLibrary.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace {

// Attachments read at the same time: enough to keep the server busy while each waits for its
// answers, few enough not to crowd a small server.
constexpr std::size_t kParallelReadings = 8;

// Reads the database and judges it with the files on its server's standard descriptors.
DatabaseHealth readAndJudge(const std::string &user, const std::string &password,
                            const std::string &database, const HealthThresholds &thresholds,
                            std::vector<ServerStreamFile> serverStreamFiles)
{
    HealthReader reader(SharedFirebirdLibrary(), user, password);
    DatabaseHealth health = reader.Read(database);
    health.serverStreamFiles = std::move(serverStreamFiles);
    JudgeHealth(health, thresholds);
    return health;
}

} // namespace

bool HealthCheck::Check(MaintenanceContext &context, const std::string &database)
{
    const MaintenanceState &state = context.State();
    m_results.push_back(readAndJudge(state.adminUser, state.adminPassword, database, m_thresholds,
                                     m_serverStreams.FilesFor(database)));
    const DatabaseHealth &health = m_results.back();
    context.Messages().Add("Zustand von " + database + ": " + HealthLevelText(health.level));
    for (const std::string &reason : health.reasons)
        context.Messages().Add("  " + reason);
    if (health.level == HealthLevel::eWarning || health.level == HealthLevel::eCritical)
        context.NoteWarning();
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
    return readAndJudge(user, password, database, thresholds,
                        LocalServerStreams().FilesFor(database));
}

std::vector<DatabaseHealth> ReadDatabasesHealth(const std::string &user,
                                                const std::string &password,
                                                const std::vector<std::string> &databases,
                                                const HealthThresholds &thresholds)
{
    std::vector<DatabaseHealth> results(databases.size());
    SharedFirebirdLibrary(); // loaded once, before the readers share it
    LocalServerStreams serverStreams;
    serverStreams.ReadFor(databases);
    std::vector<std::vector<ServerStreamFile>> serverStreamFiles;
    for (const std::string &database : databases)
        serverStreamFiles.push_back(serverStreams.FilesFor(database));
    std::atomic<std::size_t> next {0};
    const auto read = [&] {
        for (std::size_t index = next++; index < databases.size(); index = next++)
            results[index] = readAndJudge(user, password, databases[index], thresholds,
                                          std::move(serverStreamFiles[index]));
    };
    std::vector<std::thread> readers;
    const std::size_t count = std::min(kParallelReadings, databases.size());
    for (std::size_t i = 1; i < count; ++i)
        readers.emplace_back(read);
    read();
    for (std::thread &reader : readers)
        reader.join();
    return results;
}
