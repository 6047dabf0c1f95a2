/*
 * Draws one database's recorded history as three lines over time, or shows a hint in place of the
 * chart when there are no points. ShowDatabase stores the name and calls draw, which reads the
 * whole history file again, builds a new QChart and replaces the old one. A palette change takes
 * the same path, since the colours are copied into the chart when it is built. RoundScale supplies
 * the ranges of both value axes.
 */
#include "health/gui/HealthChart.h"

#include "health/HealthHistory.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>

namespace {

QString text(const std::string &bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Six ticks are five intervals, by which RoundScale divides. Rounding both ends outwards can add
// one more: 1 to 11 gives step 2 and the range 0 to 12, which is seven ticks.
constexpr int kMostTicks = 6;

// The series: name, figure, colour and pen width. The next transaction is drawn first and wider,
// so that the oldest active one, often close to it, stays visible on top of it.
struct SeriesRow
{
    const char *name;
    // A pointer to member, so that one loop in draw can read a different figure for each row.
    std::uint64_t HistoryPoint::*value;
    QRgb colour;
    int width;
    bool ownAxis;
};
// The order is the drawing order, and draw also takes the colour of the gap axis from index 2; a
// row moved or inserted before it must be followed there.
const SeriesRow kSeries[] = {
    {"Nächste", &HistoryPoint::nextTransaction, 0x1E88E5, 5, false},
    {"OAT", &HistoryPoint::oldestActive, 0xFB8C00, 2, false},
    {"Abstand", &HistoryPoint::gap, 0xD81B60, 2, true},
};

void colourAxis(QAbstractAxis &axis, const QPalette &palette)
{
    axis.setLabelsBrush(palette.color(QPalette::Text));
    axis.setTitleBrush(palette.color(QPalette::Text));
    axis.setLinePenColor(palette.color(QPalette::Mid));
    axis.setGridLineColor(palette.color(QPalette::Midlight));
}

// Needs at least one point, because the range starts from the first one. With fromZero the axis
// begins at 0; otherwise it begins near the smallest figure, so that large transaction numbers
// still show their changes. The axis has no owner until it is added to a chart.
QValueAxis *valueAxis(const std::vector<HistoryPoint> &points,
                      std::initializer_list<std::uint64_t HistoryPoint::*> figures, bool fromZero)
{
    double low = fromZero ? 0 : static_cast<double>(points.front().*(*figures.begin()));
    double high = low;
    for (const HistoryPoint &point : points)
        for (const auto figure : figures) {
            low = std::min(low, static_cast<double>(point.*figure));
            high = std::max(high, static_cast<double>(point.*figure));
        }
    const HealthChart::Scale scale = HealthChart::RoundScale(low, high);
    auto *axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setRange(scale.low, scale.high);
    axis->setTickCount(scale.Ticks());
    return axis;
}

} // namespace

HealthChart::HealthChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    laHint = new QLabel(this);
    laHint->setObjectName(QStringLiteral("laHint"));
    laHint->setWordWrap(true);
    laHint->setTextFormat(Qt::RichText);
    laHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chartView = new QChartView(this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(160);
    layout->addWidget(laHint);
    layout->addWidget(chartView, 1);
}

HealthChart::Scale HealthChart::RoundScale(double low, double high)
{
    if (high < low)
        std::swap(low, high);
    // The lower bound of 1 keeps the step whole and keeps log10 away from 0 when low equals high.
    const double raw = std::max((high - low) / (kMostTicks - 1), 1.0);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // Takes the first round step that is large enough. For 1000 to 4700 raw is 740 and power 100;
    // 100, 200 and 500 are too small, so the step is 1000 and the range 1000 to 5000. Factor 10
    // always suffices, as raw is below ten times power.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw)
            break;
    }
    Scale scale;
    scale.step = step;
    scale.low = std::floor(low / step) * step;
    scale.high = std::ceil(high / step) * step;
    if (scale.high <= scale.low)
        scale.high = scale.low + step; // one value, or all the same: a band around it
    return scale;
}

void HealthChart::ShowDatabase(const std::string &database)
{
    m_database = database;
    draw();
}

void HealthChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Without series only the hint is visible, and it takes no colours from draw, so nothing has
    // to be rebuilt.
    if (event->type() == QEvent::PaletteChange && chartView->chart()
        && !chartView->chart()->series().isEmpty())
        draw();
}

