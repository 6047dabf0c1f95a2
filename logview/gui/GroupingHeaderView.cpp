/*
 * Lets a column header be dragged out of the header bar. A left press remembers the section, and
 * moving past the bar's upper or lower edge starts a drag that carries the column number in a
 * private MIME format, which ColumnOf reads back for the drop target. Other mouse events still
 * reach QHeaderView, so clicks and resizing work as usual.
 */
#include "logview/gui/GroupingHeaderView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kColumnFormat = QStringLiteral("application/x-wartungskonsole-grid-column");

} // namespace

GroupingHeaderView::GroupingHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // A header view created on its own does not react to clicks until this is set.
    setSectionsClickable(true);
    setSectionsMovable(false);
}

// The caller owns the result; QDrag takes it over in setMimeData.
QMimeData *GroupingHeaderView::ColumnMimeData(int column)
{
    auto *data = new QMimeData;
    data->setData(kColumnFormat, QByteArray::number(column));
    return data;
}

int GroupingHeaderView::ColumnOf(const QMimeData *data)
{
    if (!data || !data->hasFormat(kColumnFormat))
        return -1;
    // A failed conversion yields 0, which is also a valid column, so only ok can tell them apart.
    bool ok = false;
    const int column = data->data(kColumnFormat).toInt(&ok);
    return ok ? column : -1;
}

void GroupingHeaderView::mousePressEvent(QMouseEvent *event)
{
    // Outside the sections logicalIndexAt gives -1 as well, so no drag can start from there.
    m_pressedSection
        = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    m_pressPosition = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

void GroupingHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    // Movement within the bar is left to the base class; in a bar 25 pixels high, y = -1 or y = 25
    // counts as outside.
    const bool leftBar = position.y() < 0 || position.y() >= height();
    if (m_pressedSection >= 0 && (event->buttons() & Qt::LeftButton) && leftBar
        && (position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const int column = m_pressedSection;
        // Cleared before exec, which returns only when the drag is over; the release that ends it
        // may never arrive here.
        m_pressedSection = -1;
        auto *drag = new QDrag(this);
        drag->setMimeData(ColumnMimeData(column));
        const QString caption
            = model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
        QPixmap picture(fontMetrics().horizontalAdvance(caption) + 16, height());
        picture.fill(palette().color(QPalette::Button));
        QPainter painter(&picture);
        painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        painter.drawText(picture.rect(), Qt::AlignCenter, caption);
        painter.end();
        drag->setPixmap(picture);
        drag->exec(Qt::CopyAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GroupingHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}
