#pragma once

#include "cli/CommandLine.h"
#include "cli/PrometheusText.h"

#include <iosfwd>
#include <optional>
#include <string>

// The command-line tool: runs one command of the list (WartungCommands) with the program's
// settings, operations and run rules, writes the messages list to `out` as it grows and its own
// errors to `err`. It holds what every command shares: the streams, the exit statuses, the list
// of databases and the metrics file; each command's run stands in its own file (cli/commands/).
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

    std::ostream &Out() { return m_out; }
    std::ostream &Err() { return m_err; }
    // Whether the progress line goes to a terminal (standard error).
    bool ProgressIsTerminal() const { return m_progressIsTerminal; }

    // The databases of the command, one a line: its database arguments, or the lines of its list
    // file (standard input for "-") without comments. False, after a line on `err`, when the list
    // cannot be read.
    bool ReadDatabaseList(const CommandLine &commandLine, std::string &listText);
    // Writes the metrics file when one is asked for; gives the status the command ends with.
    int WriteMetrics(const std::optional<std::string> &file, const PrometheusText &metrics,
                     int status);

private:
    int runCommand(const CommandLine &commandLine);

    std::istream &m_in;
    std::ostream &m_out;
    std::ostream &m_err;
    bool m_progressIsTerminal;
};
