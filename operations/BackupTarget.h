#pragma once

#include <string>

// Where backup and restore put and find the backup files when the isVersion7 flag is off: the
// folder (ending in a separator) and whether the database's folders are mirrored below it.
struct BackupTarget
{
    std::string folder;
    bool mirrorFolders = false;
};
