#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// What the operations share about the server's command-line tools gfix and gbak: their place in the
// tools folder, the gfix line, the refusal of names that cannot be quoted, and the tool's answer.

// The tool's path as the first word of a command line: the tools folder directly followed by the
// tool's file name, in double quotes when it holds a blank or a tab, so that a folder such as
// "/opt/Firebird Tools/" stays one word. An empty tools folder means the current folder ("./gfix"),
// where the run driver looked for the tools, never the program search path.
std::string GfixProgram(const MaintenanceState &state);
std::string GbakProgram(const MaintenanceState &state);

// GfixProgram + " " + options + " -User " + user + " -Password " + password + " \"" + database
// + "\"".
std::string GfixCommandLine(const MaintenanceState &state, const std::string &options,
                            const std::string &database);

// A name with a double quote cannot be quoted on a command line, and one that begins with "-" would
// reach the tool as a switch: adds a line saying so and returns true; the operation then runs no
// tool and fails.
bool RefuseQuotedName(MaintenanceContext &context, const std::string &name);
inline constexpr const char *kQuotedDatabaseName
    = "Der Datenbankname darf kein Anführungszeichen enthalten: ";
inline constexpr const char *kSwitchLikeDatabaseName
    = "Der Datenbankname darf nicht mit \"-\" beginnen: ";

// Checks the temp folder, where backup files go while the isVersion7 flag is off: a folder with a
// double quote is refused as above, and the user's private temporary folder (the one used when no
// temp folder is set) is made ready, or refused with the reason when it belongs to someone else or
// is a link. A refusal adds a line and returns true; the operation then runs no tool and fails. A
// folder the user set is created when it is missing, or refused with the reason when it cannot be.
bool RefuseUnusableTempFolder(MaintenanceContext &context);
inline constexpr const char *kQuotedTempFolder
    = "Der Ordner für temporäre Dateien darf kein Anführungszeichen enthalten: ";

// A backup that a rebuild or repair writes beside the database (isVersion7) bears the database's
// file name only: kunde.fdb and kunde.gdb in one folder share kunde.Bak. The run takes the lock on
// that file's name (runs/DatabaseRunLock.h) before anything changes, so that no other run writes it
// until this one has restored from it; a backup in the temp folder carries the run's own mark and
// needs none. False, after the line that says why, when the lock is not to be had.
bool TakeBackupFileLock(MaintenanceContext &context, const std::string &backupFile);

// True when the disconnect step ("gfix -shut -force 1") reached its aim: gfix printed nothing, or
// gave exactly its one answer for a database that is disconnected already.
bool DisconnectDone(const MaintenanceContext &context);
inline constexpr const char *kAlreadyDisconnectedAnswer
    = "Target shutdown mode is invalid for database ";

// The last line of a rebuild or repair that stopped after its disconnect step. The database is not
// released on its own: after a failed backup it may be damaged.
inline constexpr const char *kStaysDisconnected
    = "Die Datenbank bleibt getrennt; mit \"Freigeben\" wird sie wieder für alle Benutzer "
      "freigegeben";

// True when the last tool printed nothing.
bool ToolPrintedNothing(const MaintenanceContext &context);

// True when the last tool ran and ended by itself with exit code 0.
bool ToolEndedWithoutError(const MaintenanceContext &context);

// Appends the output lines to the messages list.
void AppendToolOutput(MaintenanceContext &context);
