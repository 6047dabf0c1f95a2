#pragma once

#include <QWidget>

#include <string>

class QChartView;
class QLabel;

// The history of one database over the last 14 days as a chart: the next transaction, the oldest
// active one and the gap between them. Without a readable history of it, a one-line hint says how
// to start one.
class HealthChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDays = 14;

    explicit HealthChart(QWidget *parent = nullptr);

    void SetHistoryFile(const std::string &file) { m_file = file; }
    // Draws the history of the database; an empty name clears the chart.
    void ShowDatabase(const std::string &database);

    QChartView *chartView = nullptr;
    QLabel *laHint = nullptr;

private:
    std::string m_file;
};
