#pragma once

#include "logview/LogDocument.h"
#include "logview/LogSummary.h"
#include "logview/SummaryOptions.h"

#include <functional>
#include <optional>

namespace logview {

// Builds the summary of a loaded log in slices of lines. After each slice it calls
// progress(lines of the slice); when that returns false the pass stops and gives nothing.
std::optional<LogSummary> SummarizeDocument(const LogDocument &document, SummaryOptions options,
                                            const std::function<bool(std::size_t)> &progress,
                                            std::size_t sliceLines = 65536);

} // namespace logview
