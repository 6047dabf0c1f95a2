#include "operations/FailureGuidance.h"

#include "operations/DatabaseInUse.h"
#include "operations/LocalServer.h"
#include "operations/ToolCommands.h"
#include "runs/LocalRoute.h"
#include "server/DatabaseProbe.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdError.h"
#include "server/FirebirdGuidance.h"
#include "server/FirebirdLibrary.h"

Diagnosis DiagnoseDatabase(const MaintenanceState &state, const std::string &database,
                           const char *stepNeedingItAlone)
{
    if (ClientLibraryMissing())
        return {};
    try {
        FirebirdConnection connection(SharedFirebirdLibrary(), state.adminUser,
                                      state.adminPassword);
        connection.LeaveWithoutLinger();
        connection.Open(NameOnRoute(state, database, database));
        connection.Close();
    } catch (const FirebirdError &error) {
        // An engine other than the local server's holds the file: only that program can let go.
        if (stepNeedingItAlone && SaysDatabaseLocked(error) && HeldByOtherProgram(state, database))
            return {HeldByOtherProgramLine(stepNeedingItAlone), true};
        return {FirebirdGuidance(error, database)};
    } catch (const std::exception &) {
        return {};
    }
    if (!stepNeedingItAlone)
        return {};
    const std::optional<int> others = CountOtherAttachments(state, database);
    if (!others || *others == 0)
        return {};
    return {DatabaseInUseLine(others, stepNeedingItAlone), true};
}

Diagnosis ExplainToolFailure(MaintenanceContext &context, const std::string &database,
                             const char *stepNeedingItAlone)
{
    Diagnosis diagnosis = DiagnoseDatabase(context.State(), database, stepNeedingItAlone);
    if (!diagnosis.line.empty())
        context.Messages().Add(diagnosis.line);
    AppendToolOutput(context);
    return diagnosis;
}
