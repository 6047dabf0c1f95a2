#pragma once

#include <cstdint>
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

inline std::uint64_t Load64(const char *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Byte-wise equality, eight bytes at a time: keys are short, and a call to memcmp costs more than
// comparing them.
inline bool SameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const char *x = a.data();
    const char *y = b.data();
    std::size_t rest = a.size();
    for (; rest >= 8; rest -= 8, x += 8, y += 8)
        if (Load64(x) != Load64(y))
            return false;
    for (; rest > 0; --rest, ++x, ++y)
        if (*x != *y)
            return false;
    return true;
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
