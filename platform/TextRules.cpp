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

namespace {

// Characters of a text: bytes that continue a UTF-8 sequence do not count.
std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

std::vector<std::string> BreakAtBlanks(std::string_view line, std::size_t width)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t pieceLength = 0;
    bool started = false;
    for (const std::string &word : SplitFields(line, ' ')) {
        const std::size_t wordLength = characterCount(word);
        if (!started) {
            piece = word;
            pieceLength = wordLength;
            started = true;
        } else if (pieceLength > 0 && pieceLength + 1 + wordLength > width) {
            pieces.push_back(std::move(piece));
            piece = word;
            pieceLength = wordLength;
        } else {
            piece += ' ' + word;
            pieceLength += 1 + wordLength;
        }
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

std::vector<FileLine> SplitFileLines(std::string_view bytes)
{
    std::vector<FileLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t textEnd = bytes.find_first_of("\r\n", start);
        if (textEnd == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        std::size_t breakEnd = textEnd + 1;
        if (bytes[textEnd] == '\r' && breakEnd < bytes.size() && bytes[breakEnd] == '\n')
            ++breakEnd;
        lines.push_back({std::string(bytes.substr(start, textEnd - start)),
                         std::string(bytes.substr(textEnd, breakEnd - textEnd))});
        start = breakEnd;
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
    const std::size_t textEnd = bytes.find_first_of("\r\n");
    if (textEnd == std::string_view::npos)
#ifdef _WIN32
        return "\r\n";
#else
        return "\n";
#endif
    if (bytes[textEnd] == '\n')
        return "\n";
    return bytes.substr(textEnd, 2) == "\r\n" ? "\r\n" : "\r";
}

namespace {

// The characters of bytes 0x80 to 0x9F in code page 1252; 0 where the code page has none (the byte
// then stands for the control character of that number, as in Latin-1).
constexpr char16_t kCp1252High[32]
    = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the UTF-8 sequence that starts at `position`, or 0 when none starts there.
std::size_t utf8SequenceAt(std::string_view text, std::size_t position)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (position + length > text.size())
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[position + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t length = utf8SequenceAt(text, position);
        if (length == 0)
            return false;
        position += length;
    }
    return true;
}

std::string AsUtf8(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::string(text);
    std::string converted;
    converted.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char16_t high = byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : 0;
        appendUtf8(converted, high ? high : byte);
    }
    return converted;
}

bool SameNameIgnoringCase(std::string_view left, std::string_view right)
{
    if (EqualsIgnoringCase(left, right))
        return true;
    if (isAscii(left) || isAscii(right))
        return false;
    return EqualsIgnoringCase(AsUtf8(left), AsUtf8(right));
}

std::vector<std::string> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = line.find(separator, start)) != std::string_view::npos; start = end + 1)
        fields.emplace_back(line.substr(start, end - start));
    fields.emplace_back(line.substr(start));
    return fields;
}

} // namespace platform
