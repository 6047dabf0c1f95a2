#pragma once

#include "runs/LocalRoute.h"
#include "runs/MaintenanceContext.h"

#include <functional>
#include <string>

// The steps of an operation on the route of their database (runs/LocalRoute.h): through the local
// server where it runs and can open the file, the engine of this process where no server can.

// True for the answer of an engine that found the database file held open by another engine:
// "Database already opened with engine instance, incompatible with current", or an I/O error of
// the "lock" operation.
bool HeldByAnotherEngine(const std::string &answer);

// Runs the tool line that `commandLine` builds for a name: `target` (the database itself where
// empty, or a file the run creates beside it) on the database's route. Where the database can be
// opened on neither route, no tool runs: the output lines hold the refusal.
void RunToolOnDatabase(MaintenanceContext &context, const std::string &database,
                       const std::function<std::string(const std::string &name)> &commandLine,
                       const std::string &target = {});

// Whether the local server writes the backup of the database into a backup file named by its path
// here: the database's route leads through that server, and gbak or the backup service hand the
// work to it. StartWriting then makes the file for the server's user beforehand.
bool LocalServerWritesBackup(const MaintenanceState &state, const std::string &database,
                             const std::string &backupFile);

// The file arguments of a gbak line (BuildGbakFiles) for `name`: the database, or a file beside it,
// as the database's route names it (NameOnRoute). Where that name leads through this machine's
// server ("localhost:/...") and the backup file lies here where the server's user surely may use it
// (read it for a restore; read and write it for a backup, the file made for it beforehand), gbak
// hands the work to that server's service manager: the server reads and writes both files itself,
// at the speed of the disk, where through its network protocol every page would cross the loopback
// connection one message at a time (a restore of 100 MB: 1.7 s against 24 s). Where the server's
// user may not, gbak reads or writes the backup file itself, through that protocol. A restore this
// way reads a backup that is complete: the one its run has just written and seen gbak finish, or
// one proven before (operations/BackupProof.h); gbak inside the server would otherwise ask for a
// next volume on the server's standard output.
std::string GbakFilesOnRoute(const std::string &name, const std::string &backupFile,
                             bool backupDirection, bool isVersion7);

// Runs the server's backup service (RunBackupServiceWithPath) for the database, or for `target`
// beside it, on the database's route: through the local server with the backup path made
// absolute, else as named. Gives the code of the run.
int RunServiceOnDatabase(MaintenanceContext &context, const std::string &database,
                         const std::string &backupPath, bool isBackup,
                         const std::string &target = {});

// "Ein anderes Programm als der laufende Firebird-Server hält die Datenbankdatei geöffnet; " + step
// + " läuft erst, wenn es sie freigibt."
std::string HeldByOtherProgramLine(const std::string &step);

// A restore over a local database that another program (not the local server) holds open would
// empty the file, through gbak and through the server alike: adds HeldByOtherProgramLine and
// gives true; the operation then runs nothing and fails. Only a database the server does not open
// is looked up in the system's table of locks.
bool RefuseRestoreOverHeldDatabase(MaintenanceContext &context, const std::string &database,
                                   const std::string &step);

// True when another program's engine (not the local server) holds the local database's file.
bool HeldByOtherProgram(const MaintenanceState &state, const std::string &database);
