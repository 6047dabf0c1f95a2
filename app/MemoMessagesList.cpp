/*
 * Keeps a byte copy of the lines beside the memo's text. Replacing relies on line n being block n,
 * so a line must not contain a line break.
 */
#include "app/MemoMessagesList.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

void MemoMessagesList::Clear()
{
    m_lines.clear();
    m_memo.clear();
}

void MemoMessagesList::Add(const std::string &line)
{
    m_lines.push_back(line);
    m_memo.appendPlainText(QString::fromLocal8Bit(line));
    m_memo.verticalScrollBar()->setValue(m_memo.verticalScrollBar()->maximum());
}

void MemoMessagesList::Replace(int index, const std::string &line)
{
    if (index < 0 || index >= Count())
        return;
    m_lines[static_cast<std::size_t>(index)] = line;
    // The selection stops before the block's separator, so later blocks keep their numbers.
    QTextCursor cursor(m_memo.document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromLocal8Bit(line));
}
