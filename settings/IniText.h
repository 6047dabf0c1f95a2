#pragma once

#include <string>
#include <string_view>
#include <vector>

// Byte-level helpers shared by the INI file classes and the updater registration.
namespace initext {

// Removes blanks and control characters (codes 0 to 32) from both ends.
std::string Trim(std::string_view text);

// Compares ignoring the letter case of ASCII letters; other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view left, std::string_view right);

// The line break a file uses: that of its first line, or the platform's own for a file without one.
std::string LineBreakOf(std::string_view bytes);

// Removes a UTF-8 byte-order mark (as some editors write one) from the start of `bytes` and gives
// it back, so that a write-back can put it in front again; the empty text when there is none.
std::string TakeByteOrderMark(std::string &bytes);

// One line of a file with the break that ended it (empty for a last line without one).
struct RawLine
{
    std::string text;
    std::string lineBreak;
};

// Splits at LF, taking a CR right before it into the line break.
std::vector<RawLine> SplitLines(std::string_view bytes);
std::string JoinLines(const std::vector<RawLine> &lines);

// The whole file as bytes; false with `error` describing the reason when it cannot be read.
bool ReadWholeFile(const std::string &path, std::string &bytes, std::string &error);

// Whether a regular file (or a link to one) exists at the path.
bool RegularFileExists(const std::string &path);

// The message of an INI file that cannot be read or written.
std::string ReadFailureMessage(const std::string &path, const std::string &reason);
std::string WriteFailureMessage(const std::string &path, const std::string &reason);

} // namespace initext
