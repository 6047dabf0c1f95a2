#pragma once

#include "server/ServerNames.h"

#include <string>

// Database names as the user writes them, taken apart for the server's tools, and the file-name
// rules that derive backup file names from them.
//
// A name is remote when it has a server prefix as server/ServerPrefix.h reads it
// ("srv01:C:\Daten\kunde.gdb", "srv01:/data/kunde.fdb", "srv01/3051:kunden", "[::1]:/data/k.fdb",
// "inet://srv01//data/k.fdb"). A drive letter alone ("C:\x.gdb") is local.

// The name without server prefix, drive and one leading "\" or "/".
std::string StripServerAndDrive(const std::string &database);

// The file arguments of one gbak line: source and target in double quotes, each followed by a
// blank, the database first when backupDirection is true. With isVersion7 and the same server on
// both sides of a remote name (ignoring letter case), they are led by " -se " + the server's
// service manager ("srv01:service_mgr", "inet://srv01/service_mgr") + " " and lose the prefix;
// local names never get the switch.
std::string BuildGbakFiles(const std::string &database, const std::string &backupFile,
                           bool backupDirection, bool isVersion7);

// Whether BuildGbakFiles sends the line through the server's service manager (-se): gbak then runs
// inside the server, which reads and writes both files itself.
bool GbakUsesService(const std::string &database, const std::string &backupFile, bool isVersion7);

// File-name rules: "\", "/" and ":" all separate folders.
std::string FileNamePart(const std::string &name);
std::string FolderPart(const std::string &name);
// Replaces the text from the last dot of the file-name part on by extension (appends it when there
// is no dot); an empty extension removes the old one.
std::string ReplaceExtension(const std::string &name, const std::string &extension);
