#pragma once

#include "logview/NewLogEntries.h"

#include <optional>
#include <string>

// The file that keeps how far `log-zusammenfassung --neu` read the server log.

// The default state file: beside the program INI file, named after it with the extension
// ".logstand".
std::string DefaultLogStateFile(const std::string &programIniFile);

struct LoadedLogState
{
    bool readable = true; // false: the file exists but cannot be read (error says why)
    std::optional<LogReadState> state; // nothing: first call, or a damaged file
    std::string warning; // German; set when a damaged file is read as no state
    std::string error; // German; set when not readable
};

// Reads the state file; a missing file is a first call without warning.
LoadedLogState LoadLogState(const std::string &path);

// Replaces the state file atomically; false with a German reason in error when it cannot.
bool SaveLogState(const std::string &path, const LogReadState &state, std::string &error);
