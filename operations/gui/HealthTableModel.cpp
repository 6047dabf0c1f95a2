#include "operations/gui/HealthTableModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace {

const char *const kCaptions[HealthTableModel::cColumnCount] = {
    "Datenbank", "Zustand",       "Seitengröße", "ODS",          "Größe",
    "Nächste",   "OIT",           "OAT",         "OST",          "Abstand",
    "Sweep",     "Forced Writes", "Abschaltung", "Verbindungen", "Älteste Transaktion",
};

QString text(const std::string &bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString number(std::uint64_t value)
{
    return QString::number(value);
}

bool isNumberColumn(int column)
{
    return column == HealthTableModel::cPageSize || column == HealthTableModel::cSize
           || (column >= HealthTableModel::cNext && column <= HealthTableModel::cSweep)
           || column == HealthTableModel::cAttachments;
}

QIcon levelIcon(HealthLevel level)
{
    QStyle *style = QApplication::style();
    switch (level) {
    case HealthLevel::eOk:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case HealthLevel::eWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case HealthLevel::eCritical:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case HealthLevel::eError:
        break;
    }
    return style->standardIcon(QStyle::SP_BrowserStop);
}

} // namespace

HealthTableModel::HealthTableModel(QObject *parent) : QAbstractTableModel(parent) { }

void HealthTableModel::SetResults(std::vector<DatabaseHealth> results)
{
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

QColor HealthTableModel::LevelColor(HealthLevel level)
{
    switch (level) {
    case HealthLevel::eOk:
        return QColor(0xC8, 0xE6, 0xC9);
    case HealthLevel::eWarning:
        return QColor(0xFF, 0xE0, 0x82);
    case HealthLevel::eCritical:
        return QColor(0xEF, 0x9A, 0x9A);
    case HealthLevel::eError:
        break;
    }
    return QColor(0xBD, 0xBD, 0xBD);
}

int HealthTableModel::rowCount(const QModelIndex &parent) const
{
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
    case Qt::UserRole:
        return sortValue(health, index.column());
    case Qt::ToolTipRole:
        return text(ReasonsText(health)).replace(QStringLiteral("; "), QStringLiteral("\n"));
    case Qt::BackgroundRole:
        if (index.column() == cLevel)
            return LevelColor(health.level);
        return {};
    case Qt::ForegroundRole:
        if (index.column() == cLevel)
            return QColor(Qt::black);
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= cColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kCaptions[section]);
}

QString HealthTableModel::displayText(const DatabaseHealth &health, int column) const
{
    if (column == cDatabase)
        return text(health.database);
    if (column == cLevel)
        return QString::fromUtf8(HealthLevelText(health.level));
    if (!health.figures)
        return {};
    const DatabaseFigures &figures = *health.figures;
    switch (column) {
    case cOds:
        return text(OdsText(figures));
    case cForcedWrites:
        return figures.forcedWrites ? QStringLiteral("an") : QStringLiteral("aus");
    case cShutdown:
        return QString::fromUtf8(ShutdownModeText(figures.shutdown));
    case cOwner:
        return figures.oldestActiveOwner ? text(OwnerText(*figures.oldestActiveOwner)) : QString();
    default:
        return number(sortValue(health, column).toULongLong());
    }
}

QVariant HealthTableModel::sortValue(const DatabaseHealth &health, int column) const
{
    if (column == cLevel)
        return static_cast<int>(health.level);
    if (!health.figures || !isNumberColumn(column))
        return displayText(health, column);
    const DatabaseFigures &figures = *health.figures;
    switch (column) {
    case cPageSize:
        return static_cast<qulonglong>(figures.pageSize);
    case cSize:
        return static_cast<qulonglong>(figures.SizeBytes());
    case cNext:
        return static_cast<qulonglong>(figures.nextTransaction);
    case cOit:
        return static_cast<qulonglong>(figures.oldestTransaction);
    case cOat:
        return static_cast<qulonglong>(figures.oldestActive);
    case cOst:
        return static_cast<qulonglong>(figures.oldestSnapshot);
    case cGap:
        return static_cast<qulonglong>(figures.Gap());
    case cSweep:
        return static_cast<qulonglong>(figures.sweepInterval);
    default:
        return static_cast<qulonglong>(figures.otherAttachments);
    }
}
