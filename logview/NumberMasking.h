#pragma once

#include <string>
#include <string_view>

// Masks the numbers that make otherwise equal errors differ, so that they fall into one row. Three
// rules run in this order, each on the first occurrence of its phrase (ASCII letters in any case)
// in the text the rules before it left:
//   1. "PAGE ":   the word behind the phrase becomes "#"       ("Page 815 is" -> "Page # is");
//   2. "RECORD ": the word behind the phrase becomes "#";
//   3. "ORPHAN BACKVERSIONS": the count in front of it becomes "#" and the rest up to the first
//   "USE)"
//      behind it becomes "(# in use)" ("5 orphan backversions (2 in use)" ->
//      "# orphan backversions (# in use)").
// A rule that does not fit leaves the text as it is.
void MaskNumbers(std::string &text);

// The masked text of line followed by one blank, in one pass over line: when a rule changes it,
// masked becomes that text and the result is true; otherwise masked is left alone.
bool MaskLineWithBlank(std::string_view line, std::string &masked);
