#pragma once

#include "platform/TextRules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The log parser's fast byte compares, on top of the program's text rules (platform/TextRules.h).
inline std::uint64_t Load64(const char *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Byte-wise equality, sixteen bytes at a time where the processor allows, eight otherwise: keys
// are short, and a call to memcmp costs more than comparing them. The last bytes are compared as
// one block that ends with the texts.
inline bool SameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const char *x = a.data();
    const char *y = b.data();
    const std::size_t size = a.size();
#if defined(__SSE2__)
    if (size >= 16) {
        auto same16 = [&](std::size_t at) {
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(x + at));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(left, right)) == 0xFFFF;
        };
        for (std::size_t at = 0; at + 16 < size; at += 16)
            if (!same16(at))
                return false;
        return same16(size - 16);
    }
#endif
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8)
            if (Load64(x + at) != Load64(y + at))
                return false;
        return Load64(x + size - 8) == Load64(y + size - 8);
    }
    for (std::size_t at = 0; at < size; ++at)
        if (x[at] != y[at])
            return false;
    return true;
}

// Whether text holds lowerNeedle (folded already) with ASCII letters folded.
inline bool ContainsFolded(std::string_view text, std::string_view lowerNeedle)
{
    return std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                       [](char a, char b) { return platform::AsciiLower(a) == b; })
           != text.end();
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
