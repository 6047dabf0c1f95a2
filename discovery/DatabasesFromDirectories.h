#pragma once

#include <string>
#include <vector>

// The rules behind the databases-from-directories dialog: which database names a base folder, a
// file mask, an extension and a server name give, and what the dialog remembers between openings.
// The texts of the last accepted opening; they live as long as the program runs, in no file.
struct DirectoryInputs
{
    std::string baseFolder;
    std::string filter;
    std::string extension;
};

DirectoryInputs &LastAcceptedDirectoryInputs();

// The filter list of the dialog, in its order, and the filter it starts with.
const std::vector<std::string> &DatabaseFilterChoices();
inline constexpr const char *kInitialDatabaseFilter = "*.ib";

// The extension after a filter was chosen from the list: "*.bak" (the third entry) fills an empty
// extension with ".ib"; "*.ib" and "*.gdb" (the first two) empty an extension that is exactly
// ".ib".
std::string ExtensionAfterFilterChoice(int choice, const std::string &extension);

// Replaces everything from the last "." of the file name on by the extension, or appends the
// extension to a file name without one.
std::string ReplaceFileExtension(const std::string &path, const std::string &extension);

// Every file matching the filter in the base folder and below, as database names: the base folder
// (given a closing separator) and the relative path, with the extension replaced when one is given
// and the server name (given a closing ":") in front when one is given. Subfolders' files first.
std::vector<std::string> DatabaseNamesFromDirectories(const std::string &baseFolder,
                                                      const std::string &filter,
                                                      const std::string &extension,
                                                      const std::string &serverName);
