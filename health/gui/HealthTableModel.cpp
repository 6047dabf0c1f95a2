/*
 * Presents the judged results to Qt's views as a flat, read-only table with one row for each
 * database. SetResults replaces all rows at once; after that data answers each role from the
 * stored results. Captions, texts and numbers come from the shared column descriptions, reached
 * through the column order in kColumns. Display text and sort value are separate roles, so a size
 * can read "1,5 GB" and still sort by its number.
 */
#include "health/gui/HealthTableModel.h"

#include "health/HealthColumns.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <iterator>

namespace {

// The window's columns in the health table (health/HealthColumns.h): the reasons right after the
// verdict.
const HealthColumn kColumns[HealthTableModel::cColumnCount] = {
    HealthColumn::eDatabase,     HealthColumn::eLevel,    HealthColumn::eReasons,
    HealthColumn::ePageSize,     HealthColumn::eOds,      HealthColumn::eSize,
    HealthColumn::eNext,         HealthColumn::eOit,      HealthColumn::eOat,
    HealthColumn::eOst,          HealthColumn::eGap,      HealthColumn::eSweep,
    HealthColumn::eForcedWrites, HealthColumn::eShutdown, HealthColumn::eAttachments,
    HealthColumn::eOwner,
};

// Indexes kColumns without a check, so the column must be from 0 to cColumnCount − 1. The order
// there must also agree with cLevel and cSize, which the model compares columns with.
const HealthColumnInfo &columnOf(int column)
{
    return HealthColumnOf(kColumns[column]);
}

QString text(const std::string &bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A column without a number function is a text column; this decides both its alignment and the way
// it sorts.
bool isNumberColumn(int column)
{
    return columnOf(column).number != nullptr;
}

QIcon levelIcon(HealthLevel level)
{
    // Asked for on each call, so the icons follow a change of the application's style.
    QStyle *style = QApplication::style();
    switch (level) {
    case HealthLevel::eOk:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case HealthLevel::eWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case HealthLevel::eCritical:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case HealthLevel::eError:
        // Leaves the switch for the icon below, which also serves a level without a case of its
        // own.
        break;
    }
    return style->standardIcon(QStyle::SP_BrowserStop);
}

} // namespace

HealthTableModel::HealthTableModel(QObject *parent) : QAbstractTableModel(parent) { }

void HealthTableModel::SetResults(std::vector<DatabaseHealth> results)
{
    // The rows may change only between these two calls; a reset makes the views drop the indexes
    // they hold into the old rows.
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

QColor HealthTableModel::LevelColor(HealthLevel level)
{
    switch (level) {
    case HealthLevel::eOk:
        return QColor(0x2E, 0x7D, 0x32); // green
    case HealthLevel::eWarning:
        return QColor(0xFF, 0xD5, 0x4F); // yellow
    case HealthLevel::eCritical:
        return QColor(0x8B, 0x00, 0x00); // dark red
    case HealthLevel::eError:
        break;
    }
    return QColor(0xE5, 0x39, 0x35); // red
}

QColor HealthTableModel::LevelTextColor(HealthLevel level)
{
    // White would be hard to read on the yellow of a warning; the other backgrounds are dark
    // enough for it.
    return level == HealthLevel::eWarning ? QColor(Qt::black) : QColor(Qt::white);
}

QString HealthTableModel::SizeText(std::uint64_t bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 Bytes").arg(bytes);
    const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Stops at the last unit, so 5 PB reads "5120 TB" instead of running past the array.
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    // One decimal while it says something, with the German decimal comma.
    const int decimals = value < 99.95 ? 1 : 0;
    // 1536 bytes give "1,5 KB". The limit of 99.95 is where one decimal would round up to "100,0";
    // from there on the number is shown whole.
    return QStringLiteral("%1 %2").arg(
        QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(',')),
        QLatin1String(units[unit]));
}

int HealthTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : static_cast<int>(m_results.size());
}

int HealthTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cColumnCount;
}

QVariant HealthTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DatabaseHealth &health = m_results[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(health, index.column());
    // A view or proxy that sorts must be set to this role; by the display role "10" would come
    // before "9".
    case Qt::UserRole:
        return sortValue(health, index.column());
    case Qt::ToolTipRole: {
        // Puts each reason on a line of its own. In the size column the exact byte count goes
        // first, since the cell shows only a rounded size.
        QString tip = text(ReasonsText(health)).replace(QStringLiteral("; "), QStringLiteral("\n"));
        if (index.column() == cSize && health.figures)
            tip = QStringLiteral("%1 Bytes").arg(health.figures->SizeBytes())
                  + (tip.isEmpty() ? QString() : QStringLiteral("\n") + tip);
        return tip;
    }
    case Qt::BackgroundRole:
        if (index.column() == cLevel)
            return LevelColor(health.level);
        return {};
    case Qt::ForegroundRole:
        if (index.column() == cLevel)
            return LevelTextColor(health.level);
        return {};
    case Qt::DecorationRole:
        if (index.column() == cLevel)
            return levelIcon(health.level);
        return {};
    case Qt::TextAlignmentRole:
        if (isNumberColumn(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant HealthTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles are left to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= cColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(columnOf(section).caption);
}

QString HealthTableModel::displayText(const DatabaseHealth &health, int column) const
{
    // Without figures there is no size to format, and the column's general text is used instead.
    if (column == cSize && health.figures)
        return SizeText(health.figures->SizeBytes());
    return text(HealthColumnText(columnOf(column), health));
}

QVariant HealthTableModel::sortValue(const DatabaseHealth &health, int column) const
{
    // Sorts by the order of the enumerators, not by the wording shown.
    if (column == cLevel)
        return static_cast<int>(health.level);
    // Must come before the line below, which dereferences the figures and calls the number
    // function; an unread database has none of the first, a text column none of the second.
    if (!health.figures || !isNumberColumn(column))
        return displayText(health, column);
    // The cast picks a type QVariant can hold directly, whatever integer type std::uint64_t is on
    // the platform.
    return static_cast<qulonglong>(columnOf(column).number(*health.figures));
}
