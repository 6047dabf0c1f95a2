#pragma once

#include <string>

// Folder texts as the settings and the user write them.

// Appends the native separator to a folder text that ends in neither separator ("/b" -> "/b/"); the
// empty text and drive-like texts of fewer than three characters with a colon ("C:") stay as they
// are.
void AddTrailingBackslash(std::string &folder);
