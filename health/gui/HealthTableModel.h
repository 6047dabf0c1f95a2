#pragma once

#include "health/DatabaseHealth.h"

#include <QAbstractTableModel>
#include <QColor>

#include <vector>

// The health figures of several databases as a table: German captions, the verdict with its colour
// and icon, right after it the reasons in a column of their own (and as every cell's tooltip), the
// size in KB, MB or GB with the exact bytes in its tooltip. Qt::UserRole gives the value to sort by
// (numbers as numbers, the verdict by its severity).
class HealthTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        cDatabase,
        cLevel,
        cReasons,
        cPageSize,
        cOds,
        cSize,
        cNext,
        cOit,
        cOat,
        cOst,
        cGap,
        cSweep,
        cForcedWrites,
        cShutdown,
        cAttachments,
        cOwner,
        cColumnCount
    };

    explicit HealthTableModel(QObject *parent = nullptr);

    void SetResults(std::vector<DatabaseHealth> results);
    const std::vector<DatabaseHealth> &Results() const { return m_results; }

    // The colour that marks a verdict, and the colour of the verdict's text on it; both stay the
    // same under a light and a dark palette.
    static QColor LevelColor(HealthLevel level);
    static QColor LevelTextColor(HealthLevel level);
    // "512 Bytes", "4,9 MB": binary units (1 KB = 1024 bytes), one decimal below 100.
    static QString SizeText(std::uint64_t bytes);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString displayText(const DatabaseHealth &health, int column) const;
    QVariant sortValue(const DatabaseHealth &health, int column) const;

    std::vector<DatabaseHealth> m_results;
};
