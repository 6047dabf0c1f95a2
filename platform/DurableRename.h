#pragma once

#include <string>

namespace platform {

// Puts a finished file in the place of another in one step, so that the place holds either the old
// file or the whole new one, also after a power cut: the new file's content reaches the disk
// first, then it is renamed over the target (both in one folder), then the folder's entry reaches
// the disk. Gives false with a German reason in `error` when the content could not be synchronised
// or the rename failed; the target is then unchanged and `from` still stands.
bool SyncAndRename(const std::string &from, const std::string &to, std::string &error);

// Brings a file's content to the disk. A file this user may not open for reading (one the database
// server wrote with its own rights) is brought there with the whole file system it lies on. False
// with a German reason in `error`.
bool SyncFileToDisk(const std::string &path, std::string &error);

} // namespace platform
