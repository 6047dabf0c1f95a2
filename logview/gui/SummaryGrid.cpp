/*
 * Builds the summary page: a group area, a filter bar and a tree view over a chain of three
 * models. The table model holds the summary, the filter model narrows it, and the grouped model on
 * top is what the view shows. New data and new filters go in through the grouped model's Change.
 * Around each reset of that model the open groups are first recorded as text paths, then the new
 * group rows are marked and those with a recorded path opened again.
 */
#include "logview/gui/SummaryGrid.h"

#include "logview/gui/GroupArea.h"
#include "logview/gui/GroupedSummaryModel.h"
#include "logview/gui/GroupingHeaderView.h"
#include "logview/gui/SummaryFilterModel.h"
#include "logview/gui/SummaryTableModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sizes wrapped text to the width of its column, so that rows grow to show all of it.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    WrappingDelegate(QHeaderView &header, QObject *parent)
        : QStyledItemDelegate(parent), m_header(header)
    {
    }

    // Gives the base class a rectangle as wide as the column is now, so the height it returns fits
    // the wrapped text. A column 170 pixels wide is measured with a rectangle of 170, whatever
    // rectangle the view passed in.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem sized = option;
        // The style wraps only within a valid rectangle; its height does not matter.
        sized.rect
            = QRect(0, 0, m_header.sectionSize(index.column()), std::max(1, option.rect.height()));
        return QStyledItemDelegate::sizeHint(sized, index);
    }

private:
    QHeaderView &m_header;
};

} // namespace

// Each model takes the ones before it by reference, so m_table, m_filter and m_grouped must be
// declared in this order in the class; members are initialized in the order of their declaration.
SummaryGrid::SummaryGrid(QWidget *parent)
    : QWidget(parent),
      m_table(new SummaryTableModel(this)),
      m_filter(new SummaryFilterModel(*m_table, this)),
      m_grouped(new GroupedSummaryModel(*m_filter, *m_table, this)),
      m_groupArea(new GroupArea(this)),
      m_filterColumn(new QComboBox(this)),
      m_filterText(new QLineEdit(this)),
      m_view(new QTreeView(this)),
      m_header(new GroupingHeaderView(m_view))
{
    setObjectName(QStringLiteral("cxGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_groupArea);

    auto *filterBar = new QHBoxLayout;
    filterBar->setContentsMargins(2, 0, 2, 0);
    filterBar->addWidget(new QLabel(QStringLiteral("Filter:"), this));
    m_filterColumn->setObjectName(QStringLiteral("cbFilterColumn"));
    // Each entry carries its column number as item data, kAllColumns for this one; applyFilter
    // reads it back, so the position in the list does not matter.
    m_filterColumn->addItem(QStringLiteral("Alle Spalten"), SummaryFilterModel::kAllColumns);
    for (int column = 0; column < SummaryTableModel::cKey; ++column)
        m_filterColumn->addItem(SummaryTableModel::Caption(column), column);
    filterBar->addWidget(m_filterColumn);
    m_filterText->setObjectName(QStringLiteral("edFilter"));
    m_filterText->setPlaceholderText(QStringLiteral("Text, den die Zeilen enthalten sollen"));
    m_filterText->setClearButtonEnabled(true);
    filterBar->addWidget(m_filterText, 1);
    layout->addLayout(filterBar);

    m_view->setObjectName(QStringLiteral("cxGridTV"));
    // Hidden columns and widths are kept by the header, so it has to be in place before the calls
    // below that set them.
    m_view->setHeader(m_header);
    m_view->setItemDelegate(new WrappingDelegate(*m_header, m_view));
    // The header has sections only once a model is set; hiding the key column and the resize mode
    // of a single section need them.
    m_view->setModel(m_grouped);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With uniform heights the view measures one row and uses its height for the rest, which keeps
    // a long summary quick. SetAutoRowHeight switches this off.
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->setAllColumnsShowFocus(true);
    m_view->setColumnHidden(SummaryTableModel::cKey, true);
    m_view->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_view, 1);

    // The columns share the width: "Fehler" takes what the others leave.
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setSectionResizeMode(SummaryTableModel::cError, QHeaderView::Stretch);
    m_header->resizeSection(SummaryTableModel::cType, 95);
    m_header->resizeSection(SummaryTableModel::cDatabase, 170);
    m_header->resizeSection(SummaryTableModel::cDate, 90);
    m_header->resizeSection(SummaryTableModel::cCount, 60);
    m_header->setSortIndicatorShown(false);
    m_header->setSectionsClickable(true); // the tree view switched it off with sorting
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QHeaderView::sectionClicked, this, &SummaryGrid::headerClicked);
    connect(m_header, &QWidget::customContextMenuRequested, this, &SummaryGrid::showHeaderMenu);
    // A new width wraps the text differently, so the row heights have to be measured again. With
    // fixed heights nothing changes and the layout is spared.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        if (m_autoRowHeight)
            m_view->doItemsLayout();
    });

    auto *copy = new QAction(QStringLiteral("&Kopieren"), m_view);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut acts only while the view itself has the focus, so Ctrl+C in the filter text
    // still copies from there.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &SummaryGrid::copySelectedRows);
    m_view->addAction(copy);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(m_groupArea, &GroupArea::GroupRequested, this, &SummaryGrid::GroupBy);
    connect(m_groupArea, &GroupArea::UngroupRequested, this, &SummaryGrid::Ungroup);
    connect(m_filterText, &QLineEdit::textChanged, this, &SummaryGrid::applyFilter);
    connect(m_filterColumn, &QComboBox::currentIndexChanged, this, &SummaryGrid::applyFilter);
    // Must run before the reset: afterwards the old indexes are invalid and the view has forgotten
    // which of them were expanded.
    connect(m_grouped, &QAbstractItemModel::modelAboutToBeReset, this,
            &SummaryGrid::rememberExpandedGroups);
    // The view connected its own reset in setModel above, and slots run in the order of
    // connection. So its state is already cleared when showGrouping marks and expands the new
    // rows; connected earlier, that work would be lost.
    connect(m_grouped, &QAbstractItemModel::modelReset, this, &SummaryGrid::showGrouping);
}

