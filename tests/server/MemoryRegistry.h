#pragma once

#include "server/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A registry held in memory for the installation search's suites. Key paths and value names are
// compared ignoring letter case, as Windows does; a value may be text or a number (not text).
class MemoryRegistry : public Registry
{
public:
    void SetText(const std::string &keyPath, const std::string &valueName, const std::string &value)
    {
        m_values[{lower(keyPath), lower(valueName)}] = value;
    }
    void SetNumber(const std::string &keyPath, const std::string &valueName, std::uint32_t value)
    {
        m_values[{lower(keyPath), lower(valueName)}] = value;
    }

    std::string ReadText(const std::string &keyPath, const std::string &valueName) const override
    {
        m_reads.push_back(keyPath + "|" + valueName);
        const auto found = m_values.find({lower(keyPath), lower(valueName)});
        if (found == m_values.end())
            return {};
        const auto *text = std::get_if<std::string>(&found->second);
        return text ? *text : std::string();
    }

    // Every read so far, as key path + "|" + value name.
    const std::vector<std::string> &Reads() const { return m_reads; }

private:
    static std::string lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    std::map<std::pair<std::string, std::string>, std::variant<std::string, std::uint32_t>>
        m_values;
    mutable std::vector<std::string> m_reads;
};
