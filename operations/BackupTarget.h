#pragma once

#include "runs/OperationTexts.h"

#include <string>

// Where backup and restore put and find the backup files when the isVersion7 flag is off: the
// folder (ending in a separator) and whether the database's folders are mirrored below it.
struct BackupTarget
{
    std::string folder;
    bool mirrorFolders = false;
};

// Reads the target from the texts the backup and restore actions hand to the run driver: text1 is
// the folder, text2 the mirror flag, off only for exactly "0" (any other text, the empty one
// too, mirrors). With the isVersion7 flag on both texts are empty and the target is not used.
BackupTarget ReadBackupTarget(const OperationTexts &texts);