// Left to the base class, the children would be deleted in the order they were added, which could
// take a model before the view.
SummaryGrid::~SummaryGrid()
{
    // The view goes before the models it shows.
    delete m_view;
}

void SummaryGrid::SetSummary(LogSummary summary)
{
    // The lambda refers to the parameter, so Change has to run it before it returns.
    m_grouped->Change([&] { m_table->SetSummary(std::move(summary)); });
}

int SummaryGrid::RecordCount() const
{
    // Counts the rows of the table model, so neither the filter nor the grouping alters the
    // number.
    return m_table->rowCount();
}

void SummaryGrid::SetColumnVisible(int column, bool visible)
{
    if (column == SummaryTableModel::cKey)
        return;
    // Comes first, because visibleColumns below reads the hidden state from the view. A hidden
    // column also leaves the grouping, just as GroupBy refuses one.
    m_view->setColumnHidden(column, !visible);
    if (!visible)
        Ungroup(column);
    m_filter->SetSearchedColumns(visibleColumns());
}

bool SummaryGrid::IsColumnVisible(int column) const
{
    return !m_view->isColumnHidden(column);
}

// Lists the columns by number, not by their place on screen, and leaves out the key column. Both
// the search in all columns and the copied text follow this list.
std::vector<int> SummaryGrid::visibleColumns() const
{
    std::vector<int> columns;
    for (int column = 0; column < SummaryTableModel::cKey; ++column)
        if (!m_view->isColumnHidden(column))
            columns.push_back(column);
    return columns;
}

