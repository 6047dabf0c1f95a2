#include "platform/TextRules.h"

#include <algorithm>

namespace platform {

std::string Trimmed(std::string_view text)
{
    return std::string(TrimmedView(text));
}

std::string AsciiLowerText(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return AsciiLower(c); });
    return lower;
}

std::string AsciiUpperText(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return AsciiUpper(c); });
    return upper;
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right)
{
    return left.size() == right.size()
           && std::equal(left.begin(), left.end(), right.begin(),
                         [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

int CompareIgnoringCase(std::string_view left, std::string_view right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(AsciiLower(left[i]));
        const auto y = static_cast<unsigned char>(AsciiLower(right[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        if (c != '\r' && c != '\n') {
            ++position;
            continue;
        }
        lines.emplace_back(text.substr(start, position - start));
        ++position;
        if (c == '\r' && position < text.size() && text[position] == '\n')
            ++position;
        start = position;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<FileLine> SplitFileLines(std::string_view bytes)
{
    std::vector<FileLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t newline = bytes.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        std::size_t textEnd = newline;
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back({std::string(bytes.substr(start, textEnd - start)),
                         std::string(bytes.substr(textEnd, newline + 1 - textEnd))});
        start = newline + 1;
    }
    return lines;
}

std::string JoinFileLines(const std::vector<FileLine> &lines)
{
    std::string bytes;
    for (const auto &line : lines)
        bytes += line.text + line.lineBreak;
    return bytes;
}

std::string LineBreakOf(std::string_view bytes)
{
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos)
#ifdef _WIN32
        return "\r\n";
#else
        return "\n";
#endif
    return (newline > 0 && bytes[newline - 1] == '\r') ? "\r\n" : "\n";
}

} // namespace platform
