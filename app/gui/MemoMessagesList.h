#pragma once

#include "runs/MessagesList.h"

#include <cstddef>
#include <string>
#include <vector>

class QPlainTextEdit;

// The messages list shown in a read-only memo (meInfo). The lines are kept as the bytes the runs
// wrote, so reading them back never re-encodes; the memo shows them converted at this edge. The
// memo does not wrap at its width; a line longer than kShownWidth characters (the explanations the
// program adds) is shown as several lines broken at its blanks, and the memo always shows the
// start of its lines, however long the last one is.
class MemoMessagesList : public MessagesList
{
public:
    static constexpr std::size_t kShownWidth = 100;

    explicit MemoMessagesList(QPlainTextEdit &memo) : m_memo(memo) { }

    void Clear() override;
    void Add(const std::string &line) override;
    void Replace(int index, const std::string &line) override;
    int Count() const override { return static_cast<int>(m_lines.size()); }
    std::vector<std::string> Lines() const override { return m_lines; }

private:
    void showStartOfLastLine();

    QPlainTextEdit &m_memo;
    std::vector<std::string> m_lines;
    // For each line, the memo's first block and the number of blocks that show it.
    std::vector<int> m_firstBlocks;
    std::vector<int> m_blockCounts;
};
