#pragma once

#include "platform/LargeBuffer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logview {

// The log as the viewer holds it: the file's bytes, read once into memory (not mapped, so that a
// log the server truncates meanwhile cannot hurt), and an index of its lines (see LogLines.h). Only
// every 64th line start is kept; a line is found from the nearest one, so the index stays small for
// logs of millions of lines.
class LogDocument
{
public:
    enum class Status { eLoaded, eMissing, eUnreadable };

    LogDocument() = default;

    // Replaces the document with the file's content.
    Status Load(const std::string &path);
    // Replaces the document with a text (the line the viewer shows for a missing log).
    void SetText(std::string_view text);

    std::string_view Text() const { return {m_bytes.data(), m_size}; }
    std::size_t LineCount() const { return m_lineCount; }
    // A line without its line break; index < LineCount().
    std::string_view Line(std::size_t index) const;
    // Where line index begins in Text(); Text().size() for index == LineCount().
    std::size_t LineStart(std::size_t index) const;

private:
    void IndexLines();

    platform::LargeBuffer m_bytes;
    std::size_t m_size = 0;
    std::size_t m_lineCount = 0;
    std::vector<std::uint64_t> m_sampledStarts; // start of line 64 * i
};

} // namespace logview
