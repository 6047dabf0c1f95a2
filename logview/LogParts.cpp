#include "logview/LogParts.h"

#include "logview/LogBytes.h"
#include "logview/LogHeader.h"
#include "logview/LogLines.h"

#include <algorithm>
#include <thread>

namespace {

constexpr std::uint64_t kSmallestPart = std::uint64_t(16) << 20;
constexpr std::size_t kMostParts = 8;

// The host prefix from the first non-empty line that ends within the first limit bytes.
std::optional<std::string> findHostPrefix(std::uint64_t limit, const PieceReader &read)
{
    std::optional<std::string> prefix;
    read(0, limit, [&](std::string_view text, std::uint64_t) {
        if (text.back() != '\n') // a line cut at the limit
            return false;
        ForEachLine(text, [&](std::string_view line) {
            if (!prefix && !platform::IsBlank(line))
                prefix = std::string(HostPrefixOf(line));
        });
        return !prefix;
    });
    return prefix;
}

// Where the first entry's header that begins at or behind from and before to stands.
std::optional<std::uint64_t> findEntryStart(std::uint64_t from, std::uint64_t to,
                                            std::string_view prefix, const PieceReader &read)
{
    // Reading from the byte in front of from, the first line is the end of a line that began
    // earlier (or empty, when that byte is a line feed); every line behind it begins at or behind
    // from.
    std::optional<std::uint64_t> start;
    bool first = true;
    read(from - 1, to, [&](std::string_view text, std::uint64_t offset) {
        ForEachLine(text, [&](std::string_view line) {
            if (!start && !first && BeginsEntry(line, prefix))
                start = offset + static_cast<std::uint64_t>(line.data() - text.data());
            first = false;
        });
        return !start;
    });
    return start;
}

} // namespace

std::size_t PartsFor(std::uint64_t size)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t bySize = std::max<std::uint64_t>(size / kSmallestPart, 1);
    return static_cast<std::size_t>(std::min<std::uint64_t>({cores, bySize, kMostParts}));
}

LogParts CutIntoParts(std::uint64_t size, std::size_t parts, const PieceReader &read)
{
    LogParts cut;
    if (parts < 2 || size < parts || !(cut.hostPrefix = findHostPrefix(size / parts, read)))
        return cut;
    const std::uint64_t share = size / parts;
    for (std::size_t i = 1; i < parts; ++i) {
        const std::uint64_t from = std::max(share * i, cut.starts.back() + 1);
        if (from >= size)
            break;
        const std::uint64_t to = i + 1 < parts ? share * (i + 1) : size;
        if (const auto start = findEntryStart(from, to, *cut.hostPrefix, read))
            cut.starts.push_back(*start);
    }
    return cut;
}

PieceReader TextPieces(std::string_view text)
{
    return [text](std::uint64_t begin, std::uint64_t end, const PieceHandler &onPiece) {
        const std::string_view range
            = text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
        const std::size_t lineFeed = range.rfind('\n');
        const std::size_t cut = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
        if (cut > 0 && !onPiece(range.substr(0, cut), begin))
            return true;
        if (cut < range.size())
            onPiece(range.substr(cut), begin + cut);
        return true;
    };
}
