#include "operations/CheckOperations.h"

#include "operations/DatabaseFileCheck.h"
#include "operations/DatabaseInUse.h"
#include "operations/DatabaseNames.h"
#include "operations/FailureGuidance.h"
#include "operations/LocalServer.h"
#include "operations/ToolCommands.h"
#include "operations/UserDisconnect.h"
#include "runs/LocalRoute.h"
#include "runs/RunRecord.h"
#include "server/DatabaseProbe.h"
#include "server/FirebirdError.h"
#include "server/FirebirdGuidance.h"

namespace {

// Runs gfix with the options on the database, on its route.
void runGfix(MaintenanceContext &context, const std::string &database, const std::string &options)
{
    RunToolOnDatabase(context, database, [&context, &options](const std::string &name) {
        return GfixCommandLine(context.State(), options, name);
    });
}

// A name that no tool can use is refused before any tool runs.
bool refused(MaintenanceContext &context, const std::string &database)
{
    return RefuseQuotedName(context, database) || RefuseUnusableDatabaseFile(context, database);
}

// True when the last gfix printed nothing. Otherwise the line of guidance and gfix's own lines
// follow.
bool printedNothingOrExplained(MaintenanceContext &context, const std::string &database)
{
    if (ToolPrintedNothing(context))
        return true;
    ExplainToolFailure(context, database);
    return false;
}

// Adds the first message and runs gfix with the options; true when it printed nothing.
bool runSimpleGfix(MaintenanceContext &context, const std::string &database,
                   const std::string &message, const std::string &options)
{
    context.Messages().Add(message);
    runGfix(context, database, options);
    return printedNothingOrExplained(context, database);
}

// Ends a one-call operation with its conclusion: `done` after success, `failed` otherwise.
bool conclude(MaintenanceContext &context, bool succeeded, const std::string &done,
              const std::string &failed)
{
    context.Messages().Add(succeeded ? done : failed);
    return succeeded;
}

// The shutdown state the database is in now: 0 online to 3 full shutdown; none when it cannot be
// read. A file of this machine tells it from its header page.
std::optional<int> shutdownStateNow(const MaintenanceState &state, const std::string &database)
{
    if (ServerIsThisMachine(database))
        if (const auto mode
            = ShutdownStateOfFile(database.substr(GetServerPrefix(database).size())))
            return mode;
    try {
        const int mode = ReadDatabaseHeader(NameOnRoute(state, database, database), state.adminUser,
                                            state.adminPassword)
                             .shutdownMode;
        return mode >= 0 ? std::optional<int>(mode) : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// ", die Datenbank ist …" with the state it is in now, for the conclusion of a failed step that
// changes the state; empty where it cannot be read.
std::string stateNowText(const MaintenanceState &state, const std::string &database)
{
    switch (shutdownStateNow(state, database).value_or(-1)) {
    case 0:
        return "; die Datenbank ist online (für alle Benutzer freigegeben)";
    case 1:
        return "; die Datenbank ist im Wartungszustand (shutdown multi)";
    case 2:
        return "; die Datenbank ist im Einzelbenutzerzustand (shutdown single)";
    case 3:
        return "; die Datenbank ist vollständig abgeschaltet (shutdown full)";
    default:
        return {};
    }
}

std::string connectionsText(int count)
{
    return std::to_string(count) + (count == 1 ? " Verbindung beendet" : " Verbindungen beendet");
}

} // namespace

bool DoValidate(MaintenanceContext &context, const std::string &database)
{
    bool damageFound = false;
    return ValidateReportingFindings(context, database, damageFound);
}

bool ValidateReportingFindings(MaintenanceContext &context, const std::string &database,
                               bool &damageFound)
{
    if (refused(context, database))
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
    if (ran) {
        damageFound = true;
        context.Messages().Add(DamageFoundGuidance(database));
        AppendToolOutput(context);
        return true;
    }
    // A validation needs the database to itself: others working with it read as such, never as
    // damage.
    ExplainToolFailure(context, database, kValidationStep);
    context.Messages().Add("Die Prüfung von " + database
                           + " ist nicht zu Ende gelaufen; über den Zustand der Datenbank sagt sie "
                             "nichts.");
    return false;
}

bool DoShutdown(MaintenanceContext &context, const std::string &database)
{
    if (refused(context, database))
        return false;
    const std::optional<int> others = CountOtherAttachments(context.State(), database);
    context.Messages().Add("Datenbank herunterfahren " + database);
    DisconnectAllUsers(context, database);
    const bool done = printedNothingOrExplained(context, database);
    return conclude(context, done,
                    "Alle Benutzer wurden von " + database + " erfolgreich getrennt"
                        + (others ? " (" + connectionsText(*others) + ")" : std::string())
                        + "; mit \"Freigeben\" wird die Datenbank wieder für alle Benutzer "
                          "freigegeben.",
                    "Das Trennen der Benutzer von " + database + " ist fehlgeschlagen"
                        + stateNowText(context.State(), database) + ".");
}

bool DoOnline(MaintenanceContext &context, const std::string &database)
{
    if (refused(context, database))
        return false;
    MessagesList &messages = context.Messages();
    messages.Add("Datenbank freigeben " + database);
    Release(context, database);
    if (ToolPrintedNothing(context))
        return conclude(context, true,
                        "Die Datenbank " + database
                            + " ist wieder online (für alle Benutzer freigegeben).",
                        {});
    // gfix refuses to release a database that is online: that is the aim, reached already.
    if (shutdownStateNow(context.State(), database) == 0)
        return conclude(context, true, "Die Datenbank " + database + " war bereits online.", {});
    ExplainToolFailure(context, database);
    return conclude(context, false, {},
                    "Das Freigeben von " + database + " ist fehlgeschlagen"
                        + stateNowText(context.State(), database) + ".");
}

bool SweepOn(MaintenanceContext &context, const std::string &database)
{
    if (refused(context, database))
        return false;
    const bool done = runSimpleGfix(
        context, database,
        "Automatischen Sweep für " + database + " auf 20000 Transaktionen stellen", "-h 20000");
    return conclude(
        context, done,
        "Automatischer Sweep für " + database + " ist jetzt an (alle 20000 Transaktionen).",
        "Das Umstellen des automatischen Sweeps für " + database + " ist fehlgeschlagen.");
}

bool SweepOff(MaintenanceContext &context, const std::string &database)
{
    if (refused(context, database))
        return false;
    const bool done = runSimpleGfix(
        context, database, "Automatischen Sweep für " + database + " deaktivieren", "-h 0");
    return conclude(context, done, "Automatischer Sweep für " + database + " ist jetzt aus.",
                    "Das Umstellen des automatischen Sweeps für " + database
                        + " ist fehlgeschlagen.");
}

bool DoSweep(MaintenanceContext &context, const std::string &database)
{
    if (refused(context, database))
        return false;
    const std::string message = "Sweeping " + database;
    const int messageLine = context.Messages().Count();
    context.Messages().Add(message);
    runGfix(context, database, "-sweep");
    if (ToolPrintedNothing(context)) {
        context.Messages().Replace(messageLine, message + " ... OK");
        return conclude(context, true, "Sweep von " + database + " beendet.", {});
    }
    context.Messages().Replace(messageLine, message + " ... Fehler");
    ExplainToolFailure(context, database);
    return conclude(context, false, {}, "Der Sweep von " + database + " ist fehlgeschlagen.");
}
