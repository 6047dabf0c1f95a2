#pragma once

#include "cli/CommandLine.h"

#include <iosfwd>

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
    };

    WartungTool(std::istream &in, std::ostream &out, std::ostream &err, bool progressIsTerminal);

    int Run(const CommandLine &commandLine);

private:
    int runOnDatabases(const CommandLine &commandLine);
    int listDirectory(const CommandLine &commandLine);
    int controlServer(const CommandLine &commandLine);
    int summarizeLog(const CommandLine &commandLine);

    bool readDatabaseList(const CommandLine &commandLine, std::string &listText);

    std::istream &m_in;
    std::ostream &m_out;
    std::ostream &m_err;
    bool m_progressIsTerminal;
};
