#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// How a log's bytes fall into lines: a line ends at a line feed; a carriage return in front of it
// belongs to the line break ("\r\n"). A last line without a line break is a line when it is not
// empty, so "a\nb" and "a\nb\n" both hold two lines and an empty text none.
inline std::string_view WithoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

#if defined(__SSE2__)
// One bit for each line feed among the 64 bytes at bytes.
inline std::uint64_t LineFeedMask(const char *bytes)
{
    const __m128i lineFeed = _mm_set1_epi8('\n');
    auto maskOf = [&](int offset) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + offset));
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed))));
    };
    return maskOf(0) | maskOf(16) << 16 | maskOf(32) << 32 | maskOf(48) << 48;
}
#endif

// Calls onLine(line) for each line of text, without its line break; returns the number of lines.
// Logs hold many short lines, so line feeds are found 64 bytes at a time where the processor
// allows.
template<class OnLine>
std::size_t ForEachLine(std::string_view text, OnLine &&onLine)
{
    const char *const base = text.data();
    const std::size_t size = text.size();
    std::size_t lines = 0;
    std::size_t lineStart = 0;
    std::size_t scanned = 0; // every line feed in front of this place has been handled
#if defined(__SSE2__)
    for (; scanned + 64 <= size; scanned += 64) {
        for (std::uint64_t mask = LineFeedMask(base + scanned); mask; mask &= mask - 1) {
            const std::size_t lineFeed = scanned + static_cast<std::size_t>(__builtin_ctzll(mask));
            onLine(WithoutCarriageReturn({base + lineStart, lineFeed - lineStart}));
            ++lines;
            lineStart = lineFeed + 1;
        }
    }
#endif
    while (scanned < size) {
        const void *found = std::memchr(base + scanned, '\n', size - scanned);
        if (!found)
            break;
        const std::size_t lineFeed
            = static_cast<std::size_t>(static_cast<const char *>(found) - base);
        onLine(WithoutCarriageReturn({base + lineStart, lineFeed - lineStart}));
        ++lines;
        lineStart = lineFeed + 1;
        scanned = lineStart;
    }
    if (lineStart < size) {
        onLine(WithoutCarriageReturn({base + lineStart, size - lineStart}));
        ++lines;
    }
    return lines;
}

// The number of lines of text by the same rule.
inline std::size_t CountLines(std::string_view text)
{
    return ForEachLine(text, [](std::string_view) {});
}
