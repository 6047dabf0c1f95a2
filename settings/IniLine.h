#pragma once

#include <string>
#include <string_view>

// One line of an INI file as both INI file classes and the window placement read it: the line is
// trimmed (platform/TextRules.h); an empty line is blank, one beginning with ";" a comment, one
// beginning with "[" and ending with "]" a section header whose name is the text between the
// brackets, trimmed; a line with "=" an entry whose key and value are the texts around the first
// "=", each trimmed; any other line is kept whole as `name`.
struct IniLine
{
    enum class Kind { Blank, Comment, Header, Entry, Other };

    Kind kind = Kind::Blank;
    std::string name; // section name of a header, key of an entry, the trimmed line of Other
    std::string value; // value of an entry

    static IniLine Parse(std::string_view text);

    // A line that holds a setting (an entry or a line without "=").
    bool HoldsSetting() const { return kind == Kind::Entry || kind == Kind::Other; }
};
