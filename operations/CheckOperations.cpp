#include "operations/CheckOperations.h"

#include "operations/DatabaseInUse.h"
#include "operations/LocalServer.h"
#include "operations/ToolCommands.h"

namespace {

// Runs gfix with the options on the database, through the running server where it holds a local
// database open.
void runGfix(MaintenanceContext &context, const std::string &database, const std::string &options)
{
    RunToolOnDatabase(context, database, [&context, &options](const std::string &name) {
        return GfixCommandLine(context.State(), options, name);
    });
}

// Adds the first message, runs gfix with the options and tells whether it printed nothing. On
// failure the output is shown.
bool runSimpleGfix(MaintenanceContext &context, const std::string &database,
                   const std::string &message, const std::string &options)
{
    if (RefuseQuotedName(context, database))
        return false;
    context.Messages().Add(message);
    runGfix(context, database, options);
    if (ToolPrintedNothing(context))
        return true;
    AppendToolOutput(context);
    return false;
}

} // namespace

bool DoValidate(MaintenanceContext &context, const std::string &database, const OperationTexts &)
{
    if (RefuseQuotedName(context, database))
        return false;
    context.Messages().Add("Überprüfe " + database);
    runGfix(context, database, "-Validate -full -ignore -No_Update");
    // gfix ends with 0 after a validation, findings or not, and with 1 when it could not open or
    // reach the database; findings are shown, not counted, but a validation that never ran fails.
    const bool ran = ToolEndedWithoutError(context);
    if (ran && ToolPrintedNothing(context)) {
        context.Messages().Add("Es wurden keine Fehler gefunden");
        return true;
    }
    AppendToolOutput(context);
    // A validation needs the database to itself: say what to do when others work with it.
    if (!ran)
        ExplainDatabaseInUse(context, database, kValidationStep);
    return ran;
}

bool DoShutdown(MaintenanceContext &context, const std::string &database, const OperationTexts &)
{
    return runSimpleGfix(context, database, "Datenbank herunterfahren " + database,
                         "-shut -force 1");
}

bool DoOnline(MaintenanceContext &context, const std::string &database, const OperationTexts &)
{
    return runSimpleGfix(context, database, "Datenbank freigeben " + database, "-online");
}

bool SweepOn(MaintenanceContext &context, const std::string &database, const OperationTexts &)
{
    return runSimpleGfix(context, database,
                         "Automatischen Sweep für " + database + " auf 20000 Transaktionen stellen",
                         "-h 20000");
}

bool SweepOff(MaintenanceContext &context, const std::string &database, const OperationTexts &)
{
    return runSimpleGfix(context, database, "Automatischen Sweep für " + database + " deaktivieren",
                         "-h 0");
}

bool DoSweep(MaintenanceContext &context, const std::string &database, const OperationTexts &)
{
    if (RefuseQuotedName(context, database))
        return false;
    const std::string message = "Sweeping " + database;
    const int messageLine = context.Messages().Count();
    context.Messages().Add(message);
    runGfix(context, database, "-sweep");
    if (ToolPrintedNothing(context)) {
        context.Messages().Replace(messageLine, message + " ... OK");
        return true;
    }
    context.Messages().Replace(messageLine, message + " ... Fehler");
    AppendToolOutput(context);
    return false;
}
