/*
 * Presents the sorted and filtered rows as a tree of groups. rebuild() reads the proxy's order and
 * fills m_groups, a flat vector in which a group's position is its id, with m_topGroups listing
 * the first level; it has to run inside a model reset, since ids and indexes are void afterwards.
 * An index's internal id tells what it is: 0 for a row of the flat list, id + 1 for a group, and
 * kDataRowFlag plus the group's id for a row inside a group. Shown values come from the table,
 * reached from a sorted row through the proxy.
 */
#include "logview/gui/GroupedSummaryModel.h"

#include "logview/LogBytes.h"
#include "logview/gui/SummaryFilterModel.h"
#include "logview/gui/SummaryTableModel.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

GroupedSummaryModel::GroupedSummaryModel(SummaryFilterModel &rows, SummaryTableModel &table,
                                         QObject *parent)
    : QAbstractItemModel(parent), m_rows(rows), m_table(table)
{
    // Changes that do not come through Change() (the proxy's own) still give one consistent reset.
    connect(&m_rows, &QAbstractItemModel::modelReset, this,
            &GroupedSummaryModel::rebuildAfterOutsideChange);
    connect(&m_rows, &QAbstractItemModel::layoutChanged, this,
            &GroupedSummaryModel::rebuildAfterOutsideChange);
    connect(&m_rows, &QAbstractItemModel::rowsInserted, this,
            &GroupedSummaryModel::rebuildAfterOutsideChange);
    connect(&m_rows, &QAbstractItemModel::rowsRemoved, this,
            &GroupedSummaryModel::rebuildAfterOutsideChange);
}

void GroupedSummaryModel::rebuildAfterOutsideChange()
{
    // Change() has already begun a reset and rebuilds at its end; a second reset nested in it
    // would break the begin/end pairing.
    if (m_changing)
        return;
    beginResetModel();
    rebuild();
    endResetModel();
}

void GroupedSummaryModel::SetGroupColumns(std::vector<int> columns)
{
    // Unchanged columns cause no reset, which would cost attached views their selection and
    // expanded groups.
    if (columns == m_groupColumns)
        return;
    beginResetModel();
    m_groupColumns = std::move(columns);
    rebuild();
    endResetModel();
}

// The groups store positions in the sorted list, so a new order makes them stale; Change()
// rebuilds them after the proxy has sorted.
void GroupedSummaryModel::sort(int column, Qt::SortOrder order)
{
    Change([&] { m_rows.sort(column, order); });
}

int GroupedSummaryModel::tableRowOfSorted(int sortedRow) const
{
    return m_rows.mapToSource(m_rows.index(sortedRow, 0)).row();
}

