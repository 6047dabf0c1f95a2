/*
 * Shows a document as wrapped text in rows of equal height and selects whole lines. The page's
 * position is m_top, a line and a row within that line; scrolling goes through setTop, which holds
 * it within the document, except for dragging the scroll bar, which sets it in scrollContentsBy.
 * Lines are laid out only when they are painted or their rows are counted, and then cached. The
 * scroll bar therefore counts lines and not rows, as the total of rows is unknown. Whatever
 * changes text, font or size must end in updateScrollBar.
 */
#include "logview/gui/LogTextView.h"

#include "logview/LogDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace {

// Room left and right of the text.
constexpr int kMargin = 4;
// Laid-out lines kept for painting and scrolling; more are laid out again when needed.
constexpr std::size_t kLayoutsKept = 2048;

// Scroll bars work with int, while line numbers are std::size_t; larger values stop at the
// maximum.
int clampedInt(std::size_t value)
{
    return value > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(value);
}

// The text shown for a line: a line beyond kLongestShownLine bytes is cut there, with a note.
QString shownText(std::string_view bytes)
{
    const std::size_t shown = std::min(bytes.size(), LogTextView::kLongestShownLine);
    QString text = QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(shown));
    if (shown < bytes.size())
        text += QStringLiteral(" … (%1 weitere Bytes: die Zeile markieren und mit Strg+C kopieren)")
                    .arg(static_cast<qulonglong>(bytes.size() - shown));
    return text;
}

} // namespace

