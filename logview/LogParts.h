#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a large log is cut into parts that are summarised side by side: each part but the first
// begins with an entry's header, so that no entry is split, and the parts' summaries merged in
// their order are the summary of the whole log.
// Reads the bytes from begin up to end (UINT64_MAX: to the end of the log) in pieces, each cut
// behind its last line feed and the rest of the range as the last, and calls onPiece(text, where
// the text begins) for each until it returns false. Returns false when the log cannot be read.
using PieceHandler = std::function<bool(std::string_view text, std::uint64_t offset)>;
using PieceReader
    = std::function<bool(std::uint64_t begin, std::uint64_t end, const PieceHandler &onPiece)>;

struct LogParts
{
    std::optional<std::string> hostPrefix; // found when the log is cut
    std::vector<std::uint64_t> starts {0}; // where each part begins; the last ends with the log
};

// How many parts a log of size bytes is worth: one a processor, each of 16 MiB at least.
std::size_t PartsFor(std::uint64_t size);

// Cuts a log of size bytes into at most parts parts near equal shares. The later parts need the
// host prefix before the first part has read it; where the first share holds no complete non-empty
// line, or no header begins within a share, the log is cut into fewer parts.
LogParts CutIntoParts(std::uint64_t size, std::size_t parts, const PieceReader &read);

// A reader over a text in memory.
PieceReader TextPieces(std::string_view text);
