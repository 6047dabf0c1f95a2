#pragma once

#include "runs/MessagesList.h"

#include <functional>
#include <iosfwd>

// The messages list of the command-line tool: every line is written to the stream as it is added,
// so a cron log shows a long run while it happens. A replaced line is printed again.
class PrintingMessagesList : public MemoryMessagesList
{
public:
    explicit PrintingMessagesList(std::ostream &out) : m_out(out) { }

    // Called before each line is printed: the terminal's progress line is wiped first.
    void SetBeforeLine(std::function<void()> beforeLine) { m_beforeLine = std::move(beforeLine); }

    void Add(const std::string &line) override;
    void Replace(int index, const std::string &line) override;

private:
    void print(const std::string &line);

    std::ostream &m_out;
    std::function<void()> m_beforeLine;
};
