#include "operations/RestoreShutdown.h"

#include "operations/DatabaseInUse.h"
#include "operations/DatabaseNames.h"
#include "operations/FailureGuidance.h"
#include "operations/LocalServer.h"
#include "operations/ToolCommands.h"
#include "operations/UserDisconnect.h"
#include "runs/RunRecord.h"
#include "server/DatabaseProbe.h"
#include "server/FirebirdError.h"

namespace {

// Runs one gfix switch on the database; true when gfix printed nothing, or answered that the
// database is in the asked state already ("Target shutdown mode is invalid ...": a shutdown can
// only go deeper, and "-online multi" only back from a deeper one).
bool runShutdownSwitch(MaintenanceContext &context, const std::string &database,
                       const std::string &options)
{
    RunToolOnDatabase(context, database, [&context, &options](const std::string &name) {
        return GfixCommandLine(context.State(), options, name);
    });
    return DisconnectDone(context);
}

} // namespace

bool ShutDownFullForRestore(MaintenanceContext &context, const std::string &database)
{
    MessagesList &messages = context.Messages();
    messages.Add(kFullShutdownStep);
    context.NextToolLeaves(kDatabaseMaybeShutDownFull);
    if (runShutdownSwitch(context, database, "-shut full -force 0")) {
        context.SetDatabaseState(kDatabaseShutDownFull);
        return true;
    }
    AppendToolOutput(context);
    const auto &cancelled = context.CancelledStep();
    if (cancelled && !cancelled->started) {
        // A stop before gfix started: nothing changed, the database is as the disconnect left it.
        context.SetDatabaseState(kDatabaseDisconnected);
        return false;
    }
    messages.Add("Die Datenbank " + database
                 + " ließ sich nicht vollständig abschalten und wird daher nicht ersetzt.");
    // gfix may have got there before it failed or was stopped: back to where the disconnect left
    // it, also after a stop (the step is exempt from it).
    const MaintenanceContext::RestoringState restoring(context);
    context.NextToolLeaves(kDatabaseMaybeShutDownFull);
    Release(context, database, "multi");
    if (DisconnectDone(context)) {
        context.SetDatabaseState(kDatabaseDisconnected);
        return false;
    }
    AppendToolOutput(context);
    context.SetDatabaseState(kDatabaseMaybeShutDownFull);
    return false;
}

const char *ShutDownFailedLastLine(const MaintenanceContext &context)
{
    return context.DatabaseState() == kDatabaseDisconnected ? kStaysDisconnected
                                                            : kMaybeShutDownFull;
}

std::string ShutdownModeBefore(const MaintenanceState &state, const std::string &database)
{
    const auto modeName = [](int mode) { return mode == 1 ? "multi" : mode == 2 ? "single" : ""; };
    // A file of this machine tells it in its header page, without an attachment (and without
    // loading an engine into this process).
    if (GetServerPrefix(database).empty())
        if (const std::optional<int> mode = ShutdownStateOfFile(database))
            return modeName(*mode);
    if (ClientLibraryMissing())
        return {};
    const std::string name = NameOnRoute(state, database, database);
    try {
        const int mode
            = ReadDatabaseHeader(name, state.adminUser, state.adminPassword).shutdownMode;
        // A killed run's successor brings a database of another server back to it.
        NoteShutdownFound(state, mode);
        return modeName(mode);
    } catch (const FirebirdError &) {
        return {};
    }
}

bool BringBackToModeBefore(MaintenanceContext &context, const std::string &database,
                           const std::string &modeBefore)
{
    const MaintenanceContext::RestoringState restoring(context);
    Release(context, database, modeBefore);
    if (DisconnectDone(context)) {
        if (modeBefore.empty()) {
            context.Messages().Add("Die Datenbank " + database + " ist wieder freigegeben.");
            context.SetDatabaseState(kDatabaseUnchangedOnline);
        } else {
            context.Messages().Add("Die Datenbank " + database
                                   + " ist wieder im Wartungszustand, in dem sie vorher war ("
                                   + modeBefore + ").");
            context.SetDatabaseState("die Datenbank ist unverändert und wieder im "
                                     "Wartungszustand, in dem sie vorher war ("
                                     + modeBefore + ")");
        }
        return true;
    }
    AppendToolOutput(context);
    context.Messages().Add("Die Datenbank " + database
                           + " konnte nicht wieder freigegeben werden; sie bleibt getrennt. Mit "
                             "\"Freigeben\" wird sie wieder für alle Benutzer freigegeben.");
    return false;
}

std::optional<bool> BringBackAfterStop(MaintenanceContext &context, const std::string &database,
                                       const std::string &modeBefore, bool tookDown)
{
    if (!context.CancelRequested())
        return std::nullopt;
    const auto &cancelled = context.CancelledStep();
    if (!tookDown && !(cancelled && cancelled->started))
        return true; // the disconnect never began: nothing changed
    return BringBackToModeBefore(context, database, modeBefore);
}

bool TakeDownWithoutForcing(MaintenanceContext &context, const std::string &database,
                            bool &tookDown)
{
    context.NextToolLeaves(kDatabaseMaybeDisconnected);
    RunToolOnDatabase(context, database, [&context](const std::string &name) {
        return GfixCommandLine(context.State(), "-shut full -attach 0", name);
    });
    if (context.CancelRequested()
        && !(ToolPrintedNothing(context) && ToolEndedWithoutError(context))) {
        // Stopped half-way, gfix may have taken the database down already.
        AppendToolOutput(context);
        const auto &cancelled = context.CancelledStep();
        if (cancelled && cancelled->started)
            BringBackToModeBefore(context, database, {});
        return false;
    }
    if (DisconnectDone(context)) {
        tookDown = ToolPrintedNothing(context);
        return true;
    }
    const Diagnosis diagnosis = ExplainToolFailure(context, database, kRestoreStep);
    context.Messages().Add("Die Datenbank " + database
                           + (diagnosis.inUse ? " wird noch benutzt und wird nicht "
                                                "wiederhergestellt; sie ist unverändert."
                                              : " wird nicht wiederhergestellt; sie ist "
                                                "unverändert."));
    return false;
}
