#pragma once

#include "logview/LogFileSummary.h"
#include "logview/SummaryOptions.h"
#include "platform/PositionalFile.h"

#include <cstdint>
#include <optional>
#include <string>

// Summaries of only what a server log gained since it was last looked at, for a daily job. What
// was read is kept as a read state between calls.
// How far a log was read: which file (its path and identity), the place behind the last complete
// line read, where the entry open at that place began, and a fingerprint of the bytes in front of
// that place, so that a log emptied and written again under the same identity is noticed.
struct LogReadState
{
    std::string path;
    platform::FileIdentity identity;
    std::uint64_t readTo = 0;
    std::uint64_t openEntry = 0; // == readTo when no entry was open
    std::uint64_t fingerprint = 0;
};

// The read state as the lines of a state file, and back. Parsing fails (nothing) for a text that
// is not a complete state.
std::string FormatLogReadState(const LogReadState &state);
std::optional<LogReadState> ParseLogReadState(const std::string &text);

struct NewLogEntries
{
    LogFileSummary summary; // of the new entries; its status says whether the log could be read
    LogReadState state; // to keep for the next call, when the summary is done
    bool fromStart = false; // the log was read from its beginning
};

// Summarises what the log at path holds beyond previous (nothing: the first call), with the usual
// options. The log is read from its beginning when there is no previous state, when it names
// another path, when another file stands at the path, when the file is shorter than what was read,
// or when the bytes in front of the place read to changed. When another file stands at the path
// and the file read before was renamed beside it (a rotated firebird.log.1, found by its device
// and inode among the files whose names begin with the log's), the rest of that file comes first,
// from the place read to. Only complete lines are read: an entry
// still being written is taken with its complete lines, and lines appended to it later are read
// with its header line as an entry of the next call.
NewLogEntries SummarizeNewLogEntries(const std::string &path,
                                     const std::optional<LogReadState> &previous,
                                     SummaryOptions options = {});
