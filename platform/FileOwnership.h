#pragma once

#include <string>

namespace platform {

// The owner, group and mode of a file, kept so that a file that replaces it (a database restored
// in place) can be given them again.
struct FileOwnership
{
    bool known = false; // false: no file stood there, or it could not be looked at
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0; // the permission bits
};

// The ownership of the file at the path (a link is followed).
FileOwnership ReadFileOwnership(const std::string &path);

// Gives the file at the path the owner, group and mode; false when it could not have all three
// (only root may give a file to another user).
bool ApplyFileOwnership(const std::string &path, const FileOwnership &ownership);

// Gives the file at the path the group of the folder it lies in; false when it could not.
bool TakeFolderGroup(const std::string &path);

} // namespace platform
