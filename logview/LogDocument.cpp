#include "logview/LogDocument.h"

#include "logview/LogLines.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

namespace logview {
namespace {

constexpr std::size_t kSampleEvery = 64;

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

LogDocument::Status LogDocument::Load(const std::string &path)
{
    SetText({});
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return Status::eMissing;
    const auto fileSize = std::filesystem::file_size(path, error);
    if (error)
        return Status::eUnreadable;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return Status::eUnreadable;
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    try {
        m_bytes = platform::LargeBuffer(static_cast<std::size_t>(fileSize));
    } catch (const std::bad_alloc &) {
        return Status::eUnreadable;
    }
    // The server may write on or cut the file meanwhile: what can be read up to the size it had
    // is the document.
    std::size_t read = 0;
    while (read < m_bytes.size()) {
        const std::size_t got
            = std::fread(m_bytes.data() + read, 1, m_bytes.size() - read, file.get());
        if (got == 0)
            break;
        read += got;
    }
    if (std::ferror(file.get())) {
        SetText({});
        return Status::eUnreadable;
    }
    m_size = read;
    IndexLines();
    return Status::eLoaded;
}

void LogDocument::SetText(std::string_view text)
{
    m_bytes = platform::LargeBuffer(text.size());
    if (!text.empty())
        std::memcpy(m_bytes.data(), text.data(), text.size());
    m_size = text.size();
    IndexLines();
}

void LogDocument::IndexLines()
{
    m_sampledStarts.clear();
    m_lineCount = 0;
    const std::string_view text = Text();
    ForEachLine(text, [&](std::string_view line) {
        if (m_lineCount % kSampleEvery == 0)
            m_sampledStarts.push_back(static_cast<std::uint64_t>(line.data() - text.data()));
        ++m_lineCount;
    });
}

std::size_t LogDocument::LineStart(std::size_t index) const
{
    if (index >= m_lineCount)
        return m_size;
    std::size_t start = static_cast<std::size_t>(m_sampledStarts[index / kSampleEvery]);
    for (std::size_t skip = index % kSampleEvery; skip > 0; --skip) {
        const void *lineFeed = std::memchr(m_bytes.data() + start, '\n', m_size - start);
        start = static_cast<std::size_t>(static_cast<const char *>(lineFeed) - m_bytes.data()) + 1;
    }
    return start;
}

std::string_view LogDocument::Line(std::size_t index) const
{
    const std::size_t start = LineStart(index);
    const void *lineFeed = std::memchr(m_bytes.data() + start, '\n', m_size - start);
    const std::size_t end
        = lineFeed ? static_cast<std::size_t>(static_cast<const char *>(lineFeed) - m_bytes.data())
                   : m_size;
    return WithoutCarriageReturn({m_bytes.data() + start, end - start});
}

} // namespace logview
