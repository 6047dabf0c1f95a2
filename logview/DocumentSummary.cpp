#include "logview/DocumentSummary.h"

#include "logview/LogSummarizer.h"

#include <algorithm>

namespace logview {

std::optional<LogSummary> SummarizeDocument(const LogDocument &document, SummaryOptions options,
                                            const std::function<bool(std::size_t)> &progress,
                                            std::size_t sliceLines)
{
    LogSummarizer summarizer(options);
    const std::string_view text = document.Text();
    const std::size_t lines = document.LineCount();
    sliceLines = std::max<std::size_t>(sliceLines, 1);
    for (std::size_t first = 0; first < lines; first += sliceLines) {
        const std::size_t count = std::min(sliceLines, lines - first);
        const std::size_t begin = document.LineStart(first);
        const std::size_t end = document.LineStart(first + count);
        summarizer.AddText(text.substr(begin, end - begin));
        if (progress && !progress(count))
            return std::nullopt;
    }
    return summarizer.Finish();
}

} // namespace logview
