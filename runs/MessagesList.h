#pragma once

#include <string>
#include <vector>

// The messages list that runs report into. The main window shows it in meInfo; the command-line
// tool prints it; suites keep it in memory.
class MessagesList
{
public:
    virtual ~MessagesList() = default;

    virtual void Clear() = 0;
    virtual void Add(const std::string &line) = 0;
    // Replaces the line at a zero-based index that Count() reported earlier.
    virtual void Replace(int index, const std::string &line) = 0;
    virtual int Count() const = 0;
    virtual std::vector<std::string> Lines() const = 0;
};

// A messages list held in memory (command-line tool, suites).
class MemoryMessagesList : public MessagesList
{
public:
    void Clear() override { m_lines.clear(); }
    void Add(const std::string &line) override { m_lines.push_back(line); }
    void Replace(int index, const std::string &line) override
    {
        if (index >= 0 && index < Count())
            m_lines[static_cast<size_t>(index)] = line;
    }
    int Count() const override { return static_cast<int>(m_lines.size()); }
    std::vector<std::string> Lines() const override { return m_lines; }

private:
    std::vector<std::string> m_lines;
};
