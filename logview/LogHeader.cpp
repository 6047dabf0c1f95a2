/*
 * Cuts the host prefix and the date out of header lines by position alone, without checking their
 * form.
 */
#include "logview/LogHeader.h"

#include "logview/LogBytes.h"

std::string_view HostPrefixOf(std::string_view firstLine)
{
    // Tried before the tab because older headers hold both.
    const auto paren = firstLine.find('(');
    if (paren != std::string_view::npos)
        return firstLine.substr(0, paren);
    const auto tab = firstLine.find('\t');
    if (tab != std::string_view::npos)
        return firstLine.substr(0, tab);
    return {};
}

std::string HeaderDate(std::string_view header)
{
    const auto tab = header.find('\t');
    // Place 0 is the tab; place n is the character n behind it.
    const std::size_t placeOne = tab == std::string_view::npos ? 0 : tab + 1;
    // Offset 4 skips "Tue "; the time is left out too, so entries of one day share a date.
    std::string date(SubText(header, placeOne + 4, 7));
    date += SubText(header, placeOne + 20, 4);
    return date;
}
