#pragma once

#include "logview/LogBytes.h"

#include <string>
#include <string_view>

// How a log's header lines are read: the host prefix that marks them and the date they carry.
// The host prefix, taken from the log's first non-empty line. Older servers write
// "SRV1 (Server)<TAB>Tue Jan 02 10:11:12 2007": the prefix is the text before the first "(", the
// blank in front of it included ("SRV1 "). Firebird 3 and later write "SRV1<TAB>Tue Jan 02 10:11:12
// 2007": where the line holds no "(" but a tab, the prefix is the text before the tab ("SRV1").
// Otherwise, or when the line begins with "(", the prefix is empty and every line begins an entry.
std::string_view HostPrefixOf(std::string_view firstLine);

// Whether line (without its line break) begins an entry of a log with this host prefix: it begins
// with the prefix, untrimmed and in the same case.
inline bool BeginsEntry(std::string_view line, std::string_view prefix)
{
    // Most lines differ from the prefix in their first byte.
    return line.size() >= prefix.size()
           && (prefix.empty()
               || (line[0] == prefix[0] && SameBytes(line.substr(0, prefix.size()), prefix)));
}

// The date of a header line: the 7 characters that begin 5 places behind the first tab and the 4
// that begin 21 places behind it ("Jan 02 " + "2007"), fewer where the line is shorter. A line
// without a tab is read as if the tab stood in front of its first character.
std::string HeaderDate(std::string_view header);
