#include "operations/gui/HealthChart.h"

#include "operations/HealthHistory.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>

namespace {

QString text(const std::string &bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

HealthChart::HealthChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    laHint = new QLabel(this);
    laHint->setObjectName(QStringLiteral("laHint"));
    laHint->setWordWrap(true);
    chartView = new QChartView(this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(160);
    layout->addWidget(laHint);
    layout->addWidget(chartView, 1);
}

void HealthChart::ShowDatabase(const std::string &database)
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Verlauf der letzten %1 Tage").arg(kDays));
    std::ifstream file(m_file, std::ios::binary);
    const std::string history((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    const std::int64_t since = static_cast<std::int64_t>(std::time(nullptr)) - kDays * 86400;
    const std::vector<HistoryPoint> points = database.empty() || !file
                                                 ? std::vector<HistoryPoint> {}
                                                 : HistoryOf(history, database, since);
    if (points.empty()) {
        laHint->setText(
            QStringLiteral("Kein Verlauf in %1 – er entsteht mit »wartung zustand --verlauf %1« "
                           "oder dem Timer wartung-zustand.timer.")
                .arg(text(m_file)));
        laHint->show();
    } else {
        laHint->hide();
    }
    const struct
    {
        const char *name;
        std::uint64_t HistoryPoint::*value;
    } lines[] = {{"Nächste", &HistoryPoint::nextTransaction},
                 {"OAT", &HistoryPoint::oldestActive},
                 {"Abstand", &HistoryPoint::gap}};
    auto *timeAxis = new QDateTimeAxis;
    timeAxis->setFormat(QStringLiteral("dd.MM. HH:mm"));
    auto *valueAxis = new QValueAxis;
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    double highest = 1;
    for (const auto &line : lines) {
        auto *series = new QLineSeries;
        series->setName(QString::fromUtf8(line.name));
        for (const HistoryPoint &point : points) {
            series->append(static_cast<double>(point.time) * 1000.0,
                           static_cast<double>(point.*line.value));
            highest = std::max(highest, static_cast<double>(point.*line.value));
        }
        chart->addSeries(series);
        series->attachAxis(timeAxis);
        series->attachAxis(valueAxis);
    }
    if (!points.empty()) {
        timeAxis->setRange(
            QDateTime::fromSecsSinceEpoch(points.front().time),
            QDateTime::fromSecsSinceEpoch(std::max(points.back().time, points.front().time + 60)));
    }
    valueAxis->setRange(0, highest * 1.05);
    QChart *old = chartView->chart();
    chartView->setChart(chart);
    delete old;
}
