#pragma once

#include <QAbstractItemModel>

#include <cstdint>
#include <vector>

class SummaryFilterModel;
class SummaryTableModel;

// The grid's rows as the view shows them: the sorted and filtered rows, grouped by the columns the
// user dragged onto the group area. Without grouping the rows are a flat list; with it, group rows
// ("Typ: Database (2 Zeilen)") hold the rows, or the next level's groups, that share a value.
// Groups stand in the order of their values (reversed while the grid is sorted by that column
// downwards); rows keep the order of the sorted list. Every change (rows, sorting, filter,
// grouping) is one reset.
class GroupedSummaryModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    GroupedSummaryModel(SummaryFilterModel &rows, SummaryTableModel &table,
                        QObject *parent = nullptr);

    // Makes a change to the rows below (new summary, filter) as one reset of this model.
    template<class Work>
    void Change(Work &&change)
    {
        beginResetModel();
        m_changing = true;
        change();
        m_changing = false;
        rebuild();
        endResetModel();
    }

    void SetGroupColumns(std::vector<int> columns);
    const std::vector<int> &GroupColumns() const { return m_groupColumns; }

    bool IsGroup(const QModelIndex &index) const;
    // How many rows of the summary a group row holds, on all levels below it.
    int RowsInGroup(const QModelIndex &index) const;
    // The row of the table model a data row shows, or -1 for a group row.
    int TableRow(const QModelIndex &index) const;
    // What a group row stands for, its column and value, the same after a reset.
    QString GroupKey(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Group
    {
        int parent; // -1 for a group on the first level
        int rowInParent;
        int column; // the column it groups by
        int tableRow; // a table row holding its value
        int rowsBelow;
        std::vector<int> groups; // groups of the next level, or
        std::vector<int> rows; // rows of the sorted list on the last level
    };
    static constexpr quintptr kDataRowFlag = quintptr(1) << (sizeof(quintptr) * 8 - 1);

    void rebuild();
    void buildLevel(const std::vector<int> &rows, std::size_t level, int parent);
    void rebuildAfterOutsideChange();
    int tableRowOfSorted(int sortedRow) const;
    QString groupText(const Group &group) const;
    const std::vector<int> &childGroups(int parent) const;

    SummaryFilterModel &m_rows;
    SummaryTableModel &m_table;
    std::vector<int> m_groupColumns;
    std::vector<Group> m_groups;
    std::vector<int> m_topGroups;
    bool m_changing = false;
};