void SummaryGrid::FocusFirstRow()
{
    const QModelIndex first = m_grouped->index(0, 0);
    // An empty grid has no first row. With grouping on, the first row is the first group.
    if (!first.isValid())
        return;
    m_view->setCurrentIndex(first);
    m_view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect
                                                | QItemSelectionModel::Rows);
}

// The settings belong together: wrapped text must not be elided, and uniform heights would give
// every row the height of a single one. The layout is redone at the end because the heights change
// at once.
void SummaryGrid::SetAutoRowHeight(bool on)
{
    m_autoRowHeight = on;
    m_view->setWordWrap(on);
    m_view->setTextElideMode(on ? Qt::ElideNone : Qt::ElideRight);
    m_view->setUniformRowHeights(!on);
    m_view->doItemsLayout();
}

bool SummaryGrid::AutoRowHeight() const
{
    return m_autoRowHeight;
}

void SummaryGrid::GroupBy(int column)
{
    if (column < 0 || column >= SummaryTableModel::cKey || m_view->isColumnHidden(column))
        return;
    std::vector<int> columns = m_grouped->GroupColumns();
    // A column already grouped keeps its place, and the model is not set again for nothing.
    if (std::find(columns.begin(), columns.end(), column) != columns.end())
        return;
    columns.push_back(column);
    m_grouped->SetGroupColumns(std::move(columns));
}

void SummaryGrid::Ungroup(int column)
{
    std::vector<int> columns = m_grouped->GroupColumns();
    // std::remove keeps the order of the others, so taking 2 out of {0, 2, 3} leaves {0, 3}. If
    // the column was not grouped it returns the old end, and the model is left alone.
    const auto end = std::remove(columns.begin(), columns.end(), column);
    if (end == columns.end())
        return;
    columns.erase(end, columns.end());
    m_grouped->SetGroupColumns(std::move(columns));
}

const std::vector<int> &SummaryGrid::GroupColumns() const
{
    return m_grouped->GroupColumns();
}

void SummaryGrid::SortBy(int column, Qt::SortOrder order)
{
    // The view's own sorting stays off, so the indicator has to be set by hand to match the model.
    m_grouped->sort(column, order);
    m_header->setSortIndicator(column, order);
    m_header->setSortIndicatorShown(true);
}

void SummaryGrid::ClearSorting()
{
    // Column -1 is Qt's way of asking a sorting proxy for the order of its source.
    m_grouped->sort(-1, Qt::AscendingOrder);
    m_header->setSortIndicatorShown(false);
    m_header->setSectionsClickable(true); // the tree view switched it off with sorting
}

