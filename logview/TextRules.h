#pragma once

#include <cstring>
#include <string_view>

// Small byte rules shared by the log parser. Texts are bytes; only ASCII letters have a case.
namespace logview {

// Blanks and control characters, the bytes that trimming removes.
inline bool IsTrimmedByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

inline std::string_view Trimmed(std::string_view text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    while (begin < end && IsTrimmedByte(*begin))
        ++begin;
    while (end > begin && IsTrimmedByte(end[-1]))
        --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

inline bool IsBlankLine(std::string_view line)
{
    return Trimmed(line).empty();
}

inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
           && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Copy semantics of a 1-based "copy count characters from place": positions past the end give less.
inline std::string_view SubText(std::string_view text, std::size_t index, std::size_t count)
{
    if (index >= text.size())
        return {};
    return text.substr(index, count);
}

} // namespace logview
