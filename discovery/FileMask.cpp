#include "discovery/FileMask.h"
#include "platform/TextRules.h"

namespace {

bool hasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

bool endsWithIgnoringCase(std::string_view name, std::string_view lowerSuffix)
{
    if (name.size() < lowerSuffix.size())
        return false;
    const std::size_t start = name.size() - lowerSuffix.size();
    for (std::size_t i = 0; i < lowerSuffix.size(); ++i) {
        if (platform::AsciiLower(name[start + i]) != lowerSuffix[i])
            return false;
    }
    return true;
}

} // namespace

FileMask::FileMask(std::string_view mask) : m_mask(platform::AsciiLowerText(mask))
{
    if (m_mask == "*" || m_mask == "*.*") {
        m_kind = Kind::Everything;
    } else if (!hasWildcard(m_mask)) {
        m_kind = Kind::Exact;
        m_literal = m_mask;
    } else if (m_mask.size() > 1 && m_mask[0] == '*' && !hasWildcard(m_mask.substr(1))) {
        m_kind = Kind::Suffix;
        m_literal = m_mask.substr(1);
    } else {
        m_kind = Kind::General;
        m_optionalDotStar = m_mask.size() >= 2 && m_mask.ends_with(".*");
    }
}

bool FileMask::Matches(std::string_view name) const
{
    switch (m_kind) {
    case Kind::Everything:
        return true;
    case Kind::Suffix:
        return endsWithIgnoringCase(name, m_literal);
    case Kind::Exact:
        return name.size() == m_literal.size() && endsWithIgnoringCase(name, m_literal);
    case Kind::General:
        break;
    }
    if (matchWildcards(m_mask, name))
        return true;
    return m_optionalDotStar
           && matchWildcards(std::string_view(m_mask).substr(0, m_mask.size() - 2), name);
}

// Greedy matching with one back-tracking point for the last "*": linear for the usual masks.
bool FileMask::matchWildcards(std::string_view mask, std::string_view name)
{
    std::size_t m = 0, n = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == '?' || mask[m] == platform::AsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}
