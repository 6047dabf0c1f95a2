#pragma once

#include "runs/MaintenanceContext.h"

#include <optional>
#include <string>

// A rebuild or repair disconnects everyone with "gfix -shut -force 1", which leaves the database in
// multi-user maintenance: SYSDBA and the owner may still attach and commit. Once its backup is
// written, whatever they commit into the file that the restored backup is about to replace would be
// lost with it. So before the restore the database goes to full shutdown ("gfix -shut full -force
// 0", through the running server where it holds the database): every attachment ends, and none is
// admitted until the restored database, which is online, takes its place.
//
// True when the database is in full shutdown (gfix printed nothing, or answered that it is in that
// state already); the database's state for a stopped run is then kDatabaseShutDownFull. Otherwise
// the run does not restore: gfix's answer and a line saying so are added, the database is brought
// back to multi-user maintenance as the disconnect left it ("gfix -online multi", which runs also
// after a stop of the run, see MaintenanceContext::RestoringState; a stop before gfix started
// changed nothing), and the database's state says where it is; false. The caller then adds
// ShutDownFailedLastLine.
bool ShutDownFullForRestore(MaintenanceContext &context, const std::string &database);

// The last line after ShutDownFullForRestore failed: the database is disconnected as before, or,
// where it could not be brought back, possibly in full shutdown.
const char *ShutDownFailedLastLine(const MaintenanceContext &context);

// The shutdown mode a database is in before a run takes it down, as gfix's "-online" names it:
// "multi" or "single" for a database in maintenance, empty for one that is online or whose header
// cannot be read (the run's own step then finds it in use or shut down anyway).
std::string ShutdownModeBefore(const MaintenanceState &state, const std::string &database);

// Brings a database that a run took down, and did not replace, back to the mode it had before
// (online, or the maintenance mode modeBefore names), also after a stop of the run (the tool is
// exempt from it). True when it got there; a line and the database's state say where it is.
bool BringBackToModeBefore(MaintenanceContext &context, const std::string &database,
                           const std::string &modeBefore);

// A rebuild or repair stopped (a cancel, a signal to end, a reader gone) after it took the
// database down and before a restored file took its place leaves the database as it found it:
// BringBackToModeBefore. With `tookDown` false the stopped step was the disconnect itself, which
// changed something only where its tool had started. None when the run was not stopped; else
// whether the database is as it was found.
std::optional<bool> BringBackAfterStop(MaintenanceContext &context, const std::string &database,
                                       const std::string &modeBefore, bool tookDown);

// A restore does not disconnect users: the database is shut down fully only when nobody is
// attached ("gfix -shut full -attach 0"), so that no engine holds it while the restored file takes
// its place. False with gfix's answer and a line saying so when others use it (a stop half-way
// brings it back to online); `tookDown` tells whether it was online before.
bool TakeDownWithoutForcing(MaintenanceContext &context, const std::string &database,
                            bool &tookDown);

// The step's line in the messages.
inline constexpr const char *kFullShutdownStep
    = "Die Datenbank wird für die Wiederherstellung vollständig abgeschaltet";

// The state of a database that a rebuild or repair took to full shutdown, for the line of a stopped
// run, and the last line of one whose restore failed with the database unchanged.
inline constexpr const char *kDatabaseShutDownFull
    = "die Datenbank bleibt vollständig abgeschaltet; mit \"Freigeben\" wird sie wieder für alle "
      "Benutzer freigegeben";
inline constexpr const char *kStaysShutDownFull
    = "Die Datenbank bleibt vollständig abgeschaltet; mit \"Freigeben\" wird sie wieder für alle "
      "Benutzer freigegeben";
// The full shutdown step was stopped, or could not be taken back.
inline constexpr const char *kDatabaseMaybeShutDownFull
    = "die Datenbank ist womöglich vollständig abgeschaltet; mit \"Freigeben\" wird sie wieder für "
      "alle Benutzer freigegeben";
inline constexpr const char *kMaybeShutDownFull
    = "Die Datenbank ist womöglich vollständig abgeschaltet; mit \"Freigeben\" wird sie wieder für "
      "alle Benutzer freigegeben";
