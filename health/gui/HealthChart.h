#pragma once

#include <QWidget>

#include <string>

class QChartView;
class QLabel;

// The history of one database over the last 14 days as a chart: the next transaction and the
// oldest active one on the left axis, the gap between them on an axis of its own on the right, so
// that neither hides the other. One look is drawn as a marker; the ticks are round numbers and the
// time labels distinct; the chart takes its colours from the palette. Without a readable history
// of the database the chart is not drawn and one sentence says which command starts one.
class HealthChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDays = 14;
    // The time axis has this many labels; their times lie at least a minute apart.
    static constexpr int kTimeTicks = 5;

    explicit HealthChart(QWidget *parent = nullptr);

    void SetHistoryFile(const std::string &file) { m_file = file; }
    // Draws the history of the database; an empty name clears the chart.
    void ShowDatabase(const std::string &database);

    // The range and tick step of a value axis over low to high: the step is 1, 2 or 5 times a power
    // of ten (at least 1, the figures are counts), both ends are multiples of it, and there are at
    // most about six ticks.
    struct Scale
    {
        double low = 0;
        double high = 0;
        double step = 1;
        int Ticks() const { return static_cast<int>((high - low) / step + 0.5) + 1; }
    };
    static Scale RoundScale(double low, double high);

    QChartView *chartView = nullptr;
    QLabel *laHint = nullptr;

protected:
    void changeEvent(QEvent *event) override;

private:
    void draw();

    std::string m_file;
    std::string m_database;
};
