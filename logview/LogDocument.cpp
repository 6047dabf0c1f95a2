/*
 * Holds a log's bytes in one buffer and finds its lines through a sparse index. Open allocates the
 * buffer for the whole file, and each ReadMore appends a piece and has indexLines index the lines
 * completed by it. An open m_file means that more is to be read; closing it marks the document
 * complete. LineStart and LineAt start at a sampled line and walk the line feeds from there.
 */
#include "logview/LogDocument.h"

#include "logview/LogLines.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

constexpr std::size_t kSampleEvery = 64;

} // namespace

LogDocument::LogDocument() = default;
LogDocument::~LogDocument() = default;

// Frees the buffer, so views from Text() and Line() end here.
void LogDocument::clear()
{
    m_file.reset();
    m_bytes = platform::LargeBuffer();
    m_size = 0;
    m_indexedEnd = 0;
    m_lineCount = 0;
    m_sampledStarts.clear();
}

LogDocument::Status LogDocument::Load(const std::string &path)
{
    Status status = Open(path);
    while (status == Status::eLoaded && !Complete())
        status = ReadMore();
    return status;
}

// A path whose existence cannot be determined also counts as missing. Each failure before the
// first read leaves an empty, complete document.
LogDocument::Status LogDocument::Open(const std::string &path, std::size_t pieceSize)
{
    clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return Status::eMissing;
    const auto fileSize = std::filesystem::file_size(path, error);
    if (error)
        return Status::eUnreadable;
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file)
        return Status::eUnreadable;
    // Without a stream buffer fread need not copy through one; this must be set before the first
    // read.
    std::setvbuf(m_file.get(), nullptr, _IONBF, 0);
    try {
        m_bytes = platform::LargeBuffer(static_cast<std::size_t>(fileSize));
    } catch (const std::bad_alloc &) {
        clear();
        return Status::eUnreadable;
    }
    return ReadMore(pieceSize);
}

LogDocument::Status LogDocument::ReadMore(std::size_t pieceSize)
{
    if (!m_file)
        return Status::eLoaded;
    // With the default piece size a file of 70 MB is read as 32, 32 and 6 MB, and the third call
    // closes it.
    const std::size_t wanted
        = std::min(std::max<std::size_t>(pieceSize, 1), m_bytes.Size() - m_size);
    std::size_t read = 0;
    while (read < wanted) {
        const std::size_t got
            = std::fread(m_bytes.Data() + m_size + read, 1, wanted - read, m_file.get());
        if (got == 0)
            break;
        read += got;
    }
    m_size += read;
    // Tested before the end, since a failed read also falls short of wanted. Even an unfinished
    // last line is indexed then, as nothing will follow it.
    if (std::ferror(m_file.get())) {
        m_file.reset();
        indexLines(true);
        return Status::eUnreadable;
    }
    // The end of the file, or of the size it had when it was opened.
    const bool end = read < wanted || m_size == m_bytes.Size();
    if (end)
        m_file.reset();
    indexLines(end);
    return Status::eLoaded;
}

// The text must not point into this document, whose buffer is freed before the copy.
void LogDocument::SetText(std::string_view text)
{
    clear();
    m_bytes = platform::LargeBuffer(text.size());
    if (!text.empty())
        std::memcpy(m_bytes.Data(), text.data(), text.size());
    m_size = text.size();
    indexLines(true);
}

// Indexes the lines read since the last call; the last one only when it is complete or the file
// has ended.
void LogDocument::indexLines(bool toTheEnd)
{
    std::size_t end = m_size;
    // Of "ab\ncd" only the first 3 bytes are indexed now; "cd" waits for the next piece.
    if (!toTheEnd) {
        const char *data = m_bytes.Data();
        while (end > m_indexedEnd && data[end - 1] != '\n')
            --end;
    }
    const std::string_view text(m_bytes.Data(), end);
    ForEachLine(text.substr(m_indexedEnd), [&](std::string_view line) {
        // Offsets count from the start of the buffer, and m_lineCount runs on across pieces, so
        // the samples stay 64 lines apart.
        if (m_lineCount % kSampleEvery == 0)
            m_sampledStarts.push_back(static_cast<std::uint64_t>(line.data() - text.data()));
        ++m_lineCount;
    });
    m_indexedEnd = end;
}

std::size_t LogDocument::LineStart(std::size_t index) const
{
    if (index >= m_lineCount)
        return m_indexedEnd;
    std::size_t start = static_cast<std::size_t>(m_sampledStarts[index / kSampleEvery]);
    for (std::size_t skip = index % kSampleEvery; skip > 0; --skip) {
        const void *lineFeed = std::memchr(m_bytes.Data() + start, '\n', m_indexedEnd - start);
        start = static_cast<std::size_t>(static_cast<const char *>(lineFeed) - m_bytes.Data()) + 1;
    }
    return start;
}

std::size_t LogDocument::LineAt(std::size_t offset) const
{
    if (offset >= m_indexedEnd)
        return m_lineCount;
    // From the last sampled start at or in front of offset, line by line.
    const auto after = std::upper_bound(m_sampledStarts.begin(), m_sampledStarts.end(), offset);
    // The first sample is 0, so there is one at or in front of offset and the subtraction cannot
    // go below zero.
    const std::size_t sample = static_cast<std::size_t>(after - m_sampledStarts.begin()) - 1;
    std::size_t index = sample * kSampleEvery;
    std::size_t start = static_cast<std::size_t>(m_sampledStarts[sample]);
    for (;;) {
        const void *lineFeed = std::memchr(m_bytes.Data() + start, '\n', m_indexedEnd - start);
        if (!lineFeed)
            return index;
        const std::size_t end
            = static_cast<std::size_t>(static_cast<const char *>(lineFeed) - m_bytes.Data());
        // A line feed belongs to the line it ends.
        if (end >= offset)
            return index;
        start = end + 1;
        ++index;
    }
}

// The view points into the buffer; ReadMore leaves it valid, as it never moves the bytes.
std::string_view LogDocument::Line(std::size_t index) const
{
    const std::size_t start = LineStart(index);
    const void *lineFeed = std::memchr(m_bytes.Data() + start, '\n', m_indexedEnd - start);
    const std::size_t end
        = lineFeed ? static_cast<std::size_t>(static_cast<const char *>(lineFeed) - m_bytes.Data())
                   : m_indexedEnd;
    return WithoutCarriageReturn({m_bytes.Data() + start, end - start});
}
