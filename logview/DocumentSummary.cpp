#include "logview/DocumentSummary.h"

#include "logview/LogParts.h"
#include "logview/LogSummarizer.h"
#include "logview/SideBySide.h"

#include <algorithm>
#include <atomic>

namespace {

// The lines [first, end) of a part, fed in slices; after each slice, afterSlice(lines) says
// whether to go on.
template<class AfterSlice>
bool feedLines(const LogDocument &document, LogSummarizer &summarizer, std::size_t first,
               std::size_t end, std::size_t sliceLines, AfterSlice &&afterSlice)
{
    const std::string_view text = document.Text();
    for (; first < end; first += sliceLines) {
        const std::size_t count = std::min(sliceLines, end - first);
        const std::size_t begin = document.LineStart(first);
        summarizer.AddText(text.substr(begin, document.LineStart(first + count) - begin));
        if (!afterSlice(count))
            return false;
    }
    return true;
}

// One part a thread: the calling thread reads the first part and reports the progress of all,
// the others count their lines into done and look at stop after each slice.
std::optional<LogSummary> summarizeInParts(const LogDocument &document, SummaryOptions options,
                                           const std::function<bool(std::size_t)> &progress,
                                           std::size_t sliceLines, const LogParts &cut)
{
    std::vector<std::size_t> firstLines;
    for (const std::uint64_t start : cut.starts)
        firstLines.push_back(document.LineAt(static_cast<std::size_t>(start)));
    firstLines.push_back(document.LineCount());

    std::atomic<std::size_t> done {0};
    std::atomic<bool> stop {false};
    std::vector<LogSummary> summaries(firstLines.size() - 1);
    // Only the calling thread reports; it does so after its own slices and while it waits.
    auto report = [&] {
        if (stop)
            return false;
        const std::size_t lines = done.exchange(0);
        if (lines > 0 && progress && !progress(lines))
            stop = true;
        return !stop;
    };
    RunSideBySide(
        summaries.size(),
        [&](std::size_t part) {
            try {
                LogSummarizer summarizer(options);
                if (part > 0)
                    summarizer.SetHostPrefix(*cut.hostPrefix);
                feedLines(document, summarizer, firstLines[part], firstLines[part + 1], sliceLines,
                          [&](std::size_t lines) {
                              done += lines;
                              return part == 0 ? report() : !stop;
                          });
                summaries[part] = summarizer.Finish();
            } catch (...) {
                stop = true; // the other parts need not go on
                throw;
            }
        },
        [&] { report(); });
    if (!report())
        return std::nullopt;
    return LogSummary::FromParts(std::move(summaries));
}

} // namespace

std::optional<LogSummary> SummarizeDocument(const LogDocument &document, SummaryOptions options,
                                            const std::function<bool(std::size_t)> &progress,
                                            std::size_t sliceLines, std::size_t parts)
{
    sliceLines = std::max<std::size_t>(sliceLines, 1);
    const std::string_view text = document.Text();
    const LogParts cut
        = CutIntoParts(text.size(), parts > 0 ? parts : PartsFor(text.size()), TextPieces(text));
    if (cut.starts.size() > 1)
        return summarizeInParts(document, options, progress, sliceLines, cut);

    LogSummarizer summarizer(options);
    if (!feedLines(document, summarizer, 0, document.LineCount(), sliceLines,
                   [&](std::size_t lines) { return !progress || progress(lines); }))
        return std::nullopt;
    return summarizer.Finish();
}
