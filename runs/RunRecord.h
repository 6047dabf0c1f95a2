#pragma once

#include <optional>
#include <string>

class MaintenanceContext;
class DatabaseRunLock;
struct MaintenanceState;

// What a run does to a database of this machine, kept for the run after it in case this one is
// killed (SIGKILL, the out-of-memory killer, a power cut of the process): a killed run cannot
// clean up, and it may leave the database in full shutdown with a side file beside it.
//
// Before an operation on a local database starts, the run driver writes the record beside the
// database's lock in the run folder (runs/DatabaseRunLock.h): the process, machine, program and
// command line, the database as named and its real file, that file's identity (device and inode:
// the exchange of a side restore puts another file under the name), the shutdown state the run
// found (read from the database's header page) and the temp folder. It is removed when the
// operation has ended, however it ended, short of being killed.
//
// The run that takes the lock next finds the record of a run that is gone (whoever holds the lock
// alone can write the record, so a record found then is never of a live run) and mends first:
// - it removes the side files and unfinished backups of that process that belong to the database
//   ("<file>.wiederherstellung-<process>-<n>" beside it, "<name>...unfertig-<process>-<n>" beside
//   it and in the temp folder; after the exchange the side file holds the replaced database);
// - it brings the database back to the shutdown state the killed run found, or online when the
//   exchange had happened (the restored database is then in place);
// - it says in one line what it found and did, and removes the record. Where gfix cannot bring
//   the database back, the line says so and the record stays for the next run.
// The record also names the step the run was in (the step before each tool, kept up to date) and,
// as the run makes them, the files it would leave behind (NoteRunFile); the mend removes those
// by name, and says which step was stopped.
//
// A database of another server gets a record too, keyed by server and path: its state is read
// through the server by the run that takes it down (NoteShutdownFound), and the mend brings back
// that state through the server where the database is still shut down deeper than it was found
// (one that is online there, restored or never taken down, stays as it is). Its side database on
// that server cannot be removed from here: the line names it.

// Writes the record for the operation that starts on the database; `lock` is its lock. From then
// on the context tells the record every step (MaintenanceContext::SetStepListener).
void RecordRun(MaintenanceContext &context, const std::string &database, DatabaseRunLock &lock);

// The step of the recorded run, as it begins.
void NoteRunStep(const MaintenanceState &state, const std::string &step);

// Names a file that the recorded run is about to make and that a killed run would leave behind (a
// side file, an unfinished or temporary backup, a scratch database; a name with a server prefix
// for a file on another server). Called before the file is made. Nothing outside a recorded run.
void NoteRunFile(const MaintenanceState &state, const std::string &path);

// The shutdown state (0 online to 3 full) in which the run found a database of another server,
// before it takes it down; a record that has it already keeps it.
void NoteShutdownFound(const MaintenanceState &state, int mode);

// Mends what a killed run left on the database, as above; called under the lock before the
// operation. True when a record was found (a line then says what was done).
bool MendKilledRun(MaintenanceContext &context, const std::string &database,
                   const DatabaseRunLock &lock);

// The shutdown state in the header page of a database file: 0 online, 1 multi, 2 single, 3 full;
// nothing when the file cannot be read or is no Firebird database.
std::optional<int> ShutdownStateOfFile(const std::string &path);

// The operation of "wartung aufraeumen": the run driver has mended already; it says when there was
// nothing to mend, and fails when the mending did not succeed.
bool DoCleanUp(MaintenanceContext &context, const std::string &database);

inline constexpr const char *kKilledRunMended = "Aufgeräumt nach dem abgebrochenen Lauf ";
inline constexpr const char *kKilledRunNotMended = "Nicht aufgeräumt nach dem abgebrochenen Lauf ";
