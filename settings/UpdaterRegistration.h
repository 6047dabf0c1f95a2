#pragma once

#include "platform/LockedFile.h"
#include "settings/SettingsMessages.h"

#include <memory>
#include <string>

// The updater registration file "MorvaneUpdates.ini", shared with the other programs of the vendor:
// one line per program, the executable's file name, "=" and the folder it was started from. Only
// the line of this program is ever changed.

// The file's path in the shared configuration folder (platform/SystemFolders.h).
std::string UpdaterFilePath();

// Opens the file for exclusive use, creating it when it is missing: up to 100 attempts, one right
// after the other; nothing when all of them fail.
std::unique_ptr<platform::LockedFile> OpenUpdaterFile(const std::string &path);

// Records the folder of `programPath` under its file name. Nothing is written when the entry holds
// that folder already. When the file cannot be opened or written, `messages` shows one error box
// and the file stays as it was.
void RegisterWithUpdater(const std::string &programPath, SettingsMessages &messages);
