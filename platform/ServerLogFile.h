#pragma once

#include <string>

namespace platform {

// Where the server's log file is looked for when no log file is configured. Firebird keeps
// firebird.log in its root folder, one above the tools folder; Debian's packages write it to
// /var/log/firebird/ with the version in its name (firebird3.0.log).
//
// The root folder's log when it exists, else the first firebird*.log of `logFolder` (in name
// order), else the root folder's log all the same, so that the log viewer can name the file it
// looked for.
std::string DefaultServerLogFile(const std::string &toolsFolder,
                                 const std::string &logFolder = "/var/log/firebird/");

} // namespace platform
