#pragma once

#include "operations/ChainRules.h"

#include <string>
#include <vector>

// The looks at the disk that the chain rules decide on (operations/ChainRules.h).

// Looks at one file of a chain: missing (no such name, or not a plain file), changed (another size,
// a header whose level, GUID, parent GUID or page size differ from the manifest, or, with
// withChecksum, another XXH3 checksum), unreadable (there, but it or its header cannot be read).
ChainFileVerdict LookAtChainFile(const ChainOnDisk &chain, const ChainFile &file,
                                 bool withChecksum);

// The chain folders of the database in the backup folder, oldest first: every folder named
// ChainFolderName(database, ...) ("<name>_JJJJMMTT-hhmmss.Stufen") with its manifest read, except
// those whose readable manifest names another database (a database of the same file name in
// another folder). A folder whose manifest cannot be read stays in the list, unreadable.
std::vector<ChainOnDisk> ListChains(const std::string &backupFolder, const std::string &database);