void HealthChart::draw()
{
    std::ifstream file(m_file, std::ios::binary);
    const std::string history((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    const std::int64_t since = static_cast<std::int64_t>(std::time(nullptr)) - kDays * 86400;
    // Reading through the buffer iterators leaves the stream's state alone, so !file tells here
    // that the file could not be opened.
    const std::vector<HistoryPoint> points = m_database.empty() || !file
                                                 ? std::vector<HistoryPoint> {}
                                                 : HistoryOf(history, m_database, since);
    auto *chart = new QChart;
    // setChart hands the previous chart back to the caller, so it must be deleted here; its series
    // and axes go with it.
    QChart *old = chartView->chart();
    chartView->setChart(chart);
    delete old;
    // The empty chart stays in the hidden view, which is how changeEvent recognises this state.
    // The file name is escaped because the label shows rich text.
    if (points.empty()) {
        // The command is never broken across lines.
        laHint->setText(
            QStringLiteral("Noch kein Verlauf dieser Datenbank in %1: er entsteht mit "
                           "»<nobr>wartung zustand --verlauf %1</nobr>« oder stündlich mit dem "
                           "Timer <nobr>wartung-zustand.timer</nobr>.")
                .arg(text(m_file).toHtmlEscaped()));
        laHint->show();
        chartView->hide();
        return;
    }
    laHint->hide();
    chartView->show();

    const QPalette colours = palette();
    chart->setTitle(QStringLiteral("Verlauf der letzten %1 Tage").arg(kDays));
    chart->setTitleBrush(colours.color(QPalette::Text));
    chart->setBackgroundBrush(colours.color(QPalette::Base));
    chart->setBackgroundPen(QPen(colours.color(QPalette::Mid)));
    chart->legend()->setLabelColor(colours.color(QPalette::Text));
    chartView->setBackgroundBrush(colours.color(QPalette::Window));

    auto *timeAxis = new QDateTimeAxis;
    timeAxis->setFormat(QStringLiteral("dd.MM. HH:mm"));
    timeAxis->setTickCount(kTimeTicks);
    // One look gets an hour either side; the labels lie at least a minute apart.
    const std::int64_t first = points.front().time;
    // The first and last points are taken as the ends of the time range, so the points must be in
    // order of time.
    const std::int64_t last = points.back().time;
    const std::int64_t from = points.size() == 1 ? first - 3600 : first;
    // Two looks 30 seconds apart are stretched to 240 seconds, which puts the five labels 60
    // seconds apart; closer ones would repeat, as the format shows no seconds.
    const std::int64_t to
        = std::max(points.size() == 1 ? last + 3600 : last, from + 60 * (kTimeTicks - 1));
    timeAxis->setRange(QDateTime::fromSecsSinceEpoch(from), QDateTime::fromSecsSinceEpoch(to));
    QValueAxis *transactions
        = valueAxis(points, {&HistoryPoint::nextTransaction, &HistoryPoint::oldestActive}, false);
    transactions->setTitleText(QStringLiteral("Transaktion"));
    QValueAxis *gap = valueAxis(points, {&HistoryPoint::gap}, true);
    gap->setTitleText(QStringLiteral("Abstand"));
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(transactions, Qt::AlignLeft);
    chart->addAxis(gap, Qt::AlignRight);
    for (QAbstractAxis *axis : chart->axes())
        colourAxis(*axis, colours);
    // Must follow the loop above, which would otherwise overwrite the series colour with the
    // palette's text colour.
    gap->setLabelsBrush(QColor(kSeries[2].colour));
    gap->setTitleBrush(QColor(kSeries[2].colour));
    // The two value axes have different steps, so a second set of horizontal grid lines would not
    // line up with the first.
    gap->setGridLineVisible(false);

    for (const SeriesRow &row : kSeries) {
        auto *series = new QLineSeries;
        series->setName(QString::fromUtf8(row.name));
        series->setPen(QPen(QColor(row.colour), row.width));
        // A line through a single point has no length and would be invisible without its marker.
        series->setPointsVisible(points.size() == 1);
        series->setMarkerSize(10);
        // QDateTimeAxis counts in milliseconds since the epoch, while the history's times are in
        // seconds.
        for (const HistoryPoint &point : points)
            series->append(static_cast<double>(point.time) * 1000.0,
                           static_cast<double>(point.*row.value));
        chart->addSeries(series);
        // An axis can be attached only once it and the series both belong to the chart, so addAxis
        // and addSeries come first.
        series->attachAxis(timeAxis);
        series->attachAxis(row.ownAxis ? gap : transactions);
    }
}
