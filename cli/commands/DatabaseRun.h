#pragma once

#include "cli/BackupMetrics.h"
#include "cli/CommandLine.h"
#include "cli/ToolSession.h"
#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"

#include <chrono>
#include <string>
#include <vector>

class WartungTool;

// What the commands for databases share: the per-database actions of the table, sichern,
// wiederherstellen and aufraeumen read the settings and check the tools the same way, choose the
// databases the same way and count their operations the same way.

// Counts a run's operations and failures; a run that reached no database failed too.
struct RunTally
{
    int calls = 0;
    int failures = 0;

    bool Count(bool succeeded)
    {
        ++calls;
        if (!succeeded)
            ++failures;
        return succeeded;
    }
    bool Failed() const { return calls == 0 || failures > 0; }
};

// The first steps before any database: the settings read, how long another run on a database is
// waited for, and the tools where the settings say. nullptr, after saying why on standard error,
// for a settings error (the command then ends with status 2).
MaintenanceContext *StartDatabaseRun(WartungTool &tool, ToolSession &session,
                                     const CommandLine &commandLine);

// Runs operation on every database of the command: sichern and wiederherstellen through the backup
// action's steps (--ordner and --struktur answering its dialog), the others through the run
// driver. Gives the exit status: 1 when an operation failed, no database was reached or a signal
// ended the run, 3 when a validation reported findings, 2 when the server refused the login; with
// sichern the metrics file is written when asked for.
// sichern and wiederherstellen run the backup or restore with the dialog's target (`operation` is
// not used then); a table row that reports findings runs that way.
int RunOnDatabases(WartungTool &tool, const CommandLine &commandLine, MaintenanceContext &context,
                   const Operation &operation);

// The whole command: a session, StartDatabaseRun and RunOnDatabases.
int RunDatabaseCommand(WartungTool &tool, const CommandLine &commandLine,
                       const Operation &operation);

// The databases of the command: one database argument as a single database, more or a list file
// as a list. False when the list cannot be read.
bool SelectDatabases(WartungTool &tool, const CommandLine &commandLine,
                     MemoryDatabaseSelection &selection);

// The record of a backup as it starts, and as it ended.
BackupRecord StartRecord(const std::string &database);
BackupRecord EndRecord(BackupRecord record, std::chrono::steady_clock::time_point started,
                       bool success, std::optional<std::uint64_t> size);

// Writes the backup metrics file when --metriken asks for one, carrying over what the file held;
// gives the status the command ends with.
int WriteBackupMetrics(WartungTool &tool, const CommandLine &commandLine,
                       const std::vector<BackupRecord> &records, int status);
