#pragma once

#include <string>
#include <vector>

namespace platform {

// Splits a command line into its words: blanks and tabs separate words, double quotes group words
// (and may open and close anywhere inside one) and are removed. There are no escapes, and a pair of
// quotes with nothing between them is an empty word.
std::vector<std::string> SplitCommandLine(const std::string &commandLine);

} // namespace platform
