#pragma once

#include "cli/BackupMetrics.h"
#include "cli/CommandLine.h"
#include "cli/PrometheusText.h"
#include "logview/SummaryOptions.h"
#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"

#include <iosfwd>
#include <string>

// The command-line tool: runs one command with the program's settings, operations and run rules,
// writes the messages list to `out` as it grows and its own errors to `err`.
class WartungTool
{
public:
    enum ExitStatus {
        kSuccess = 0,
        kFailures = 1,
        kUsageOrSettings = 2,
        kValidationFindings = 3,
        kDatabaseEntries = 3, // log-zusammenfassung --neu: new entries of type "Database"
        kHealthWarnings = 3, // zustand: a database with a warning or critical
    };

    WartungTool(std::istream &in, std::ostream &out, std::ostream &err, bool progressIsTerminal);

    int Run(const CommandLine &commandLine);

private:
    int runCommand(const CommandLine &commandLine);
    int runOnDatabases(const CommandLine &commandLine);
    int listDirectory(const CommandLine &commandLine);
    int controlServer(const CommandLine &commandLine);
    int checkHealth(const CommandLine &commandLine);
    // Writes the metrics file when one is asked for; gives the status the command ends with.
    int writeMetrics(const std::optional<std::string> &file, const PrometheusText &metrics,
                     int status);
    int writeBackupMetrics(const CommandLine &commandLine, const std::vector<BackupRecord> &records,
                           int status);
    int summarizeLog(const CommandLine &commandLine);
    int summarizeNewEntries(const std::string &logFile, const std::string &stateFile,
                            const std::optional<std::string> &metricsFile,
                            const SummaryOptions &options, bool tabSeparated);

    int backUpStamped(const CommandLine &commandLine, MaintenanceContext &context);
    bool selectDatabases(const CommandLine &commandLine, MemoryDatabaseSelection &selection);
    bool readDatabaseList(const CommandLine &commandLine, std::string &listText);

    std::istream &m_in;
    std::ostream &m_out;
    std::ostream &m_err;
    bool m_progressIsTerminal;
};
