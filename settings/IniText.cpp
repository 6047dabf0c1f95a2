#include "settings/IniText.h"

#include "platform/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

std::string TakeByteOrderMark(std::string &bytes)
{
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (!std::string_view(bytes).starts_with(kMark))
        return {};
    bytes.erase(0, kMark.size());
    return std::string(kMark);
}

bool ReadWholeFile(const std::string &path, std::string &bytes, std::string &error)
{
    bytes.clear();
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = platform::DescribeSystemError(errno);
        return false;
    }
    char buffer[16384];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        error = platform::DescribeSystemError(readError);
        return false;
    }
    return true;
}

bool RegularFileExists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

std::string ReadFailureMessage(const std::string &path, const std::string &reason)
{
    return "Die Datei \"" + path + "\" konnte nicht gelesen werden: " + reason + ".";
}

std::string WriteFailureMessage(const std::string &path, const std::string &reason)
{
    return "Die Datei \"" + path + "\" konnte nicht geschrieben werden: " + reason + ".";
}

namespace {

bool isAsciiText(char c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
}

// A UTF-16 byte-order mark, or a start of ASCII characters each with a NUL byte after (little
// endian) or before (big endian) it, as Windows editors save "Unicode" text.
bool looksLikeUtf16(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    if (bytes.size() < 4)
        return false;
    const bool little = isAsciiText(bytes[0]) && bytes[1] == '\0' && isAsciiText(bytes[2])
                        && bytes[3] == '\0';
    const bool big = bytes[0] == '\0' && isAsciiText(bytes[1]) && bytes[2] == '\0'
                     && isAsciiText(bytes[3]);
    return little || big;
}

} // namespace

std::string NotTextRefusal(const std::string &path, std::string_view bytes)
{
    if (!looksLikeUtf16(bytes))
        return {};
    return "Die Datei \"" + path
           + "\" ist in UTF-16 gespeichert, nicht als Text in ANSI (Windows-1252) oder UTF-8; sie "
             "wird weder gelesen noch überschrieben.";
}
