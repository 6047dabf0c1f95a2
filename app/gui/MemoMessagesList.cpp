#include "app/gui/MemoMessagesList.h"

#include "platform/TextRules.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The line as the memo shows it: broken at blanks where it is long, one block per piece.
QString shownText(const std::string &line, int &blocks)
{
    const std::vector<std::string> pieces
        = platform::BreakAtBlanks(line, MemoMessagesList::kShownWidth);
    blocks = static_cast<int>(pieces.size());
    QStringList shown;
    for (const std::string &piece : pieces)
        shown << QString::fromLocal8Bit(piece);
    return shown.join(QLatin1Char('\n'));
}

} // namespace

void MemoMessagesList::Clear()
{
    m_lines.clear();
    m_firstBlocks.clear();
    m_blockCounts.clear();
    m_memo.clear();
}

void MemoMessagesList::Add(const std::string &line)
{
    int blocks = 0;
    const QString text = shownText(line, blocks);
    m_firstBlocks.push_back(m_lines.empty() ? 0 : m_memo.document()->blockCount());
    m_blockCounts.push_back(blocks);
    m_lines.push_back(line);
    m_memo.appendPlainText(text);
    showStartOfLastLine();
}

void MemoMessagesList::Replace(int index, const std::string &line)
{
    if (index < 0 || index >= Count())
        return;
    const auto at = static_cast<std::size_t>(index);
    m_lines[at] = line;
    int blocks = 0;
    const QString text = shownText(line, blocks);
    QTextDocument &document = *m_memo.document();
    QTextCursor cursor(document.findBlockByNumber(m_firstBlocks[at]));
    cursor.setPosition(
        document.findBlockByNumber(m_firstBlocks[at] + m_blockCounts[at] - 1).position(),
        QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    const int shift = blocks - m_blockCounts[at];
    m_blockCounts[at] = blocks;
    for (std::size_t later = at + 1; later < m_firstBlocks.size(); ++later)
        m_firstBlocks[later] += shift;
}

// The cursor rests at the start of the last line, so that neither an added line nor the memo's
// first showing scrolls it sideways to the end of a long line.
void MemoMessagesList::showStartOfLastLine()
{
    m_memo.setTextCursor(QTextCursor(m_memo.document()->lastBlock()));
    m_memo.horizontalScrollBar()->setValue(0);
    m_memo.verticalScrollBar()->setValue(m_memo.verticalScrollBar()->maximum());
}
