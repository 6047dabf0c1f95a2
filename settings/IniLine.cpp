#include "settings/IniLine.h"

#include "platform/TextRules.h"

IniLine IniLine::Parse(std::string_view text)
{
    const std::string_view line = platform::TrimmedView(text);
    if (line.empty())
        return {};
    if (line.front() == ';')
        return {Kind::Comment, {}, {}};
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2)
        return {Kind::Header, platform::Trimmed(line.substr(1, line.size() - 2)), {}};
    const std::size_t separator = line.find('=');
    if (separator == std::string_view::npos)
        return {Kind::Other, std::string(line), {}};
    return {Kind::Entry, platform::Trimmed(line.substr(0, separator)),
            platform::Trimmed(line.substr(separator + 1))};
}
