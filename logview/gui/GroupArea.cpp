/*
 * Accepts column headers dropped on it and shows a button for each grouping column. It changes no
 * grouping itself: a drop emits GroupRequested, a click emits UngroupRequested, and the buttons
 * change only when ShowColumns is called with the new columns.
 */
#include "logview/gui/GroupArea.h"

#include "logview/gui/GroupingHeaderView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

GroupArea::GroupArea(QWidget *parent)
    : QFrame(parent), m_layout(new QHBoxLayout(this)), m_prompt(new QLabel(PromptText(), this))
{
    setObjectName(QStringLiteral("cxGridGroupArea"));
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(28);
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(4);
    m_prompt->setEnabled(false);
    m_layout->addWidget(m_prompt);
    m_layout->addStretch();
}

QString GroupArea::PromptText()
{
    return QStringLiteral("Ziehen Sie eine Spaltenüberschrift hierher, um nach dieser Spalte zu "
                          "gruppieren");
}

// The two vectors run in parallel: captions[i] belongs to columns[i], so captions must be at least
// as long.
void GroupArea::ShowColumns(const std::vector<int> &columns, const std::vector<QString> &captions)
{
    for (QToolButton *button : findChildren<QToolButton *>())
        delete button;
    m_prompt->setVisible(columns.empty());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        auto *button = new QToolButton(this);
        const int column = columns[i];
        button->setObjectName(QStringLiteral("group_%1").arg(column));
        button->setText(captions[i] + QStringLiteral("  ✕"));
        button->setToolTip(QStringLiteral("Gruppierung nach „%1“ aufheben").arg(captions[i]));
        connect(button, &QToolButton::clicked, this,
                [this, column] { emit UngroupRequested(column); });
        // Layout item 0 is the prompt, even while hidden, and the stretch stays last; the second
        // button (i = 1) therefore goes to position 2.
        m_layout->insertWidget(static_cast<int>(i) + 1, button);
    }
}

void GroupArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop only if the drag was accepted beforehand; drags without a column number
    // stay refused.
    if (GroupingHeaderView::ColumnOf(event->mimeData()) >= 0)
        event->acceptProposedAction();
}

void GroupArea::dragMoveEvent(QDragMoveEvent *event)
{
    if (GroupingHeaderView::ColumnOf(event->mimeData()) >= 0)
        event->acceptProposedAction();
}

void GroupArea::dropEvent(QDropEvent *event)
{
    const int column = GroupingHeaderView::ColumnOf(event->mimeData());
    if (column < 0)
        return;
    event->acceptProposedAction();
    emit GroupRequested(column);
}
