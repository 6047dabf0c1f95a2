#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// After a tool failed on a database, the German line that tells what is wrong with it and what to
// do, decided from facts and codes, never from the tool's English: the database is attached on its
// route (runs/LocalRoute.h) through the client library, and a refusal's status vector picks the
// line (server/FirebirdGuidance.h). Where it opens, a step that needs the database to itself learns
// from the attachments whether others work with it (DatabaseInUseLine); where another program's
// engine holds the file, HeldByOtherProgramLine says so.
struct Diagnosis
{
    std::string line; // empty when nothing is known
    bool inUse = false; // others work with the database, or another program holds it
};
Diagnosis DiagnoseDatabase(const MaintenanceState &state, const std::string &database,
                           const char *stepNeedingItAlone = nullptr);

// Adds DiagnoseDatabase's line, where there is one, and then the tool's own lines below it.
Diagnosis ExplainToolFailure(MaintenanceContext &context, const std::string &database,
                             const char *stepNeedingItAlone = nullptr);
