#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// The per-database operations that make one gfix call each: check, disconnect all users, automatic
// sweep on (every 20000 transactions) and off, and a manual sweep. They use only the database name.

// Validates the database and shows what gfix found. Findings are no failure; false when gfix could
// not run or end by itself (the tool runner's own line) or ended with a non-zero code, as it does
// when it cannot open or reach the database. gfix's text is shown in every case.
bool DoValidate(MaintenanceContext &context, const std::string &database);
// DoValidate that also tells its caller what it found: it sets damageFound when the validation ran
// to its end and gfix reported findings, and never clears it, so that one flag can collect a whole
// list run.
bool ValidateReportingFindings(MaintenanceContext &context, const std::string &database,
                               bool &damageFound);
// Disconnects all users (shuts the database down); true when gfix printed nothing.
bool DoShutdown(MaintenanceContext &context, const std::string &database);
// Brings a disconnected database back online for all users (gfix -online); true when gfix printed
// nothing.
bool DoOnline(MaintenanceContext &context, const std::string &database);
bool SweepOn(MaintenanceContext &context, const std::string &database);
bool SweepOff(MaintenanceContext &context, const std::string &database);
// Sweeps now; its first line ends in " ... OK" or " ... Fehler".
bool DoSweep(MaintenanceContext &context, const std::string &database);
