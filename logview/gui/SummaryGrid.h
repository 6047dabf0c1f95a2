#pragma once

#include "logview/LogSummary.h"

#include <QSet>
#include <QWidget>

#include <vector>

class GroupArea;
class GroupedSummaryModel;
class GroupingHeaderView;
class QComboBox;
class QLineEdit;
class QTreeView;
class SummaryFilterModel;
class SummaryTableModel;

// The summary grid (cxGrid with its table view cxGridTV): read-only rows, whole rows selected,
// columns that share the width, sorting by a click on a header ("Anzahl" as a number), a filter
// bar, and grouping by dragging a header onto the group area above. The key column is never shown.
// The program neither stores nor restores sorting, filter or grouping.
class SummaryGrid : public QWidget
{
    Q_OBJECT

public:
    explicit SummaryGrid(QWidget *parent = nullptr);
    ~SummaryGrid() override;

    // The services the viewer uses.
    void SetSummary(LogSummary summary); // replaces every record at once; empty: no records
    int RecordCount() const; // all records, whatever the filter
    void SetColumnVisible(int column, bool visible); // a hidden column leaves the grouping
    bool IsColumnVisible(int column) const;
    void FocusFirstRow();
    void SetAutoRowHeight(bool on);
    bool AutoRowHeight() const;

    // What the user does with the grid's own means.
    void GroupBy(int column);
    void Ungroup(int column);
    const std::vector<int> &GroupColumns() const;
    void SortBy(int column, Qt::SortOrder order);
    void ClearSorting();
    void SetFilter(int column, const QString &text);

    QTreeView *View() const { return m_view; }
    GroupArea *Area() const { return m_groupArea; }
    GroupingHeaderView *Header() const { return m_header; }
    GroupedSummaryModel *Rows() const { return m_grouped; }
    SummaryTableModel *Records() const { return m_table; }
    QLineEdit *FilterText() const { return m_filterText; }
    QComboBox *FilterColumn() const { return m_filterColumn; }

private:
    void headerClicked(int section);
    void showHeaderMenu(const QPoint &position);
    void copySelectedRows();
    void applyFilter();
    void showGrouping();
    void rememberExpandedGroups();
    void markGroupRows(const QModelIndex &parent);
    QString groupPath(const QModelIndex &index) const;
    std::vector<int> visibleColumns() const;

    SummaryTableModel *m_table;
    SummaryFilterModel *m_filter;
    GroupedSummaryModel *m_grouped;
    GroupArea *m_groupArea;
    QComboBox *m_filterColumn;
    QLineEdit *m_filterText;
    QTreeView *m_view;
    GroupingHeaderView *m_header;
    bool m_autoRowHeight = false;
    QSet<QString> m_expandedGroups;
};
