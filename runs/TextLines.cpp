/*
 * Cuts text into lines and strips blanks from its ends, byte by byte and with no state kept
 * between calls.
 */
#include "runs/TextLines.h"

namespace textlines {
namespace {

bool isBlank(char c)
{
    // Without the cast, bytes from 128 up would be negative where char is signed and count as
    // blank.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        if (c != '\r' && c != '\n') {
            ++position;
            continue;
        }
        lines.push_back(text.substr(start, position - start));
        ++position;
        // The pair is one break: "a\r\nb" gives "a" and "b" with no empty line between.
        if (c == '\r' && position < text.size() && text[position] == '\n')
            ++position;
        start = position;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string Trimmed(const std::string &text)
{
    size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace textlines
