#pragma once

#include <QAbstractScrollArea>
#include <QTextLayout>

#include <cstddef>
#include <memory>
#include <unordered_map>

class LogDocument;

// The log page's text (rtLogFile): read-only lines with a vertical scroll bar only; a line longer
// than the page is wide wraps onto further rows, at a blank where it can. It lays out and paints
// only the lines on screen, straight from the loaded document, so a log of a gigabyte shows at
// once and no text widget ever holds it. Lines are selected whole with the mouse (drag,
// Shift+click) or the keys (Shift with the arrows, Ctrl+A) and copied with Ctrl+C or the context
// menu.
//
// The scroll bar counts lines (its value is the first line on screen); the wheel, the arrows and
// the page keys also move by rows, so a line taller than the page can be read to its end.
class LogTextView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit LogTextView(QWidget *parent = nullptr);
    ~LogTextView() override;

    // Shows the document, which must outlive the view or be replaced first.
    void SetDocument(const LogDocument *document);
    // The document has more lines now (read piece by piece); the selection stays.
    void DocumentGrew();

    std::size_t LineCount() const;
    std::size_t FirstVisibleLine() const;
    // How many rows the page holds.
    int VisibleLineCount() const;
    // The rows line `index` takes at the page's present width (1 for a line that fits).
    int RowsOfLine(std::size_t index) const;
    // The selected lines, first to last; none when nothing is selected.
    bool HasSelection() const { return m_hasSelection; }
    std::size_t SelectionFirst() const;
    std::size_t SelectionLast() const;
    void SelectLines(std::size_t anchor, std::size_t current);
    void SelectAll();
    // The selected lines as text, separated by line feeds; at most kLargestCopy bytes are copied.
    QString SelectedText() const;
    void CopySelection();
    // Puts the line at the top of the page (as far as the end of the log allows).
    void ScrollToLine(std::size_t line);
    // Moves the page by rows, down for positive counts.
    void ScrollRows(std::ptrdiff_t rows);

    static constexpr std::size_t kLargestCopy = std::size_t(64) << 20;
    // A line is laid out up to this many bytes; a note at its end says how much more it holds.
    static constexpr std::size_t kLongestShownLine = std::size_t(16) << 10;

signals:
    void CopyTooLarge();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A place on the page: a line and one of its rows.
    struct Place
    {
        std::size_t line = 0;
        int row = 0;
        bool operator<(const Place &other) const
        {
            return line != other.line ? line < other.line : row < other.row;
        }
    };

    int lineHeight() const;
    const QTextLayout &layoutOf(std::size_t line) const;
    void forgetLayouts();
    Place advance(Place from, std::ptrdiff_t rows) const;
    Place lastTop() const;
    void setTop(Place top);
    std::size_t lineAt(int y) const;
    void updateScrollBar();
    void moveCurrent(std::ptrdiff_t delta, bool extend);
    void ensureVisible(std::size_t line);

    const LogDocument *m_document = nullptr;
    bool m_hasSelection = false;
    std::size_t m_anchor = 0;
    std::size_t m_current = 0;
    Place m_top;
    bool m_movingTop = false; // the scroll bar follows m_top, not the other way round
    int m_wheelDelta = 0; // what the wheel turned short of a notch
    mutable std::unordered_map<std::size_t, std::unique_ptr<QTextLayout>> m_layouts;
    mutable int m_layoutWidth = -1;
};
