#pragma once

#include <string>

// What this process may do with a file or folder, asked of the system for its own user and groups
// (not by reading modes): the answer of access(2).
namespace platform {

// True when this process may read and write the file at the path.
bool MayReadAndWrite(const std::string &path);

// True when this process may create, open and remove files in the folder.
bool MayWorkInFolder(const std::string &folder);

// True only where it is certain that the named user (with its groups) may not create a file in
// the folder: the folder's mode, or that of a folder above it, denies writing in it or passing
// through. Where the user is root, has no account, or a folder carries an access control list, the
// answer is false: the system decides then.
bool UserSurelyCannotCreateFilesIn(const std::string &folder, const std::string &userName);

// True only where it is certain from the modes that the named user (with its groups) may read and
// write the regular file at the path (behind its links) and pass through every folder above it.
// False where the user has no account, or a file or folder carries an access control list: the
// system decides then. Root may.
bool UserSurelyMayReadAndWrite(const std::string &path, const std::string &userName);
// The same for reading alone.
bool UserSurelyMayRead(const std::string &path, const std::string &userName);

// The name of the user this process runs as ("root"); its number where it has no account.
std::string ProcessUserName();

} // namespace platform
