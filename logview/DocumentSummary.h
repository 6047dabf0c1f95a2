#pragma once

#include "logview/LogDocument.h"
#include "logview/LogSummary.h"
#include "logview/SummaryOptions.h"

#include <functional>
#include <optional>

// Builds the summary of a loaded log in slices of lines. It calls progress(lines summarised since
// its last call) on the calling thread, after each slice of a log read as one part; when that
// returns false the pass stops and gives nothing. A large log is cut into parts that are read side
// by side (see LogParts.h); parts 0 lets its size and the number of processors decide.
std::optional<LogSummary> SummarizeDocument(const LogDocument &document, SummaryOptions options,
                                            const std::function<bool(std::size_t)> &progress,
                                            std::size_t sliceLines = 65536, std::size_t parts = 0);
