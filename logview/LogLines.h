#pragma once

#include <cstring>
#include <string_view>

// How a log's bytes fall into lines: a line ends at a line feed; a carriage return in front of it
// belongs to the line break ("\r\n"). A last line without a line break is a line when it is not empty,
// so "a\nb" and "a\nb\n" both hold two lines and an empty text none.
namespace logview {

inline std::string_view WithoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Calls onLine(line) for each line of text, without its line break; returns the number of lines.
template <class OnLine>
std::size_t ForEachLine(std::string_view text, OnLine &&onLine)
{
    std::size_t lines = 0;
    const char *position = text.data();
    const char *const end = position + text.size();
    while (position < end) {
        const void *found = std::memchr(position, '\n', static_cast<std::size_t>(end - position));
        const char *lineEnd = found ? static_cast<const char *>(found) : end;
        onLine(WithoutCarriageReturn({position, static_cast<std::size_t>(lineEnd - position)}));
        ++lines;
        position = lineEnd + 1;
    }
    return lines;
}

// The number of lines of text by the same rule.
inline std::size_t CountLines(std::string_view text)
{
    return ForEachLine(text, [](std::string_view) {});
}

} // namespace logview
