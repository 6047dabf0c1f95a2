#pragma once

#include <string>
#include <vector>

namespace platform {

// True when another process holds a whole-file lock (flock) on the file at the path, as a
// Firebird engine does on every database file it has open. Reads the system's table of locks and
// takes no lock itself; false when the file is missing or the table cannot be read.
bool FileLockedByOtherProcess(const std::string &path);

// The processes that hold a whole-file lock (flock) on the file at the path (the last link of the
// path itself where followLink is false), from the system's table of locks; empty when none does,
// the file is missing or the table cannot be read.
std::vector<long> FlockHolders(const std::string &path, bool followLink);

} // namespace platform
