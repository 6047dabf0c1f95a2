#pragma once

#include <string>
#include <string_view>

// File helpers shared by the INI file classes, the window placement and the updater registration.
// Their lines are split, trimmed and compared by the rules of platform/TextRules.h.

// Removes a UTF-8 byte-order mark (as some editors write one) from the start of `bytes` and gives
// it back, so that a write-back can put it in front again; the empty text when there is none.
std::string TakeByteOrderMark(std::string &bytes);

// The whole file as bytes; false with `error` describing the reason when it cannot be read.
bool ReadWholeFile(const std::string &path, std::string &bytes, std::string &error);

// Whether a regular file (or a link to one) exists at the path.
bool RegularFileExists(const std::string &path);

// The refusal of a file saved in UTF-16 (a byte-order mark, or ASCII characters each with a NUL
// byte), which no 8-bit reading understands: such a file is neither read nor written back over.
// The empty text for any other bytes, which are read and kept byte for byte.
std::string NotTextRefusal(const std::string &path, std::string_view bytes);

// The message of an INI file that cannot be read or written.
std::string ReadFailureMessage(const std::string &path, const std::string &reason);
std::string WriteFailureMessage(const std::string &path, const std::string &reason);
