#pragma once

#include <QSortFilterProxyModel>

#include <string>
#include <vector>

class SummaryTableModel;

// Sorting and filtering of the summary grid. Texts sort by their bytes with ASCII letters folded
// (fast for summaries of millions of rows), "Anzahl" as a number. The filter keeps the rows whose
// chosen column, or any shown column, contains a text, ignoring the case of ASCII letters.
class SummaryFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr int kAllColumns = -1;

    explicit SummaryFilterModel(SummaryTableModel &source, QObject *parent = nullptr);

    void SetFilter(int column, const QString &text);
    void ClearFilter() { SetFilter(kAllColumns, {}); }
    bool HasFilter() const { return !m_filter.empty(); }
    // The columns that "all columns" searches.
    void SetSearchedColumns(std::vector<int> columns);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool columnContains(int row, int column) const;

    SummaryTableModel &m_source;
    int m_filterColumn = kAllColumns;
    std::string m_filter; // in lower case
    std::vector<int> m_searchedColumns;
};