void GroupedSummaryModel::rebuild()
{
    m_groups.clear();
    m_topGroups.clear();
    // Without grouping, index() and rowCount() work straight from the proxy and need no groups.
    if (m_groupColumns.empty())
        return;
    std::vector<int> rows(static_cast<std::size_t>(m_rows.rowCount()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    // Parent -1 means the top. At least one column exists here, so the recursion never takes -1 as
    // the group that receives the rows.
    buildLevel(rows, 0, -1);
}

// Splits the rows by their value in this level's column, orders the values, appends a group for
// each and descends with that group's rows. Past the last level the rows go into the parent. For
// example, sorted rows 0 to 3 with the types INet, Database, INet, Database give the members {0,
// 2} and {1, 3}, and the Database group is then placed first.
void GroupedSummaryModel::buildLevel(const std::vector<int> &rows, std::size_t level, int parent)
{
    if (level == m_groupColumns.size()) {
        m_groups[static_cast<std::size_t>(parent)].rows = rows;
        return;
    }
    const int column = m_groupColumns[level];
    const bool byCount = column == SummaryTableModel::cCount;
    // The rows of each value, in the order of the sorted list.
    std::vector<std::vector<int>> members;
    // One table row for each value is enough to read that value again, for ordering here and for
    // the group's text later.
    std::vector<int> firstTableRow;
    // The keys point into the table's texts, which must not change during this call. They match by
    // exact bytes, so texts differing only in case form separate groups.
    std::unordered_map<std::string_view, std::size_t> slotOfText;
    std::unordered_map<std::uint64_t, std::size_t> slotOfCount;
    for (int row : rows) {
        const int tableRow = tableRowOfSorted(row);
        // members.size() is the slot a new value would get; a known value keeps its earlier slot.
        // When grouping by text, this pair is only a placeholder and its iterator is not read.
        const auto [it, added]
            = byCount
                  ? slotOfCount.try_emplace(m_table.Count(tableRow), members.size())
                  : std::pair {std::unordered_map<std::uint64_t, std::size_t>::iterator(), false};
        std::size_t slot = byCount ? it->second : 0;
        bool isNew = added;
        if (!byCount) {
            const auto [textIt, textAdded]
                = slotOfText.try_emplace(m_table.Text(tableRow, column), members.size());
            slot = textIt->second;
            isNew = textAdded;
        }
        if (isNew) {
            members.emplace_back();
            firstTableRow.push_back(tableRow);
        }
        members[slot].push_back(row);
    }

    std::vector<std::size_t> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so values that compare equal without regard to case stay in the order of their first
    // appearance.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int x = firstTableRow[a];
        const int y = firstTableRow[b];
        if (byCount)
            return m_table.Count(x) < m_table.Count(y);
        return platform::CompareIgnoringCase(m_table.Text(x, column), m_table.Text(y, column)) < 0;
    });
    // Only a descending sort by this same column turns the groups round; the rows within each
    // group already have the list's order.
    if (m_rows.sortColumn() == column && m_rows.sortOrder() == Qt::DescendingOrder)
        std::reverse(order.begin(), order.end());

    for (std::size_t slot : order) {
        // Both numbers are taken before the push: the id is the position the new group will get,
        // rowInParent the number of siblings already there.
        const int id = static_cast<int>(m_groups.size());
        const int rowInParent = static_cast<int>(childGroups(parent).size());
        m_groups.push_back({parent,
                            rowInParent,
                            column,
                            firstTableRow[slot],
                            static_cast<int>(members[slot].size()),
                            {},
                            {}});
        if (parent < 0)
            m_topGroups.push_back(id);
        else
            m_groups[static_cast<std::size_t>(parent)].groups.push_back(id);
        // Appending below can reallocate m_groups, so groups are passed on by id and not by
        // reference. A group's whole subtree is numbered before its next sibling: two top groups
        // with two subgroups each get the ids 0 (1, 2) and 3 (4, 5).
        buildLevel(members[slot], level + 1, id);
    }
}

const std::vector<int> &GroupedSummaryModel::childGroups(int parent) const
{
    return parent < 0 ? m_topGroups : m_groups[static_cast<std::size_t>(parent)].groups;
}

QModelIndex GroupedSummaryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= SummaryTableModel::cColumnCount)
        return {};
    if (m_groupColumns.empty()) {
        if (parent.isValid() || row >= m_rows.rowCount())
            return {};
        return createIndex(row, column, quintptr(0));
    }
    if (!parent.isValid()) {
        if (row >= static_cast<int>(m_topGroups.size()))
            return {};
        // Stored as id + 1, because 0 already marks a row of the flat list.
        return createIndex(row, column, quintptr(m_topGroups[std::size_t(row)] + 1));
    }
    if (!IsGroup(parent))
        return {};
    const int id = static_cast<int>(parent.internalId() - 1);
    const Group &group = m_groups[static_cast<std::size_t>(id)];
    if (!group.groups.empty()) {
        if (row >= static_cast<int>(group.groups.size()))
            return {};
        return createIndex(row, column, quintptr(group.groups[std::size_t(row)] + 1));
    }
    if (row >= static_cast<int>(group.rows.size()))
        return {};
    // A data row carries the id of the group that holds it, and its row number is the place in
    // group.rows: the third row of group 5 has row 2 and the id kDataRowFlag | 5.
    return createIndex(row, column, kDataRowFlag | quintptr(id));
}

