#pragma once

#include <string>

// What this process may do with a file or folder, asked of the system for its own user and groups
// (not by reading modes): the answer of access(2).
namespace platform {

// True when this process may read and write the file at the path.
bool MayReadAndWrite(const std::string &path);

// True when this process may create, open and remove files in the folder.
bool MayWorkInFolder(const std::string &folder);

// The name of the user this process runs as ("root"); its number where it has no account.
std::string ProcessUserName();

} // namespace platform
