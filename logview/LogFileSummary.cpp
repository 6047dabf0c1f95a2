#include "logview/LogFileSummary.h"

#include "logview/LogSummarizer.h"
#include "platform/LargeBuffer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace logview {
namespace {

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

const char *LastLineFeed(const char *begin, const char *end)
{
    for (const char *position = end; position > begin; --position)
        if (position[-1] == '\n')
            return position - 1;
    return nullptr;
}

} // namespace

LogFileSummary SummarizeLogFile(const std::string &path, SummaryOptions options,
                                std::size_t pieceSize)
{
    LogFileSummary summary;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        summary.status = LogFileSummary::Status::eMissing;
        return summary;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        summary.status = LogFileSummary::Status::eUnreadable;
        return summary;
    }
    std::setvbuf(file.get(), nullptr, _IONBF, 0);

    LogSummarizer summarizer(options);
    std::size_t capacity = pieceSize > 0 ? pieceSize : 1;
    platform::LargeBuffer buffer(capacity);
    std::size_t kept = 0; // bytes of an unfinished line carried to the buffer's front
    for (;;) {
        if (kept == capacity) { // one line longer than the buffer: give it room
            platform::LargeBuffer larger(capacity * 2);
            std::memcpy(larger.data(), buffer.data(), kept);
            buffer = std::move(larger);
            capacity *= 2;
        }
        const std::size_t read = std::fread(buffer.data() + kept, 1, capacity - kept, file.get());
        if (read == 0)
            break;
        const char *begin = buffer.data();
        const char *end = begin + kept + read;
        const char *lineFeed = LastLineFeed(begin + kept, end);
        if (!lineFeed) {
            kept += read;
            continue;
        }
        summary.lines
            += summarizer.AddText({begin, static_cast<std::size_t>(lineFeed + 1 - begin)});
        kept = static_cast<std::size_t>(end - (lineFeed + 1));
        std::memmove(buffer.data(), lineFeed + 1, kept);
    }
    if (std::ferror(file.get())) {
        summary.status = LogFileSummary::Status::eUnreadable;
        return summary;
    }
    summary.lines += summarizer.AddText({buffer.data(), kept});
    summary.rows = summarizer.Finish();
    return summary;
}

} // namespace logview
