#pragma once

#include "platform/LargeBuffer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The log as the viewer holds it: the file's bytes, read once into memory (not mapped, so that a
// log the server truncates meanwhile cannot hurt), and an index of its lines (see LogLines.h). Only
// every 64th line start is kept; a line is found from the nearest one, so the index stays small for
// logs of millions of lines.
//
// A large log can be read piece by piece: Open reads the first piece, ReadMore the next ones, and
// the lines read so far can be shown meanwhile. The file keeps the size it had when it was opened;
// what the server writes later is not read, and a file cut meanwhile simply ends earlier.
class LogDocument
{
public:
    enum class Status { eLoaded, eMissing, eUnreadable };
    static constexpr std::size_t kPieceSize = std::size_t(32) << 20;

    LogDocument();
    ~LogDocument();
    LogDocument(const LogDocument &) = delete;
    LogDocument &operator=(const LogDocument &) = delete;

    // Replaces the document with the file's whole content.
    Status Load(const std::string &path);
    // Replaces the document with the file's first piece; eLoaded when that could be read.
    Status Open(const std::string &path, std::size_t pieceSize = kPieceSize);
    // Reads the next piece. Returns eUnreadable when reading failed (the document then holds what
    // was read before), else eLoaded.
    Status ReadMore(std::size_t pieceSize = kPieceSize);
    // Whether the whole file has been read.
    bool Complete() const { return !m_file; }

    // Replaces the document with a text (the line the viewer shows for a missing log).
    void SetText(std::string_view text);

    // The lines read so far.
    std::string_view Text() const { return {m_bytes.Data(), m_indexedEnd}; }
    std::size_t LineCount() const { return m_lineCount; }
    // A line without its line break; index < LineCount().
    std::string_view Line(std::size_t index) const;
    // Where line index begins in Text(); Text().size() for index == LineCount().
    std::size_t LineStart(std::size_t index) const;
    // The index of the line that holds the byte at offset; LineCount() from Text().size() on.
    std::size_t LineAt(std::size_t offset) const;

private:
    struct FileCloser
    {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };

    void clear();
    void indexLines(bool toTheEnd);

    platform::LargeBuffer m_bytes;
    std::unique_ptr<std::FILE, FileCloser> m_file; // while more is to be read
    std::size_t m_size = 0; // bytes read
    std::size_t m_indexedEnd = 0; // bytes of the lines indexed
    std::size_t m_lineCount = 0;
    std::vector<std::uint64_t> m_sampledStarts; // start of line 64 * i
};