void SummaryGrid::headerClicked(int section)
{
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        ClearSorting();
        return;
    }
    // A click sorts upwards unless the filter model already sorts upwards by this column; then it
    // turns the order round.
    const bool upwards
        = m_filter->sortColumn() == section && m_filter->sortOrder() == Qt::AscendingOrder;
    SortBy(section, upwards ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void SummaryGrid::showHeaderMenu(const QPoint &position)
{
    const int column = m_header->logicalIndexAt(position);
    // A click beside the last section belongs to no column and opens no menu.
    if (column < 0)
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Aufsteigend sortieren"), this,
                   [this, column] { SortBy(column, Qt::AscendingOrder); });
    menu.addAction(QStringLiteral("Absteigend sortieren"), this,
                   [this, column] { SortBy(column, Qt::DescendingOrder); });
    menu.addAction(QStringLiteral("Sortierung entfernen"), this, [this] { ClearSorting(); });
    menu.addSeparator();
    const std::vector<int> &grouped = m_grouped->GroupColumns();
    if (std::find(grouped.begin(), grouped.end(), column) == grouped.end())
        menu.addAction(QStringLiteral("Nach dieser Spalte gruppieren"), this,
                       [this, column] { GroupBy(column); });
    else
        menu.addAction(QStringLiteral("Gruppierung nach dieser Spalte aufheben"), this,
                       [this, column] { Ungroup(column); });
    // Offered as soon as there is any grouping, even if this column has no part in it.
    if (!grouped.empty())
        menu.addAction(QStringLiteral("Gruppierung ganz aufheben"), this,
                       [this] { m_grouped->SetGroupColumns({}); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Alle Gruppen aufklappen"), m_view, &QTreeView::expandAll);
    menu.addAction(QStringLiteral("Alle Gruppen zuklappen"), m_view, &QTreeView::collapseAll);
    menu.exec(m_header->mapToGlobal(position));
}

void SummaryGrid::applyFilter()
{
    // Serves both the text and the column signal, so it reads both widgets afresh instead of using
    // a signal's argument.
    const int column = m_filterColumn->currentData().toInt();
    SetFilter(column, m_filterText->text());
}

void SummaryGrid::SetFilter(int column, const QString &text)
{
    m_grouped->Change([&] { m_filter->SetFilter(column, text); });
}

void SummaryGrid::copySelectedRows()
{
    QStringList lines;
    const std::vector<int> columns = visibleColumns();
    for (const QModelIndex &row : m_view->selectionModel()->selectedRows()) {
        // A group row has one text spanning the columns, so it is copied as a line of its own
        // without tabs.
        if (m_grouped->IsGroup(row)) {
            lines << row.data().toString();
            continue;
        }
        QStringList cells;
        // selectedRows gives the index in column 0; the other cells are fetched by the same row
        // and parent, which also works inside a group.
        for (int column : columns)
            cells << m_grouped->index(row.row(), column, row.parent()).data().toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    // With nothing selected the clipboard keeps what it held.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// Names a group by the keys from the outermost group down to it, each closed by the character
// 0x1e. Group B inside A gives A, 0x1e, B, 0x1e, which differs from a single group AB. Unlike an
// index, such a path still means something after a reset.
QString SummaryGrid::groupPath(const QModelIndex &index) const
{
    QString path;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        path.prepend(m_grouped->GroupKey(at) + QChar(0x1e));
    return path;
}

void SummaryGrid::rememberExpandedGroups()
{
    // An empty grid (between passes) keeps what was open before.
    if (m_grouped->rowCount() == 0)
        return;
    m_expandedGroups.clear();
    // Walks the tree with a stack of its own, starting at the invalid index, which stands for the
    // root.
    std::vector<QModelIndex> pending {QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        if (parent.isValid() && !m_grouped->IsGroup(parent))
            continue;
        const int rows = m_grouped->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = m_grouped->index(row, 0, parent);
            // Only open groups are followed further, so a group left open inside a closed one is
            // not remembered.
            if (m_grouped->IsGroup(child) && m_view->isExpanded(child)) {
                m_expandedGroups.insert(groupPath(child));
                pending.push_back(child);
            }
        }
    }
}

void SummaryGrid::markGroupRows(const QModelIndex &parent)
{
    const int rows = m_grouped->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_grouped->index(row, 0, parent);
        if (!m_grouped->IsGroup(child))
            return; // a level holds either groups or rows
        // The view drops its spans with each reset, so they are set anew for every group row.
        m_view->setFirstColumnSpanned(row, parent, true);
        if (m_expandedGroups.contains(groupPath(child)))
            m_view->expand(child);
        // Goes into closed groups too, so that their subgroups already span the columns when the
        // user opens them.
        markGroupRows(child);
    }
}

// Brings the group area and the tree in line with the grouped model after a reset. Columns and
// captions are passed as two lists in the same order.
void SummaryGrid::showGrouping()
{
    const std::vector<int> &columns = m_grouped->GroupColumns();
    std::vector<QString> captions;
    for (int column : columns)
        captions.push_back(SummaryTableModel::Caption(column));
    m_groupArea->ShowColumns(columns, captions);
    // Branch handles are needed only when there are groups to open; a flat list does without the
    // indent.
    m_view->setRootIsDecorated(!columns.empty());
    if (!columns.empty())
        markGroupRows({});
}
