#pragma once

#include <string>

namespace platform {

// True when another process holds a whole-file lock (flock) on the file at the path, as a
// Firebird engine does on every database file it has open. Reads the system's table of locks and
// takes no lock itself; false when the file is missing or the table cannot be read.
bool FileLockedByOtherProcess(const std::string &path);

} // namespace platform
