#pragma once

#include <string>
#include <string_view>

// A file-name mask with "*" (any run of characters) and "?" (any one character), matched the way
// the program's users know it from Windows: ASCII letter case is ignored, and a closing ".*" also
// matches names without any extension, so "*.*" matches every name.
class FileMask
{
public:
    explicit FileMask(std::string_view mask);

    bool Matches(std::string_view name) const;
    bool MatchesEverything() const { return m_kind == Kind::Everything; }

private:
    enum class Kind { Everything, Suffix, Exact, General };

    static bool matchWildcards(std::string_view mask, std::string_view name);

    Kind m_kind = Kind::General;
    std::string m_mask; // lower-case
    std::string m_literal; // Suffix and Exact: the fixed part, lower-case
    bool m_optionalDotStar = false; // General: the mask ends with ".*"
};
