#pragma once

#include "logview/LogParts.h"
#include "logview/LogSummary.h"
#include "logview/SummaryOptions.h"
#include "platform/PositionalFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LogFileSummary
{
    enum class Status { eDone, eMissing, eUnreadable };
    Status status = Status::eDone;
    LogSummary rows;
    std::size_t lines = 0;
};

// Summarises a log file without holding it in memory: it is read in large pieces, each cut behind
// its last line feed, so memory stays small for logs of any size. pieceSize is the size of the
// first buffer; it grows for a line that does not fit.
//
// A large log is cut at entry headers into parts that are summarised side by side, one thread
// each, and their rows merged in the order of the parts; the rows are those of reading it whole.
// parts 0 lets the size of the file and the number of processors decide.
constexpr std::size_t kLogPieceSize = std::size_t(8) << 20;
LogFileSummary SummarizeLogFile(const std::string &path, SummaryOptions options = {},
                                std::size_t pieceSize = kLogPieceSize, std::size_t parts = 0);

// Summarises the bytes from begin up to end of an opened log file, as SummarizeLogFile does with a
// whole log, for a range that may begin within the log: hostPrefix, where given, is the log's own
// (taken from its first non-empty line, which may stand in front of begin); leadingHeader, where
// not empty, is read first as the header line of the entry whose further lines the range begins
// with. A range from the log's start without a leading header is read in parts side by side.
// status is eUnreadable when the file cannot be read.
LogFileSummary SummarizeLogRange(const platform::PositionalFile &file, std::uint64_t begin,
                                 std::uint64_t end, const std::optional<std::string> &hostPrefix,
                                 std::string_view leadingHeader, SummaryOptions options = {},
                                 std::size_t pieceSize = kLogPieceSize);

// A reader of an opened file's bytes in pieces cut behind line feeds (see LogParts.h).
PieceReader FilePieces(const platform::PositionalFile &file, std::size_t pieceSize);
