/*
 * Sorts and filters the summary rows by asking the table model for its texts and counts directly.
 * SetFilter and SetSearchedColumns store what to look for and invalidate the filter; Qt then puts
 * the source rows to filterAcceptsRow again, which tests single cells through columnContains.
 */
#include "logview/gui/SummaryFilterModel.h"

#include "logview/LogBytes.h"
#include "logview/gui/SummaryTableModel.h"

#include <algorithm>
#include <string_view>

SummaryFilterModel::SummaryFilterModel(SummaryTableModel &source, QObject *parent)
    : QSortFilterProxyModel(parent),
      m_source(source),
      m_searchedColumns {SummaryTableModel::cType, SummaryTableModel::cError,
                         SummaryTableModel::cDatabase, SummaryTableModel::cDate,
                         SummaryTableModel::cCount}
{
    setSourceModel(&source);
}

void SummaryFilterModel::SetFilter(int column, const QString &text)
{
    // Folded once here, so that the test of each row can use m_filter as it is: "Error 12" is
    // stored as "error 12".
    std::string lower = text.toLocal8Bit().toStdString();
    std::transform(lower.begin(), lower.end(), lower.begin(), platform::AsciiLower);
    if (column == m_filterColumn && lower == m_filter)
        return;
    m_filterColumn = column;
    m_filter = std::move(lower);
    invalidateFilter();
}

void SummaryFilterModel::SetSearchedColumns(std::vector<int> columns)
{
    m_searchedColumns = std::move(columns);
    // The list matters only while a text is searched in all columns; otherwise it is just kept for
    // later.
    if (!m_filter.empty() && m_filterColumn == kAllColumns)
        invalidateFilter();
}

bool SummaryFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    // Counts compare as numbers, so 9 comes before 10; as text, "10" would come first.
    if (column == SummaryTableModel::cCount)
        return m_source.Count(left.row()) < m_source.Count(right.row());
    return platform::CompareIgnoringCase(m_source.Text(left.row(), column),
                                         m_source.Text(right.row(), column))
           < 0;
}

bool SummaryFilterModel::columnContains(int row, int column) const
{
    // The count is searched by its decimal digits: "12" also finds 112 and 1203.
    if (column == SummaryTableModel::cCount)
        return ContainsFolded(std::to_string(m_source.Count(row)), m_filter);
    return ContainsFolded(m_source.Text(row, column), m_filter);
}

bool SummaryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filter.empty() || sourceParent.isValid())
        return true;
    if (m_filterColumn != kAllColumns)
        return columnContains(sourceRow, m_filterColumn);
    return std::any_of(m_searchedColumns.begin(), m_searchedColumns.end(),
                       [&](int column) { return columnContains(sourceRow, column); });
}
