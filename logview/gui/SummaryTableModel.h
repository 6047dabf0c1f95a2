#pragma once

#include "logview/LogSummary.h"

#include <QAbstractTableModel>

#include <string_view>

// The summary grid's records: one row per summary row, six columns in the order of the table view
// (cxGridTVType, cxGridTVError, cxGridTVDatabase, cxGridTVDate, cxGridTVCount, cxGridTVKey). The
// model owns the summary it shows; replacing it resets the model once.
class SummaryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { cType, cError, cDatabase, cDate, cCount, cKey, cColumnCount };

    explicit SummaryTableModel(QObject *parent = nullptr);

    // Shows these rows instead of the ones before (an empty summary empties the grid).
    void SetSummary(LogSummary summary);
    const LogSummary &Summary() const { return m_summary; }

    // A cell's bytes as the summary holds them ("Anzahl" as decimal digits).
    std::string_view Text(int row, int column) const;
    std::uint64_t Count(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString Caption(int column);

private:
    LogSummary m_summary;
};
