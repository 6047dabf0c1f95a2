/*
 * Filters and sorts the summary table's rows by their stored bytes, without regard to ASCII case.
 * SetFilter folds the search text once and invalidates the proxy, which then asks filterAcceptsRow
 * about the rows; that goes through ColumnContains to the source table. Sorting comes in through
 * lessThan and reads the same table, so neither path goes through the model's data().
 */
#include "logview/SummaryFilterModel.h"

#include "logview/SummaryTableModel.h"

#include <algorithm>
#include <string_view>

namespace {

char Folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

int CompareFolded(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Compared unsigned, so bytes from 128 up sort after ASCII even where char is signed.
        const unsigned char x = static_cast<unsigned char>(Folded(a[i]));
        const unsigned char y = static_cast<unsigned char>(Folded(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal beginnings the shorter text comes first: "ab" before "abc".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Texts that differ only in case fall back to their raw bytes, "Error" before "error", so 0
    // means identical bytes.
    return a.compare(b);
}

// Folds only the text; the needle must already be in lower case, as SetFilter leaves it.
bool ContainsFolded(std::string_view text, std::string_view lowerNeedle)
{
    return std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                       [](char a, char b) { return Folded(a) == b; })
           != text.end();
}

} // namespace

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
    std::string lower = text.toLocal8Bit().toStdString();
    std::transform(lower.begin(), lower.end(), lower.begin(), Folded);
    if (column == m_filterColumn && lower == m_filter)
        return;
    m_filterColumn = column;
    m_filter = std::move(lower);
    invalidateFilter();
}

void SummaryFilterModel::SetSearchedColumns(std::vector<int> columns)
{
    m_searchedColumns = std::move(columns);
    // The searched columns matter only while a filter covers all columns; otherwise the accepted
    // rows stay the same.
    if (!m_filter.empty() && m_filterColumn == kAllColumns)
        invalidateFilter();
}

bool SummaryFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    // Counts compare as numbers, 9 before 10; as texts "10" would come first.
    if (column == SummaryTableModel::cCount)
        return m_source.Count(left.row()) < m_source.Count(right.row());
    return CompareFolded(m_source.Text(left.row(), column), m_source.Text(right.row(), column)) < 0;
}

bool SummaryFilterModel::ColumnContains(int row, int column) const
{
    // A count is searched by its decimal digits, so the filter "1" finds 10 and 21.
    if (column == SummaryTableModel::cCount)
        return ContainsFolded(std::to_string(m_source.Count(row)), m_filter);
    return ContainsFolded(m_source.Text(row, column), m_filter);
}

bool SummaryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filter.empty() || sourceParent.isValid())
        return true;
    if (m_filterColumn != kAllColumns)
        return ColumnContains(sourceRow, m_filterColumn);
    return std::any_of(m_searchedColumns.begin(), m_searchedColumns.end(),
                       [&](int column) { return ColumnContains(sourceRow, column); });
}
