#pragma once

#include "logview/LogSummary.h"
#include "logview/SummaryOptions.h"

#include <string>

namespace logview {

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

} // namespace logview
