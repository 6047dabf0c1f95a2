#pragma once

#include "server/Registry.h"

#include <string>
#include <vector>

// Finds the server's backup tool (gbak) of an InterBase or Firebird installation, so that a first
// start without a configured tools folder can work at once. Nothing is kept between calls.
// The fixed folders of the Windows search. Suites point them into temporary folders.
struct WindowsSearchPlaces
{
    std::string systemDrive = "c:\\"; // root of the default folders
    std::string defaultProgramFiles = "C:\\Programme\\"; // when the registry names none
};

// The tool below an installation folder: folder + separator (unless it ends in one) + "bin" +
// separator
// + the tool's file name; empty when no file exists there.
std::string GbakInFolder(const std::string &folder);

// The tool below the root folder that `valueName` of key "SOFTWARE\" + `key` names; empty when the
// key or value is missing, empty, not text, or no tool exists below the folder.
std::string GbakFromRegistry(const Registry &registry, const std::string &key,
                             const std::string &valueName);

// The installers' registry entries, then the usual installation folders, in the order the
// installers of InterBase and Firebird have used over the years. The first existing tool wins;
// empty when none.
std::string FindGbakExe(const Registry &registry, const WindowsSearchPlaces &places);

// The first existing tool below the given installation folders, in their order; empty when none.
std::string FindGbakInFolders(const std::vector<std::string> &folders);

// The installation folders of Firebird on Linux: $FIREBIRD when set, the folders of the official
// installers, and /usr/ of the distribution packages.
std::vector<std::string> PosixInstallationFolders(const char *firebirdVariable);

// The search of this platform.
std::string FindGbakExe();

// The folder part of a path, with its trailing separator ("/usr/bin/gbak" gives "/usr/bin/").
std::string FolderOf(const std::string &path);
