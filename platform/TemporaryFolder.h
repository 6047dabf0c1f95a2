#pragma once

#include <string>

namespace platform {

// The system's folder for temporary files, ending in a separator; "/tmp/" when the system names
// none.
std::string SystemTemporaryFolder();

// The name of the user's private folder for temporary files, below the system's temp folder:
// <temp>/wartungskonsole-<uid>/ for the effective user id, ending in a separator. Nothing is
// created or checked here.
std::string PrivateTemporaryFolderName();

// Makes the user's private temporary folder ready for files that nobody else may read or replace,
// such as temporary backups and scratch restores, and gives its name (ending in a separator) in
// `folder`. A missing folder is created with mode 700; one of the user's own that others may enter
// is narrowed to 700. Gives false with a German line in `error` (and uses nothing) when the name is
// a symbolic link, is not a folder, belongs to another user, or cannot be created or narrowed.
// Since the system's temp folder is sticky, a folder that passed stays the user's own.
bool MakePrivateTemporaryFolder(std::string &folder, std::string &error);

} // namespace platform
