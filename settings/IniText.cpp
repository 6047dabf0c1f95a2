#include "settings/IniText.h"

#include "platform/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace initext {
namespace {

bool isBlankOrControl(char character)
{
    return static_cast<unsigned char>(character) <= 32;
}

char lowerAscii(char character)
{
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a')
                                                  : character;
}

} // namespace

std::string Trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (lowerAscii(left[i]) != lowerAscii(right[i]))
            return false;
    }
    return true;
}

std::string LineBreakOf(std::string_view bytes)
{
    const size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos)
#ifdef _WIN32
        return "\r\n";
#else
        return "\n";
#endif
    return (newline > 0 && bytes[newline - 1] == '\r') ? "\r\n" : "\n";
}

std::string TakeByteOrderMark(std::string &bytes)
{
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (!std::string_view(bytes).starts_with(kMark))
        return {};
    bytes.erase(0, kMark.size());
    return std::string(kMark);
}

std::vector<RawLine> SplitLines(std::string_view bytes)
{
    std::vector<RawLine> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t newline = bytes.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        size_t textEnd = newline;
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back({std::string(bytes.substr(start, textEnd - start)),
                         std::string(bytes.substr(textEnd, newline + 1 - textEnd))});
        start = newline + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<RawLine> &lines)
{
    std::string bytes;
    for (const auto &line : lines)
        bytes += line.text + line.lineBreak;
    return bytes;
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

} // namespace initext
