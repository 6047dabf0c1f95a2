#pragma once

#include <string>
#include <string_view>
#include <vector>

// Tables of text for the command-line tool: the first row holds the captions.
using TextRow = std::vector<std::string>;

// Tabs and line breaks would break a column: each becomes a blank.
std::string OneLine(std::string_view text);

// Tab-separated lines, one per row.
std::string TabSeparatedText(const std::vector<TextRow> &table);

// Columns padded to their widest cell (a UTF-8 sequence counts as one character), two blanks
// apart, without trailing blanks; the columns marked in rightAligned are padded on the left.
std::string AlignedText(const std::vector<TextRow> &table, const std::vector<bool> &rightAligned);
