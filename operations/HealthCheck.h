#pragma once

#include "operations/DatabaseHealth.h"
#include "operations/HealthVerdict.h"
#include "operations/LocalServerStreams.h"
#include "runs/MaintenanceContext.h"

#include <string>
#include <vector>

// The health look as the window's action runs it: one database after the other through the run
// driver, each read with the administrator's credentials, judged, reported in the messages list
// and kept for the health window.
class HealthCheck
{
public:
    explicit HealthCheck(HealthThresholds thresholds) : m_thresholds(thresholds) { }

    // The per-database operation: reads and judges the database, adds "Zustand von <name>:
    // <verdict>" (and the reasons) to the messages list and keeps the result; false when it could
    // not be read. A verdict Warnung or Kritisch is noted on the context (NoteWarning). The local
    // server's standard descriptors are read once for the whole run.
    bool Check(MaintenanceContext &context, const std::string &database);
    Operation AsOperation();

    const std::vector<DatabaseHealth> &Results() const { return m_results; }
    const HealthThresholds &Thresholds() const { return m_thresholds; }

private:
    HealthThresholds m_thresholds;
    LocalServerStreams m_serverStreams;
    std::vector<DatabaseHealth> m_results;
};

// Reads and judges one database with the given credentials (what "Aktualisieren" does again),
// together with the standard descriptors of the local server that reaches it.
DatabaseHealth ReadDatabaseHealth(const std::string &user, const std::string &password,
                                  const std::string &database, const HealthThresholds &thresholds);

// Reads and judges several databases, some at the same time (each attachment waits mostly for the
// server), and gives the results in the order of the names. The local servers' standard
// descriptors are read once for all of them.
std::vector<DatabaseHealth> ReadDatabasesHealth(const std::string &user,
                                                const std::string &password,
                                                const std::vector<std::string> &databases,
                                                const HealthThresholds &thresholds);
