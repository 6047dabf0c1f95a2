#pragma once

#include <string>
#include <string_view>
#include <vector>

// The rules by which the program reads texts. Texts are bytes in the platform's 8-bit encoding and
// are never re-encoded: "trimmed" removes blanks and control characters (codes 0 to 32), and only
// the ASCII letters have a letter case, whatever the locale says. Every part of the program trims,
// compares and splits texts through these.
namespace platform {

// Blanks and control characters, the bytes that trimming removes.
inline bool IsTrimmedByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The text without leading and trailing trimmed bytes, as a view into the same bytes.
inline std::string_view TrimmedView(std::string_view text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    while (begin < end && IsTrimmedByte(*begin))
        ++begin;
    while (end > begin && IsTrimmedByte(end[-1]))
        --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

// The same as a text of its own.
std::string Trimmed(std::string_view text);

// Whether the text holds nothing but trimmed bytes (or nothing at all).
inline bool IsBlank(std::string_view text)
{
    return TrimmedView(text).empty();
}

// An ASCII letter in lower or upper case; every other byte as it is.
inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string AsciiLowerText(std::string_view text);
std::string AsciiUpperText(std::string_view text);

// Equal ignoring the letter case of ASCII letters; every other byte must match exactly.
bool EqualsIgnoringCase(std::string_view left, std::string_view right);

// Orders texts by their bytes with ASCII letters folded to lower case, shorter first where one
// begins the other, and texts that differ only in case by their bytes: negative, zero or positive.
int CompareIgnoringCase(std::string_view left, std::string_view right);

// Splits a text into lines ending at a carriage return, a line feed or the pair of both (the lines
// of a tool's output or of a text the user typed). A line break at the very end starts no further
// line, so an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Breaks a line into pieces of at most `width` characters (UTF-8 sequences count as one) at its
// blanks, each piece without the blank it was broken at: a long explanation shown as several short
// lines. A word longer than `width` is never cut; it stands on a piece of its own.
std::vector<std::string> BreakAtBlanks(std::string_view line, std::size_t width);

// Splits a line into the fields between its separators (the columns of a tab-separated table):
// n separators give n + 1 fields, so an empty text is one empty field.
std::vector<std::string> SplitFields(std::string_view line, char separator);

// One line of a file with the break that ended it (empty for a last line without one).
struct FileLine
{
    std::string text;
    std::string lineBreak;
};

// Splits a file's bytes into lines at the same breaks as SplitLines (CR, LF and CR LF), each line
// keeping the break that ended it, so that joining the lines gives the same bytes back.
std::vector<FileLine> SplitFileLines(std::string_view bytes);
std::string JoinFileLines(const std::vector<FileLine> &lines);

// The line break a file uses: that of its first line (CR LF, LF or a lone CR), or the platform's
// own for a file without one.
std::string LineBreakOf(std::string_view bytes);

// Equal as names of settings: ignoring the letter case of ASCII letters, where a name written in
// code page 1252 (as Windows programs write "Verbinde\xDCberTPC") and the same name in UTF-8 count
// as equal. A text that is valid UTF-8 is taken as UTF-8, any other as code page 1252.
bool SameNameIgnoringCase(std::string_view left, std::string_view right);

// The text in UTF-8: unchanged when it is valid UTF-8, otherwise each byte read as code page 1252.
std::string AsUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

} // namespace platform
