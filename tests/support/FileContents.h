#pragma once

#include <string>
#include <vector>

// What the suites read back of the files a run left: a file's whole bytes, a folder's names.

// The file's bytes as they are on disk; empty when it cannot be read.
std::string ReadWholeFile(const std::string &path);

// The names of the entries of a folder, sorted (to show what a run left behind).
std::vector<std::string> FileNamesIn(const std::string &folder);
