#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// The two gfix steps that take a database from its users and give it back, spelled once for every
// operation that disconnects (trennen, rebuild, repair) or releases (freigeben, a restore or a
// stopped run bringing a database back). Each runs on the database's route and leaves gfix's
// answer in the output lines for the caller to judge (DisconnectDone, ToolPrintedNothing).

// gfix -shut -force 1: every other attachment ends; the database stays in multi-user maintenance,
// where SYSDBA and the owner may still attach.
void DisconnectAllUsers(MaintenanceContext &context, const std::string &database);

// gfix -online, or "-online " + mode for a maintenance mode ("multi", "single") to go back to:
// the database is open again for all users, or in the mode named.
void Release(MaintenanceContext &context, const std::string &database,
             const std::string &mode = {});
