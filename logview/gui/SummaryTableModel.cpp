#include "logview/gui/SummaryTableModel.h"

#include <limits>

namespace {

// Beyond what a model can address the grid shows the first rows; no log comes near it.
int clamped(std::size_t rows)
{
    return rows > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(rows);
}

QString fromBytes(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

SummaryTableModel::SummaryTableModel(QObject *parent) : QAbstractTableModel(parent) { }

void SummaryTableModel::SetSummary(LogSummary summary)
{
    beginResetModel();
    m_summary = std::move(summary);
    endResetModel();
}

std::string_view SummaryTableModel::Text(int row, int column) const
{
    const SummaryRow &summaryRow = m_summary[static_cast<std::size_t>(row)];
    switch (column) {
    case cType:
        return EntryTypeText(summaryRow.Type());
    case cError:
        return summaryRow.Error();
    case cDatabase:
        return summaryRow.Database();
    case cDate:
        return summaryRow.Date();
    case cKey:
        return summaryRow.Key();
    default:
        return {};
    }
}

std::uint64_t SummaryTableModel::Count(int row) const
{
    return m_summary[static_cast<std::size_t>(row)].Count();
}

int SummaryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : clamped(m_summary.Size());
}

int SummaryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cColumnCount;
}

QVariant SummaryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (index.column() == cCount)
        return QVariant::fromValue<qulonglong>(Count(index.row()));
    return fromBytes(Text(index.row(), index.column()));
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return Caption(section);
}

Qt::ItemFlags SummaryTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString SummaryTableModel::Caption(int column)
{
    switch (column) {
    case cType:
        return QStringLiteral("Typ");
    case cError:
        return QStringLiteral("Fehler");
    case cDatabase:
        return QStringLiteral("Datenbank");
    case cDate:
        return QStringLiteral("Datum");
    case cCount:
        return QStringLiteral("Anzahl");
    default:
        return {};
    }
}
