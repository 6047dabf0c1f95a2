#pragma once

#include <string>

// The modes of the files this program makes for the user's data. The server's tools start with a
// file mask that adds every right of group and others to this process's own mask (Process.h), so
// their backups and databases are the user's alone; what this process itself creates for the same
// purpose (the backup service and the embedded engine write inside it) gets the same mode after the
// fact. The process-wide mask is only ever read, never changed, so no other thread's file can get a
// wrong mode meanwhile.
namespace platform {

// The file-creation mask of this process, read from /proc/self/status without changing it; 077
// where it cannot be read.
unsigned ProcessFileMask();

// The mask the tools start with: ProcessFileMask() with 077 added.
unsigned ToolFileMask();

// Gives the regular file at path the mode a tool would have created it with (0666 less
// ToolFileMask()), unless it has it already. A link is not followed. False with a German reason in
// `error` when the mode cannot be set.
bool GiveToolFileMode(const std::string &path, std::string &error);

// Creates an empty file at path (none may stand there, a link neither) with the mode a tool would
// have created it with, owned by the user and group given, for a process of that user to write
// into: a writer that opens an existing file keeps its mode, so what it writes is never readable
// by others, not even while it is written. False, with no file left behind, where the file cannot
// be made or given to that user (only root gives files away).
bool CreateToolFileFor(const std::string &path, unsigned owner, unsigned group);

} // namespace platform
