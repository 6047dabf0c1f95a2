#pragma once

#include <string>
#include <vector>

// Line rules shared by the tool runner and the run driver.
namespace textlines {

// Splits a text into lines ending at a carriage return, a line feed or the pair of both. A line
// break at the very end starts no further line, so an empty text has no lines.
std::vector<std::string> SplitLines(const std::string &text);

// The text without leading and trailing blanks and control characters (codes 0 to 32).
std::string Trimmed(const std::string &text);

} // namespace textlines
