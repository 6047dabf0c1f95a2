#include "logview/LogFileSummary.h"

#include "logview/LogParts.h"
#include "logview/LogSummarizer.h"
#include "logview/SideBySide.h"
#include "platform/LargeBuffer.h"
#include "platform/PositionalFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// Pieces for looking for the places where the log is cut.
constexpr std::size_t kSearchPieceSize = std::size_t(64) << 10;
constexpr std::uint64_t kToEnd = UINT64_MAX;

const char *lastLineFeed(const char *begin, const char *end)
{
    for (const char *position = end; position > begin; --position)
        if (position[-1] == '\n')
            return position - 1;
    return nullptr;
}

// Reads the bytes from begin up to end (kToEnd: up to the file's end) in pieces, each cut behind
// its last line feed, the rest of the range as the last, and calls onPiece(text, offset of the
// text in the file) for each until it returns false. A line longer than the buffer makes it grow.
// Returns false when the file cannot be read.
template<class OnPiece>
bool readPieces(const platform::PositionalFile &file, std::uint64_t begin, std::uint64_t end,
                std::size_t pieceSize, OnPiece &&onPiece)
{
    std::size_t capacity = std::max<std::size_t>(pieceSize, 1);
    platform::LargeBuffer buffer(capacity);
    std::size_t kept = 0; // bytes of an unfinished line carried to the buffer's front
    std::uint64_t position = begin; // where the buffer's first byte stands in the file
    std::uint64_t next = begin; // where the next read begins
    std::uint64_t left = end - begin;
    for (;;) {
        if (kept == capacity) {
            platform::LargeBuffer larger(capacity * 2);
            std::memcpy(larger.Data(), buffer.Data(), kept);
            buffer = std::move(larger);
            capacity *= 2;
        }
        const std::size_t wanted
            = static_cast<std::size_t>(std::min<std::uint64_t>(capacity - kept, left));
        const std::optional<std::size_t> read
            = wanted > 0 ? file.ReadAt(next, buffer.Data() + kept, wanted) : std::size_t(0);
        if (!read)
            return false;
        if (*read == 0)
            break;
        next += *read;
        left -= *read;
        const char *text = buffer.Data();
        const char *filled = text + kept + *read;
        const char *lineFeed = lastLineFeed(text + kept, filled);
        if (!lineFeed) {
            kept += *read;
            continue;
        }
        const std::size_t size = static_cast<std::size_t>(lineFeed + 1 - text);
        if (!onPiece(std::string_view(text, size), position))
            return true;
        position += size;
        kept = static_cast<std::size_t>(filled - (lineFeed + 1));
        std::memmove(buffer.Data(), lineFeed + 1, kept);
    }
    if (kept > 0)
        onPiece(std::string_view(buffer.Data(), kept), position);
    return true;
}

struct PartSummary
{
    LogSummary rows;
    std::size_t lines = 0;
    bool unreadable = false;
};

void summarizePart(const platform::PositionalFile &file, std::uint64_t begin, std::uint64_t end,
                   const std::optional<std::string> &prefix, std::string_view leadingHeader,
                   SummaryOptions options, std::size_t pieceSize, PartSummary &part)
{
    LogSummarizer summarizer(options);
    if (prefix)
        summarizer.SetHostPrefix(*prefix);
    if (!leadingHeader.empty())
        summarizer.AddText(std::string(leadingHeader) + "\n");
    part.unreadable = !readPieces(file, begin, end, pieceSize, [&](std::string_view text, auto) {
        part.lines += summarizer.AddText(text);
        return true;
    });
    part.rows = summarizer.Finish();
}

// Summarises the file up to end (kToEnd: its end, whatever was written meanwhile) from its first
// size bytes cut at entry headers into parts that are read side by side.
LogFileSummary summarizeInParts(const platform::PositionalFile &file, std::uint64_t size,
                                std::uint64_t end, SummaryOptions options, std::size_t pieceSize,
                                std::size_t parts)
{
    LogFileSummary summary;
    const LogParts cut = CutIntoParts(
        size, parts, [&](std::uint64_t begin, std::uint64_t to, const PieceHandler &onPiece) {
            return readPieces(file, begin, to, kSearchPieceSize, onPiece);
        });
    const std::vector<std::uint64_t> &starts = cut.starts;
    const std::optional<std::string> &prefix = cut.hostPrefix;

    std::vector<PartSummary> results(starts.size());
    RunSideBySide(starts.size(), [&](std::size_t i) {
        const std::uint64_t partEnd = i + 1 < starts.size() ? starts[i + 1] : end;
        // The first part reads the log's first line itself.
        summarizePart(file, starts[i], partEnd, i > 0 ? prefix : std::nullopt, {}, options,
                      pieceSize, results[i]);
    });

    std::vector<LogSummary> rows;
    for (PartSummary &part : results) {
        if (part.unreadable) {
            summary.status = LogFileSummary::Status::eUnreadable;
            return summary;
        }
        summary.lines += part.lines;
        rows.push_back(std::move(part.rows));
    }
    summary.rows = LogSummary::FromParts(std::move(rows));
    return summary;
}

} // namespace

LogFileSummary SummarizeLogFile(const std::string &path, SummaryOptions options,
                                std::size_t pieceSize, std::size_t parts)
{
    LogFileSummary summary;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        summary.status = LogFileSummary::Status::eMissing;
        return summary;
    }
    // Every part reads the file opened here, even when the server meanwhile rotates its log.
    platform::PositionalFile file;
    const std::optional<std::uint64_t> size = file.Open(path) ? file.Size() : std::nullopt;
    if (!size) {
        summary.status = LogFileSummary::Status::eUnreadable;
        return summary;
    }
    return summarizeInParts(file, *size, kToEnd, options, pieceSize,
                            parts == 0 ? PartsFor(*size) : parts);
}

LogFileSummary SummarizeLogRange(const platform::PositionalFile &file, std::uint64_t begin,
                                 std::uint64_t end, const std::optional<std::string> &hostPrefix,
                                 std::string_view leadingHeader, SummaryOptions options,
                                 std::size_t pieceSize)
{
    if (begin == 0 && leadingHeader.empty())
        return summarizeInParts(file, end, end, options, pieceSize, PartsFor(end));
    PartSummary part;
    summarizePart(file, begin, end, hostPrefix, leadingHeader, options, pieceSize, part);
    LogFileSummary summary;
    if (part.unreadable) {
        summary.status = LogFileSummary::Status::eUnreadable;
        return summary;
    }
    summary.lines = part.lines;
    summary.rows = std::move(part.rows);
    return summary;
}

PieceReader FilePieces(const platform::PositionalFile &file, std::size_t pieceSize)
{
    return [&file, pieceSize](std::uint64_t begin, std::uint64_t end, const PieceHandler &onPiece) {
        return readPieces(file, begin, end, pieceSize, onPiece);
    };
}