LogTextView::LogTextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("rtLogFile"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the page's width and so wrap all lines anew.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

LogTextView::~LogTextView() = default;

// Only the pointer is kept, so the document must live until another one, or null, is set. Null
// shows an empty page.
void LogTextView::SetDocument(const LogDocument *document)
{
    m_document = document;
    m_hasSelection = false;
    m_anchor = m_current = 0;
    forgetLayouts();
    m_top = {};
    updateScrollBar();
    viewport()->update();
}

void LogTextView::DocumentGrew()
{
    forgetLayouts(); // the line that was last may have been read only in part
    updateScrollBar();
    viewport()->update();
}

std::size_t LogTextView::LineCount() const
{
    return m_document ? m_document->LineCount() : 0;
}

int LogTextView::lineHeight() const
{
    // Never 0, since heights are divided by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int LogTextView::VisibleLineCount() const
{
    // Only whole rows count: a page of 100 pixels with rows of 15 has 6. At least 1 is reported,
    // so paging always moves.
    return std::max(1, viewport()->height() / lineHeight());
}

std::size_t LogTextView::FirstVisibleLine() const
{
    return m_top.line;
}

void LogTextView::forgetLayouts()
{
    m_layouts.clear();
}

// Lays the line out in rows as wide as the page, breaking at blanks where it can and anywhere in a
// word longer than a row. Every row is lineHeight() high.
const QTextLayout &LogTextView::layoutOf(std::size_t line) const
{
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    // A new width is noticed here, so a resize need not clear the cache itself.
    if (width != m_layoutWidth) {
        m_layouts.clear();
        m_layoutWidth = width;
    }
    if (const auto found = m_layouts.find(line); found != m_layouts.end())
        return *found->second;
    // Clearing destroys all layouts, so a reference returned earlier may not be used after another
    // call of this method.
    if (m_layouts.size() >= kLayoutsKept)
        m_layouts.clear();

    auto layout
        = std::make_unique<QTextLayout>(shownText(m_document->Line(line)), font(), viewport());
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const int height = lineHeight();
    layout->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine textLine = layout->createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(width);
        // Rows are placed by the fixed height and not by the layout's own line heights; scrolling,
        // hit testing and painting all count on this.
        textLine.setPosition(QPointF(kMargin, static_cast<qreal>(row) * height));
    }
    layout->endLayout();
    return *m_layouts.emplace(line, std::move(layout)).first->second;
}

int LogTextView::RowsOfLine(std::size_t index) const
{
    if (index >= LineCount())
        return 0;
    return std::max(1, layoutOf(index).lineCount());
}

// The place `rows` rows below (above, for negative counts) `from`, held within the document.
LogTextView::Place LogTextView::advance(Place from, std::ptrdiff_t rows) const
{
    const std::size_t lines = LineCount();
    if (lines == 0)
        return {};
    Place place = from;
    while (rows > 0) {
        const int rowsHere = RowsOfLine(place.line);
        const std::ptrdiff_t left = rowsHere - 1 - place.row;
        if (rows <= left) {
            place.row += static_cast<int>(rows);
            return place;
        }
        if (place.line + 1 >= lines) {
            place.row = rowsHere - 1;
            return place;
        }
        rows -= left + 1;
        ++place.line;
        place.row = 0;
    }
    while (rows < 0) {
        if (-rows <= place.row) {
            place.row += static_cast<int>(rows);
            return place;
        }
        if (place.line == 0) {
            place.row = 0;
            return place;
        }
        rows += place.row + 1;
        --place.line;
        place.row = RowsOfLine(place.line) - 1;
    }
    return place;
}

// The lowest top of the page: the document's last row then stands at the page's bottom.
LogTextView::Place LogTextView::lastTop() const
{
    const std::size_t lines = LineCount();
    if (lines == 0)
        return {};
    const Place end {lines - 1, RowsOfLine(lines - 1) - 1};
    // On a page of 20 rows the top lies 19 rows above the last one. In a document shorter than the
    // page, advance stops at its start.
    return advance(end, -(VisibleLineCount() - 1));
}

void LogTextView::setTop(Place top)
{
    const Place last = lastTop();
    m_top = last < top ? last : top;
    // setValue calls scrollContentsBy, which knows only lines and would reset m_top to the line's
    // first row; the flag prevents this.
    m_movingTop = true;
    verticalScrollBar()->setValue(clampedInt(m_top.line));
    m_movingTop = false;
    // Needed although setValue repaints too: a move within one wrapped line leaves the bar's value
    // unchanged.
    viewport()->update();
}

void LogTextView::updateScrollBar()
{
    const Place last = lastTop();
    // setRange may adjust the value and so scroll; m_top must survive that until setTop below
    // brings the bar back in line with it.
    m_movingTop = true;
    verticalScrollBar()->setRange(0, clampedInt(last.line));
    verticalScrollBar()->setPageStep(VisibleLineCount());
    verticalScrollBar()->setSingleStep(1);
    m_movingTop = false;
    setTop(m_top);
}

std::size_t LogTextView::lineAt(int y) const
{
    if (LineCount() == 0)
        return 0;
    // Above the page this gives the row just before the top, so dragging upwards can scroll; below
    // the page, advance stops at the document's end.
    const std::ptrdiff_t rows = y < 0 ? -1 : y / lineHeight();
    return advance(m_top, rows).line;
}

std::size_t LogTextView::SelectionFirst() const
{
    return std::min(m_anchor, m_current);
}

std::size_t LogTextView::SelectionLast() const
{
    return std::max(m_anchor, m_current);
}

void LogTextView::SelectLines(std::size_t anchor, std::size_t current)
{
    const std::size_t lines = LineCount();
    if (lines == 0)
        return;
    // Numbers past the end select the last line, so callers need not check them.
    m_anchor = std::min(anchor, lines - 1);
    m_current = std::min(current, lines - 1);
    m_hasSelection = true;
    viewport()->update();
}

void LogTextView::SelectAll()
{
    if (LineCount() > 0)
        SelectLines(0, LineCount() - 1);
}

QString LogTextView::SelectedText() const
{
    if (!m_hasSelection || !m_document)
        return {};
    const std::size_t begin = m_document->LineStart(SelectionFirst());
    // Takes the start of the line after the selection as its end, which relies on LineStart
    // accepting the line count itself.
    std::size_t end = m_document->LineStart(SelectionLast() + 1);
    const std::string_view text = m_document->Text();
    // The line break that closes the selection is left out, so one line "abc\r\n" gives "abc".
    if (end > begin && text[end - 1] == '\n')
        --end;
    if (end > begin && text[end - 1] == '\r')
        --end;
    end = std::min(end, begin + kLargestCopy);
    QString selected
        = QString::fromLocal8Bit(text.data() + begin, static_cast<qsizetype>(end - begin));
    // Breaks inside the selection lose their carriage return and keep the line feed.
    selected.remove(QLatin1Char('\r'));
    return selected;
}

void LogTextView::CopySelection()
{
    if (!m_hasSelection || !m_document)
        return;
    const std::size_t bytes
        = m_document->LineStart(SelectionLast() + 1) - m_document->LineStart(SelectionFirst());
    // Checked in bytes before any conversion. SelectedText would cut the text at this limit, so a
    // larger selection is reported and the clipboard stays as it was.
    if (bytes > kLargestCopy) {
        emit CopyTooLarge();
        return;
    }
    QApplication::clipboard()->setText(SelectedText());
}

void LogTextView::ScrollToLine(std::size_t line)
{
    // Near the end of the document setTop holds the page back, so the line may stand below the
    // top.
    if (LineCount() > 0)
        setTop({std::min(line, LineCount() - 1), 0});
}

void LogTextView::ScrollRows(std::ptrdiff_t rows)
{
    setTop(advance(m_top, rows));
}

// Brings the whole line onto the page, or its start when it is taller than the page.
void LogTextView::ensureVisible(std::size_t line)
{
    // The top line counts as hidden when its first rows are scrolled off.
    if (line < m_top.line || (line == m_top.line && m_top.row > 0)) {
        setTop({line, 0});
        return;
    }
    const Place lineEnd {line, RowsOfLine(line) - 1};
    const Place pageEnd = advance(m_top, VisibleLineCount() - 1);
    if (!(pageEnd < lineEnd))
        return;
    const Place lineStart {line, 0};
    const Place top = advance(lineEnd, -(VisibleLineCount() - 1));
    // Normally the line's end goes to the page's bottom. With 14 rows on a page of 10 that top
    // would be row 4, after the line's start, so the start is chosen.
    setTop(lineStart < top ? lineStart : top);
}

void LogTextView::moveCurrent(std::ptrdiff_t delta, bool extend)
{
    const std::size_t lines = LineCount();
    if (lines == 0)
        return;
    // Without a selection the keys count from the first visible line.
    const std::ptrdiff_t from = m_hasSelection ? static_cast<std::ptrdiff_t>(m_current)
                                               : static_cast<std::ptrdiff_t>(FirstVisibleLine());
    const std::size_t to = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(from + delta, 0, static_cast<std::ptrdiff_t>(lines - 1)));
    SelectLines(extend && m_hasSelection ? m_anchor : to, to);
    ensureVisible(to);
}

void LogTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!m_document)
        return;
    const int rowHeight = lineHeight();
    const QRect page = viewport()->rect();
    const QPalette &colours = palette();
    // The first line may begin above the page: with m_top.row = 2 and rows of 15 pixels, painting
    // starts at -30.
    int y = -m_top.row * rowHeight;
    for (std::size_t line = m_top.line; line < LineCount() && y < page.height(); ++line) {
        const QTextLayout &layout = layoutOf(line);
        const int height = std::max(1, layout.lineCount()) * rowHeight;
        const bool selected = m_hasSelection && line >= SelectionFirst() && line <= SelectionLast();
        if (selected)
            painter.fillRect(QRect(0, y, page.width(), height), colours.brush(QPalette::Highlight));
        painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(&painter, QPointF(0, y), {}, QRectF(page)); // only the rows on the page
        y += height;
    }
}

void LogTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width decides how lines wrap and the height how many rows fit, so the lowest top has to
    // be found again.
    updateScrollBar();
}

void LogTextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // layoutOf notices only a changed width, so layouts in the old font must be dropped here.
        forgetLayouts();
        updateScrollBar();
    }
}

// Dragging the scroll bar puts a line at the top; at its end the document's last row stands at
// the page's bottom.
void LogTextView::scrollContentsBy(int, int)
{
    if (!m_movingTop) {
        const auto value = static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
        const Place last = lastTop();
        // The lowest top may lie inside a wrapped line; taking the row from it lets the bar's end
        // reach the document's last row.
        m_top = value >= last.line ? last : Place {value, 0};
    }
    viewport()->update();
}

void LogTextView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // Fine wheels and touchpads send parts of a step of 120. Three events of 50 add up to 150,
    // which scrolls one step and keeps 30 for the next event.
    m_wheelDelta += delta;
    const int notches = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelDelta -= notches * QWheelEvent::DefaultDeltasPerStep;
    // A positive delta means turning the wheel away from the user, which moves the page up.
    ScrollRows(-static_cast<std::ptrdiff_t>(notches) * QApplication::wheelScrollLines());
    event->accept();
}

void LogTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || LineCount() == 0)
        return;
    const std::size_t line = lineAt(event->position().toPoint().y());
    // Shift keeps the anchor and moves only the other end; without a selection there is no anchor
    // to extend from.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && m_hasSelection;
    SelectLines(extend ? m_anchor : line, line);
}

void LogTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_hasSelection)
        return;
    const int y = event->position().toPoint().y();
    const std::size_t line = lineAt(y);
    SelectLines(m_anchor, line);
    // Dragging past the page's edge scrolls, but only as long as the mouse keeps moving.
    ensureVisible(line);
}

void LogTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::ptrdiff_t page = VisibleLineCount();
    const std::ptrdiff_t everything = static_cast<std::ptrdiff_t>(LineCount());
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(-1, extend);
        return;
    case Qt::Key_Down:
        moveCurrent(1, extend);
        return;
    case Qt::Key_PageUp:
        moveCurrent(-page, extend);
        return;
    case Qt::Key_PageDown:
        moveCurrent(page, extend);
        return;
    case Qt::Key_Home:
        // Home and End without Ctrl are left to the base class.
        if (control) {
            moveCurrent(-everything, extend);
            return;
        }
        break;
    case Qt::Key_End:
        if (control) {
            moveCurrent(everything, extend);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LogTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("&Kopieren"), this, &LogTextView::CopySelection);
    // Mainly shows the key in the menu, which exists only while open; at other times keyPressEvent
    // handles it.
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_hasSelection);
    QAction *all
        = menu.addAction(QStringLiteral("&Alles markieren"), this, &LogTextView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}
