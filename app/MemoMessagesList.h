#pragma once

#include "runs/MessagesList.h"

#include <string>
#include <vector>

class QPlainTextEdit;

// The messages list shown in a read-only memo (meInfo). The lines are kept as the bytes the runs
// wrote, so reading them back never re-encodes; the memo shows them converted at this edge.
class MemoMessagesList : public MessagesList
{
public:
    explicit MemoMessagesList(QPlainTextEdit &memo) : m_memo(memo) { }

    void Clear() override;
    void Add(const std::string &line) override;
    void Replace(int index, const std::string &line) override;
    int Count() const override { return static_cast<int>(m_lines.size()); }
    std::vector<std::string> Lines() const override { return m_lines; }

private:
    QPlainTextEdit &m_memo;
    std::vector<std::string> m_lines;
};
