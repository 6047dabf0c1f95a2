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
    // Called once, with the system's error number, when a line cannot be written (a full disk, a
    // reader that went away); the lines are still kept in the list.
    void SetOnWriteFailure(std::function<void(int error)> onFailure)
    {
        m_onWriteFailure = std::move(onFailure);
    }

    void Add(const std::string &line) override;
    void Replace(int index, const std::string &line) override;

private:
    void print(const std::string &line);

    std::ostream &m_out;
    std::function<void()> m_beforeLine;
    std::function<void(int error)> m_onWriteFailure;
    bool m_writeFailed = false;
};
