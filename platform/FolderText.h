#pragma once

#include <string>

// Folder texts as the settings and the user write them.

// Appends the native separator to a folder text of three or more characters that ends in neither
// separator; shorter texts ("", "C:") stay as they are.
void AddTrailingBackslash(std::string &folder);
