#pragma once

#include "runs/MaintenanceContext.h"

#include <functional>
#include <string>

// Local databases that this machine's running Firebird server holds open. The server (SuperServer)
// keeps the file of a database its users work with to itself: an engine of another process (the
// embedded engine of this program, of gfix or of gbak) that opens the file answers with a lock
// error, and a restore that meets it even empties the file. Such a step goes through the server,
// under the name "localhost:" + path, with the administrator's credentials. A database no server
// holds is opened directly, as always.

// The name under which a database is reached through the running server on this machine: a local
// name becomes "localhost:" + its absolute path (an alias without a folder stays as it is); a
// remote name is returned unchanged.
std::string ThroughLocalServer(const std::string &database);

// True for the answer of an engine that found the database file held open by another engine:
// "Database already opened with engine instance, incompatible with current", or an I/O error of
// the "lock" operation.
bool HeldByAnotherEngine(const std::string &answer);

// Who holds a local database file open.
enum class DatabaseHold {
    eNone, // nobody else, or not a file of this machine: the step opens it directly
    eLocalServer, // the running server of this machine: the step goes through it
    eOtherProgram, // another engine that the local server cannot reach past (an embedded one)
};

// Decides it from the file's lock and, where another process holds one, from the local server's
// answer: it holds the file when it can open the database through "localhost:".
DatabaseHold HoldOn(const MaintenanceState &state, const std::string &database);

// The line that tells that a step goes through the running server under the name `served`.
std::string ThroughServerLine(const std::string &served);

// Runs the tool line that `commandLine` builds for a database name: with ThroughLocalServer's name
// and ThroughServerLine before it where the local server holds the database (HoldOn), else with the
// database's own name; when that answer says that another engine holds a local database and the
// local server holds it after all, adds the line and runs it again through the server. Everything
// else about the line stays as it is.
void RunToolOnDatabase(MaintenanceContext &context, const std::string &database,
                       const std::function<std::string(const std::string &name)> &commandLine);

// Runs the server's backup service (RunBackupServiceWithPath) for the database with the backup
// file's path, in the same way: through the local server (backup path made absolute) where it
// holds the database; and where a local database's service run failed because another engine
// holds it, again through the server after `beforeRetry` (which clears what the first try left).
// Gives the code of the last run.
int RunServiceOnDatabase(MaintenanceContext &context, const std::string &database,
                         const std::string &backupPath, bool isBackup,
                         const std::function<void()> &beforeRetry = {});

// "Ein anderes Programm als der laufende Firebird-Server hält die Datenbankdatei geöffnet; " + step
// + " läuft erst, wenn es sie freigibt."
std::string HeldByOtherProgramLine(const std::string &step);

// A restore over a local database that another program (not the local server) holds open would
// empty the file, through gbak and through the server alike: adds HeldByOtherProgramLine and
// gives true; the operation then runs nothing and fails.
bool RefuseRestoreOverHeldDatabase(MaintenanceContext &context, const std::string &database,
                                   const std::string &step);
