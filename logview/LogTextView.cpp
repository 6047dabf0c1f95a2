#include "logview/LogTextView.h"

#include "logview/LogDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// Painting stops at this many characters of a line; the rest lies beyond any screen.
constexpr std::size_t kLongestPaintedLine = 4096;

int ClampedInt(std::size_t value)
{
    return value > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(value);
}

} // namespace

LogTextView::LogTextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("rtLogFile"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void LogTextView::SetDocument(const logview::LogDocument *document)
{
    m_document = document;
    m_hasSelection = false;
    m_anchor = m_current = 0;
    verticalScrollBar()->setValue(0);
    UpdateScrollBar();
    viewport()->update();
}

void LogTextView::DocumentGrew()
{
    UpdateScrollBar();
    viewport()->update();
}

std::size_t LogTextView::LineCount() const
{
    return m_document ? m_document->LineCount() : 0;
}

int LogTextView::LineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int LogTextView::VisibleLineCount() const
{
    return std::max(1, viewport()->height() / LineHeight());
}

std::size_t LogTextView::FirstVisibleLine() const
{
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

void LogTextView::UpdateScrollBar()
{
    const std::size_t lines = LineCount();
    const int visible = VisibleLineCount();
    const std::size_t last = lines > static_cast<std::size_t>(visible) ? lines - visible : 0;
    verticalScrollBar()->setRange(0, ClampedInt(last));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
}

std::size_t LogTextView::LineAt(int y) const
{
    const std::size_t lines = LineCount();
    if (lines == 0)
        return 0;
    const std::ptrdiff_t offset = y < 0 ? -1 : y / LineHeight();
    const std::ptrdiff_t line = static_cast<std::ptrdiff_t>(FirstVisibleLine()) + offset;
    return static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(line, 0, static_cast<std::ptrdiff_t>(lines - 1)));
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
    std::size_t end = m_document->LineStart(SelectionLast() + 1);
    const std::string_view text = m_document->Text();
    if (end > begin && text[end - 1] == '\n')
        --end;
    if (end > begin && text[end - 1] == '\r')
        --end;
    end = std::min(end, begin + kLargestCopy);
    QString selected
        = QString::fromLocal8Bit(text.data() + begin, static_cast<qsizetype>(end - begin));
    selected.remove(QLatin1Char('\r'));
    return selected;
}

void LogTextView::CopySelection()
{
    if (!m_hasSelection || !m_document)
        return;
    const std::size_t bytes
        = m_document->LineStart(SelectionLast() + 1) - m_document->LineStart(SelectionFirst());
    if (bytes > kLargestCopy) {
        emit copyTooLarge();
        return;
    }
    QApplication::clipboard()->setText(SelectedText());
}

void LogTextView::ScrollToLine(std::size_t line)
{
    verticalScrollBar()->setValue(ClampedInt(line));
}

void LogTextView::EnsureVisible(std::size_t line)
{
    const std::size_t first = FirstVisibleLine();
    const std::size_t visible = static_cast<std::size_t>(VisibleLineCount());
    if (line < first)
        ScrollToLine(line);
    else if (line >= first + visible)
        ScrollToLine(line - visible + 1);
}

void LogTextView::MoveCurrent(std::ptrdiff_t delta, bool extend)
{
    const std::size_t lines = LineCount();
    if (lines == 0)
        return;
    const std::ptrdiff_t from = m_hasSelection ? static_cast<std::ptrdiff_t>(m_current)
                                               : static_cast<std::ptrdiff_t>(FirstVisibleLine());
    const std::size_t to = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(from + delta, 0, static_cast<std::ptrdiff_t>(lines - 1)));
    SelectLines(extend && m_hasSelection ? m_anchor : to, to);
    EnsureVisible(to);
}

void LogTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!m_document)
        return;
    const int lineHeight = LineHeight();
    const std::size_t first = FirstVisibleLine();
    const std::size_t last = std::min(LineCount(), first + VisibleLineCount() + 1);
    const QPalette &colours = palette();
    const int width = viewport()->width();
    for (std::size_t line = first; line < last; ++line) {
        const QRect row(0, static_cast<int>(line - first) * lineHeight, width, lineHeight);
        const bool selected = m_hasSelection && line >= SelectionFirst() && line <= SelectionLast();
        if (selected)
            painter.fillRect(row, colours.brush(QPalette::Highlight));
        painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const std::string_view bytes = m_document->Line(line).substr(0, kLongestPaintedLine);
        painter.drawText(
            row.adjusted(4, 0, 0, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
            QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
}

void LogTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void LogTextView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void LogTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || LineCount() == 0)
        return;
    const std::size_t line = LineAt(event->position().toPoint().y());
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && m_hasSelection;
    SelectLines(extend ? m_anchor : line, line);
}

void LogTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_hasSelection)
        return;
    const int y = event->position().toPoint().y();
    const std::size_t line = LineAt(y);
    SelectLines(m_anchor, line);
    EnsureVisible(line);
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
        MoveCurrent(-1, extend);
        return;
    case Qt::Key_Down:
        MoveCurrent(1, extend);
        return;
    case Qt::Key_PageUp:
        MoveCurrent(-page, extend);
        return;
    case Qt::Key_PageDown:
        MoveCurrent(page, extend);
        return;
    case Qt::Key_Home:
        if (control) {
            MoveCurrent(-everything, extend);
            return;
        }
        break;
    case Qt::Key_End:
        if (control) {
            MoveCurrent(everything, extend);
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
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_hasSelection);
    QAction *all
        = menu.addAction(QStringLiteral("&Alles markieren"), this, &LogTextView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}
