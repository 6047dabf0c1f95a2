#include "cli/TextTable.h"

#include <algorithm>

namespace {

// Characters shown, counting a UTF-8 sequence once.
std::size_t displayWidth(const std::string &text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string OneLine(std::string_view text)
{
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return line;
}

std::string TabSeparatedText(const std::vector<TextRow> &table)
{
    std::string text;
    for (const TextRow &row : table) {
        for (std::size_t column = 0; column < row.size(); ++column)
            text += (column ? "\t" : "") + row[column];
        text += '\n';
    }
    return text;
}

std::string AlignedText(const std::vector<TextRow> &table, const std::vector<bool> &rightAligned)
{
    if (table.empty())
        return {};
    std::vector<std::size_t> widths(table.front().size(), 0);
    for (const TextRow &row : table)
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column)
            widths[column] = std::max(widths[column], displayWidth(row[column]));
    std::string text;
    for (const TextRow &row : table) {
        std::string line;
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
            const std::string padding(widths[column] - displayWidth(row[column]), ' ');
            const bool right = column < rightAligned.size() && rightAligned[column];
            line += column ? "  " : "";
            line += right ? padding + row[column] : row[column] + padding;
        }
        text += line.substr(0, line.find_last_not_of(' ') + 1) + '\n';
    }
    return text;
}
