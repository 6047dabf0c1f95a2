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

std::string NotTextRefusal(const std::string &path, std::string_view bytes)
{
    if (bytes.find('\0') == std::string_view::npos)
        return {};
    return "Die Datei \"" + path
           + "\" ist keine Textdatei in ANSI (Windows-1252) oder UTF-8 (vielleicht in UTF-16 "
             "gespeichert); sie wird weder gelesen noch überschrieben.";
}
