#pragma once

#include <QAbstractScrollArea>

#include <cstddef>

namespace logview {
class LogDocument;
}

// The log page's text (rtLogFile): read-only lines with a vertical scroll bar. It paints only the
// lines on screen, straight from the loaded document, so a log of a gigabyte shows at once and
// no text widget ever holds it. Lines are selected with the mouse (drag, Shift+click) or the keys
// (Shift with the arrows, Ctrl+A) and copied with Ctrl+C or the context menu.
class LogTextView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit LogTextView(QWidget *parent = nullptr);

    // Shows the document, which must outlive the view or be replaced first.
    void SetDocument(const logview::LogDocument *document);
    // The document has more lines now (read piece by piece); the selection stays.
    void DocumentGrew();

    std::size_t LineCount() const;
    std::size_t FirstVisibleLine() const;
    int VisibleLineCount() const;
    // The selected lines, first to last; none when nothing is selected.
    bool HasSelection() const { return m_hasSelection; }
    std::size_t SelectionFirst() const;
    std::size_t SelectionLast() const;
    void SelectLines(std::size_t anchor, std::size_t current);
    void SelectAll();
    // The selected lines as text, separated by line feeds; at most kLargestCopy bytes are copied.
    QString SelectedText() const;
    void CopySelection();
    void ScrollToLine(std::size_t line);

    static constexpr std::size_t kLargestCopy = std::size_t(64) << 20;

signals:
    void copyTooLarge();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int LineHeight() const;
    std::size_t LineAt(int y) const;
    void UpdateScrollBar();
    void MoveCurrent(std::ptrdiff_t delta, bool extend);
    void EnsureVisible(std::size_t line);

    const logview::LogDocument *m_document = nullptr;
    bool m_hasSelection = false;
    std::size_t m_anchor = 0;
    std::size_t m_current = 0;
};