QModelIndex GroupedSummaryModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || m_groupColumns.empty())
        return {};
    int parentId;
    // A data row names its parent directly once the flag is removed; a group has to look its
    // parent up.
    if (child.internalId() & kDataRowFlag)
        parentId = static_cast<int>(child.internalId() & ~kDataRowFlag);
    else
        parentId = m_groups[static_cast<std::size_t>(child.internalId() - 1)].parent;
    if (parentId < 0)
        return {};
    const Group &group = m_groups[static_cast<std::size_t>(parentId)];
    // By Qt's convention a parent index lies in column 0, whichever column the child is in;
    // rowCount() matches this by reporting children for column 0 only.
    return createIndex(group.rowInParent, 0, quintptr(parentId + 1));
}

int GroupedSummaryModel::rowCount(const QModelIndex &parent) const
{
    if (m_groupColumns.empty())
        return parent.isValid() ? 0 : m_rows.rowCount();
    if (!parent.isValid())
        return static_cast<int>(m_topGroups.size());
    if (!IsGroup(parent) || parent.column() != 0)
        return 0;
    const Group &group = m_groups[static_cast<std::size_t>(parent.internalId() - 1)];
    // A group holds either subgroups or, on the last level, rows.
    return static_cast<int>(group.groups.empty() ? group.rows.size() : group.groups.size());
}

int GroupedSummaryModel::columnCount(const QModelIndex &) const
{
    return SummaryTableModel::cColumnCount;
}

bool GroupedSummaryModel::IsGroup(const QModelIndex &index) const
{
    return index.isValid() && !m_groupColumns.empty() && !(index.internalId() & kDataRowFlag);
}

int GroupedSummaryModel::RowsInGroup(const QModelIndex &index) const
{
    return IsGroup(index) ? m_groups[static_cast<std::size_t>(index.internalId() - 1)].rowsBelow
                          : 0;
}

int GroupedSummaryModel::TableRow(const QModelIndex &index) const
{
    if (!index.isValid() || IsGroup(index))
        return -1;
    // Flat rows are positions in the sorted list already; grouped rows first go through the
    // group's list of such positions.
    if (m_groupColumns.empty())
        return tableRowOfSorted(index.row());
    const Group &group = m_groups[static_cast<std::size_t>(index.internalId() & ~kDataRowFlag)];
    return tableRowOfSorted(group.rows[static_cast<std::size_t>(index.row())]);
}

// Built from column and value because ids change with each rebuild. The separator keeps column 1
// with "23" apart from column 12 with "3". The groups above are not part of the key.
QString GroupedSummaryModel::GroupKey(const QModelIndex &index) const
{
    if (!IsGroup(index))
        return {};
    const Group &group = m_groups[static_cast<std::size_t>(index.internalId() - 1)];
    const QString value
        = group.column == SummaryTableModel::cCount
              ? QString::number(m_table.Count(group.tableRow))
              : m_table.data(m_table.index(group.tableRow, group.column)).toString();
    return QString::number(group.column) + QChar(0x1f) + value;
}

QString GroupedSummaryModel::groupText(const Group &group) const
{
    const QString value
        = group.column == SummaryTableModel::cCount
              ? QString::number(m_table.Count(group.tableRow))
              : m_table.data(m_table.index(group.tableRow, group.column)).toString();
    const QString rows = group.rowsBelow == 1 ? QStringLiteral("1 Zeile")
                                              : QStringLiteral("%1 Zeilen").arg(group.rowsBelow);
    return QStringLiteral("%1: %2 (%3)").arg(SummaryTableModel::Caption(group.column), value, rows);
}

QVariant GroupedSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsGroup(index)) {
        // A group row has text in column 0 only and answers other roles with nothing.
        if (role != Qt::DisplayRole || index.column() != 0)
            return {};
        return groupText(m_groups[static_cast<std::size_t>(index.internalId() - 1)]);
    }
    const int tableRow = TableRow(index);
    return m_table.data(m_table.index(tableRow, index.column()), role);
}

QVariant GroupedSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_table.headerData(section, orientation, role);
}

Qt::ItemFlags GroupedSummaryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
