/*
 * Checks the history chart and the health table by driving the real widgets and reading back what
 * they show. Line builds history records, a temporary folder holds them as a file, and the widgets
 * get that file through SetHistoryFile and a database through a selected row or ShowDatabase. The
 * tests then inspect series, axes, hint label and table cells. Time stamps are counted back from
 * the current time, because the chart leaves out looks that are too old. Sizes and positions are
 * read only after the widget is shown and events are processed, since Qt lays widgets out then.
 */
#include "health/gui/HealthChart.h"
#include "health/HealthHistory.h"
#include "health/gui/HealthTableModel.h"
#include "health/gui/TfmHealth.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <set>

namespace {

// A history line as `wartung zustand --verlauf` writes it.
std::string Line(std::int64_t time, const std::string &database, int next, int oat)
{
    // After the time stamp come sixteen cells in the order of the history's columns. The gap is
    // derived here, so next 300 and oat 95 write 205, and the oldest active value also serves as
    // the oldest snapshot. The last two cells, owner and reasons, stay empty but keep their tabs,
    // so that the column count is right.
    return UtcTimeStampOf(time) + "\t" + database + "\tOK\t8192\t12.0\t1474560\t"
           + std::to_string(next) + "\t1\t" + std::to_string(oat) + "\t" + std::to_string(oat)
           + "\t" + std::to_string(next - oat) + "\t20000\tan\tonline\t0\t\t\n";
}

DatabaseHealth Health(const std::string &database)
{
    DatabaseHealth health;
    health.database = database;
    // Figures that are present, even with default values, mark a database that was read; without
    // them it would count as one that could not be.
    health.figures = DatabaseFigures {};
    return health;
}

// A step of 1, 2 or 5 times a power of ten, at least 1.
bool IsRoundStep(double step)
{
    // Also keeps zero and negative steps away from the logarithm below.
    if (step < 1)
        return false;
    // The small addend guards against a logarithm that lands just under a whole number, which
    // would floor to the next lower power. A step of 5000 has the logarithm 3.69, so the power is
    // 1000 and the factor 5.
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double factor = step / power;
    return std::fabs(factor - 1) < 1e-9 || std::fabs(factor - 2) < 1e-9
           || std::fabs(factor - 5) < 1e-9;
}

// Whether a colour is dark (a dark palette's background) or light.
bool IsDark(const QColor &colour)
{
    // Lightness runs from 0 to 255: the dark test background 0x12 has 18, white has 255.
    return colour.lightness() < 110;
}

// Whether a colour stands out on a background.
bool StandsOut(const QColor &colour, const QColor &background)
{
    // The difference counts in both directions, so the same check serves light lines on dark and
    // dark lines on light.
    return std::abs(colour.lightness() - background.lightness()) >= 80;
}

// The labels of the time axis as they are drawn, and the value axes' ticks as numbers.
std::vector<QString> TimeLabels(const QDateTimeAxis &axis)
{
    std::vector<QString> labels;
    const qint64 from = axis.min().toMSecsSinceEpoch();
    const qint64 to = axis.max().toMSecsSinceEpoch();
    // The ticks divide the range evenly with the first on the minimum and the last on the maximum;
    // with five ticks they lie at 0, 1/4, 1/2, 3/4 and 1 of it. Multiplying before dividing keeps
    // the whole-number arithmetic from losing the fraction.
    for (int tick = 0; tick < axis.tickCount(); ++tick)
        labels.push_back(
            QDateTime::fromMSecsSinceEpoch(from + (to - from) * tick / (axis.tickCount() - 1))
                .toString(axis.format()));
    return labels;
}

} // namespace

// Follows one window through three states: a known database, one missing from the history, and a
// missing history file. The records mix in whatever must not become a point: an old look, another
// database, a broken line and a failed look.
TEST(HealthChart, AHistoryOfThreeDaysDrawsTheThreeSeriesOfTheSelectedDatabase)
{
    TempFolder folder;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t day = 86400;
    // Three looks at a.fdb should remain. The failed look has the same time stamp as the last good
    // one and fills all sixteen cells, with its fourteen tabs leading to the reason, so it has to
    // be dropped for its empty figures and not for its shape.
    folder.Write("zustand.tsv", Line(now - 20 * day, "/db/a.fdb", 50, 40) // older than 14 days
                                    + Line(now - 3 * day, "/db/a.fdb", 100, 90)
                                    + Line(now - 3 * day, "/db/b.fdb", 7, 7)
                                    + Line(now - 2 * day, "/db/a.fdb", 300, 95) + "kaputt\tzeile\n"
                                    + UtcTimeStampOf(now - day) + "\t/db/a.fdb\tFehler"
                                    + std::string(14, '\t') + "nicht lesbar\n"
                                    + Line(now - day, "/db/a.fdb", 900, 880));
    // b.fdb is in the history but not in the window, c.fdb is in the window but not in the
    // history.
    TfmHealth window({Health("/db/a.fdb"), Health("/db/c.fdb")}, {});
    window.SetHistoryFile(folder.File("zustand.tsv"));
    window.show();
    window.grHealth->selectRow(0);

    QChart *chart = window.chHistory->chartView->chart();
    const auto series = chart->series();
    ASSERT_EQ(series.size(), 3);
    // One row per series, oldest look first. The third row is the first minus the second: 100 -
    // 90, 300 - 95 and 900 - 880.
    const std::vector<std::vector<double>> expected
        = {{100, 300, 900}, {90, 95, 880}, {10, 205, 20}};
    const char *names[] = {"Nächste", "OAT", "Abstand"};
    for (int index = 0; index < 3; ++index) {
        auto *line = qobject_cast<QLineSeries *>(series[index]);
        // The assertion ends the test before a null pointer is used, and the count below does the
        // same for the point indexes.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->name(), QString::fromUtf8(names[index]));
        ASSERT_EQ(line->count(), 3) << names[index];
        for (int point = 0; point < 3; ++point)
            EXPECT_EQ(line->at(point).y(),
                      expected[static_cast<size_t>(index)][static_cast<size_t>(point)]);
        // The time axis counts milliseconds since 1970, the history seconds.
        EXPECT_EQ(line->at(0).x(), static_cast<double>(now - 3 * day) * 1000.0);
    }
    // isHidden reports the label's own state and not whether the window is on the screen.
    EXPECT_TRUE(window.chHistory->laHint->isHidden());

    // A database the history does not know shows the hint how to start one.
    window.grHealth->selectRow(1);
    EXPECT_FALSE(window.chHistory->laHint->isHidden());
    EXPECT_TRUE(window.chHistory->laHint->text().contains("wartung zustand --verlauf"));
    for (QAbstractSeries *empty : window.chHistory->chartView->chart()->series())
        EXPECT_EQ(qobject_cast<QLineSeries *>(empty)->count(), 0);

    // So does a history file that cannot be read.
    window.SetHistoryFile(folder.File("fehlt.tsv"));
    // Row 0 was drawn from the first file, so the hint can only come from the missing file now.
    // Moving from row 1 to row 0 is also a real change of selection.
    window.grHealth->selectRow(0);
    EXPECT_FALSE(window.chHistory->laHint->isHidden());
    EXPECT_TRUE(window.chHistory->laHint->text().contains(
        QString::fromLocal8Bit(folder.File("fehlt.tsv"))));
    window.close();
}

TEST(HealthHistory, TimeStampsAreUtcInTheirOneForm)
{
    EXPECT_EQ(ParseUtcTimeStamp("1970-01-02T00:00:00Z"), 86400);
    EXPECT_EQ(ParseUtcTimeStamp("2026-12-16T20:05:00Z"), 1797451500);
    EXPECT_EQ(UtcTimeStampOf(1797451500), "2026-12-16T20:05:00Z");
    // A blank in place of the T and an offset in place of the Z are refused as well; -1 is the
    // answer for text that is no time stamp.
    for (const char *bad : {"", "2026-12-16 20:05:00", "2026-12-16T20:05:00+01", "x"})
        EXPECT_EQ(ParseUtcTimeStamp(bad), -1) << bad;
}

// The chart with no, one and many looks: none draws nothing but one unbroken sentence naming the
// command, one a marker; every series is seen, the gap on an axis of its own, the ticks are
// round, the time labels distinct, and a dark palette gives a dark chart.
TEST(HealthChart, ZeroOneAndManyPointsAreDrawnReadably)
{
    TempFolder folder;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    std::string history = Line(now - 3600, "/db/eins.fdb", 111831, 111829);
    // Three days of hourly looks with odd figures; the gap is small against the counts.
    for (int hour = 72; hour > 0; --hour)
        history += Line(now - hour * 3600, "/db/viele.fdb", 83873 + 1377 * (72 - hour),
                        83873 + 1377 * (72 - hour) - 37 * (hour % 9) - 1);
    folder.Write("zustand.tsv", history);
    // The number of points expected for each database; the first does not occur in the history at
    // all.
    const struct
    {
        const char *database;
        int points;
    } cases[] = {{"/db/keine.fdb", 0}, {"/db/eins.fdb", 1}, {"/db/viele.fdb", 72}};
    for (const bool dark : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.database) + (dark ? " dunkel" : " hell"));
            HealthChart chart;
            // The light runs keep the application's own palette, so they expect that one to be
            // light.
            if (dark) {
                QPalette palette;
                palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
                palette.setColor(QPalette::Base, QColor(0x12, 0x12, 0x12));
                palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
                palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
                chart.setPalette(palette);
            }
            // The fixed width decides where the hint wraps, which the check for two lines below
            // relies on.
            chart.resize(560, 300);
            chart.SetHistoryFile(folder.File("zustand.tsv"));
            chart.ShowDatabase(c.database);
            chart.show();
            // Lets the layout run, so that the label has its final width when it is measured.
            QApplication::processEvents();

            if (c.points == 0) {
                EXPECT_TRUE(chart.chartView->isHidden()) << "no empty chart with made-up axes";
                ASSERT_FALSE(chart.laHint->isHidden());
                // Laid out at the label's width, the command stands on one line.
                QTextDocument laidOut;
                // The same font, text and width as in the label make the document wrap as the
                // label does.
                laidOut.setDefaultFont(chart.laHint->font());
                laidOut.setHtml(chart.laHint->text());
                laidOut.setTextWidth(chart.laHint->contentsRect().width());
                // toPlainText turns non-breaking spaces into ordinary ones, one for one. The
                // command is therefore found with either kind of space, and its index still fits
                // the laid-out text.
                const QString shown = laidOut.toPlainText();
                const QString command = "wartung zustand --verlauf "
                                        + QString::fromLocal8Bit(folder.File("zustand.tsv"));
                const int start = static_cast<int>(shown.indexOf(command));
                ASSERT_GE(start, 0) << shown.toStdString();
                EXPECT_EQ(shown.count(QLatin1Char('.')) >= 1 && shown.endsWith('.'), true);
                QTextLayout *layout = laidOut.firstBlock().layout();
                laidOut.size(); // lays it out
                // Lines exist only once the document is laid out. The position is relative to the
                // block, which equals the index in the whole text because this is the first block.
                const QTextLine line = layout->lineForTextPosition(start);
                ASSERT_TRUE(line.isValid());
                // If the whole sentence fitted on one line, the next check would prove nothing
                // about wrapping.
                EXPECT_GE(layout->lineCount(), 2) << "the test shows a wrapped sentence";
                // The line that holds the command's start must reach its end: a command of 60
                // characters starting at 40 needs a line that goes to 100 or beyond.
                EXPECT_GE(line.textStart() + line.textLength(),
                          start + static_cast<int>(command.size()))
                    << "the command is broken: " << shown.toStdString();
                continue;
            }
            ASSERT_FALSE(chart.chartView->isHidden());
            EXPECT_TRUE(chart.laHint->isHidden());
            QChart *drawn = chart.chartView->chart();
            EXPECT_EQ(IsDark(drawn->backgroundBrush().color()), dark);
            const auto series = drawn->series();
            ASSERT_EQ(series.size(), 3);
            // A set drops duplicates, so three entries at the end mean three different line
            // colours.
            std::set<QRgb> colours;
            QAbstractAxis *transactionAxis = nullptr;
            for (QAbstractSeries *each : series) {
                auto *line = qobject_cast<QLineSeries *>(each);
                SCOPED_TRACE(line->name().toStdString());
                EXPECT_TRUE(line->isVisible());
                EXPECT_EQ(line->count(), c.points);
                // A single point has no segment to draw and would be invisible without its marker.
                EXPECT_EQ(line->pointsVisible(), c.points == 1) << "one look is a marker";
                EXPECT_TRUE(StandsOut(line->pen().color(), drawn->backgroundBrush().color()));
                colours.insert(line->pen().color().rgb());
                // Index 1 is the value axis, which counts on the time axis being attached to the
                // series first.
                QAbstractAxis *vertical = line->attachedAxes().at(1);
                if (line->name() == QStringLiteral("Nächste")) {
                    // Remembered for the gap's series, which comes later in the order the first
                    // test pins down. The counts run from 83873 to 181640 while the gap stays
                    // between 1 and 297, so on a shared axis it would look like a flat line at the
                    // bottom.
                    transactionAxis = vertical;
                } else if (line->name() == QStringLiteral("Abstand")) {
                    EXPECT_NE(vertical, transactionAxis) << "the gap has an axis of its own";
                }
            }
            EXPECT_EQ(colours.size(), 3u);
            for (QAbstractAxis *axis : drawn->axes()) {
                if (auto *values = qobject_cast<QValueAxis *>(axis)) {
                    // Five ticks from 80000 to 120000 enclose four intervals, which gives a step
                    // of 10000.
                    const double step = (values->max() - values->min()) / (values->tickCount() - 1);
                    EXPECT_TRUE(IsRoundStep(step)) << step;
                    // The lowest tick must be a multiple of the step, or the labels would be odd
                    // numbers in spite of a round step.
                    EXPECT_EQ(std::fmod(values->min(), step), 0.0) << values->min();
                    EXPECT_LE(values->tickCount(), 8);
                    EXPECT_TRUE(
                        StandsOut(values->labelsBrush().color(), drawn->backgroundBrush().color()));
                } else if (auto *times = qobject_cast<QDateTimeAxis *>(axis)) {
                    const std::vector<QString> labels = TimeLabels(*times);
                    // Repeated labels collapse in the set. That happens when the format is too
                    // coarse for the range, such as days only within a few hours, or when a single
                    // look leaves the axis without any span.
                    EXPECT_EQ(std::set<QString>(labels.begin(), labels.end()).size(), labels.size())
                        << labels.front().toStdString() << " .. " << labels.back().toStdString();
                }
            }
            // Every point lies within the axes.
            for (QAbstractSeries *each : series) {
                auto *line = qobject_cast<QLineSeries *>(each);
                // Each series is measured against its own axis, so the gap has to fit the gap's
                // scale.
                auto *values = qobject_cast<QValueAxis *>(line->attachedAxes().at(1));
                for (const QPointF &point : line->points()) {
                    EXPECT_GE(point.y(), values->min());
                    EXPECT_LE(point.y(), values->max());
                }
            }
        }
}

// The lower end goes down and the upper end up to a multiple of the step. For 83873 to 111831 and
// a step of 10000 that gives 80000 and 120000. Equal ends still get one step of height, as 7 to 7
// becomes 7 to 8, so that the axis never has an empty range.
TEST(HealthChart, RoundScalesOfOddRanges)
{
    const struct
    {
        double low, high;
        double scaleLow, scaleHigh, step;
    } cases[] = {
        {83873, 111831, 80000, 120000, 10000},
        {0, 0, 0, 1, 1},
        {7, 7, 7, 8, 1},
        {0, 3, 0, 3, 1},
        {0, 12, 0, 15, 5},
        {0, 1234567, 0, 1500000, 500000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
        const HealthChart::Scale scale = HealthChart::RoundScale(c.low, c.high);
        // Exact comparison works because these are whole numbers that a double holds without
        // rounding.
        EXPECT_EQ(scale.low, c.scaleLow);
        EXPECT_EQ(scale.high, c.scaleHigh);
        EXPECT_EQ(scale.step, c.step);
    }
}

// The verdicts in their colours, readable on them; sizes in KB, MB and GB with the exact bytes in
// the tooltip; the reasons in sight right after the verdict at the window's first size.
TEST(HealthTable, VerdictColoursSizesAndReasonsInSight)
{
    const struct
    {
        HealthLevel level;
        QRgb colour;
    } levels[] = {{HealthLevel::eOk, 0x2E7D32},
                  {HealthLevel::eWarning, 0xFFD54F},
                  {HealthLevel::eCritical, 0x8B0000},
                  {HealthLevel::eError, 0xE53935}};
    for (const auto &level : levels) {
        SCOPED_TRACE(HealthLevelText(level.level));
        const QColor background = HealthTableModel::LevelColor(level.level);
        // rgb() carries the alpha value in its top byte; the mask removes it, as the expected
        // colours have none.
        EXPECT_EQ(background.rgb() & 0xFFFFFF, level.colour);
        // Contrast of the text on it: one of them light, the other dark.
        EXPECT_GT(std::abs(background.lightness()
                           - HealthTableModel::LevelTextColor(level.level).lightness()),
                  100);
    }
    // Units are steps of 1024 with a decimal comma: 5128192 / 1048576 is 4.89 and shows as 4,9 MB,
    // while 150 MB goes without a decimal.
    const struct
    {
        std::uint64_t bytes;
        const char *text;
    } sizes[] = {{512, "512 Bytes"},  {1024, "1,0 KB"},      {5128192, "4,9 MB"},
                 {1474560, "1,4 MB"}, {157286400, "150 MB"}, {3221225472, "3,0 GB"}};
    for (const auto &size : sizes)
        EXPECT_EQ(HealthTableModel::SizeText(size.bytes).toStdString(), size.text) << size.bytes;

    // A name this long would push the reasons out of sight if its column simply grew to fit.
    const std::string longName = "/var/lib/firebird/daten/" + std::string(120, 'k') + "/kunde.fdb";
    DatabaseHealth warned = Health(longName);
    warned.level = HealthLevel::eWarning;
    // 626 pages of 8192 bytes are 5128192 bytes, the size expected in the cell and its tooltip
    // below.
    warned.figures->pages = 626;
    warned.figures->pageSize = 8192;
    warned.reasons = {"Forced Writes ist ausgeschaltet: ein Absturz kann Daten kosten",
                      "Der Abstand zwischen der nächsten und der ältesten aktiven Transaktion ist "
                      "groß"};
    DatabaseHealth failed;
    failed.database = "/db/fehlt.fdb";
    failed.level = HealthLevel::eError;
    failed.reasons = {"Die Datei /db/fehlt.fdb gibt es nicht"};
    TfmHealth window({warned, failed}, {});
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(TfmHealth::kDesignWidth, TfmHealth::kDesignHeight));
    QAbstractItemModel *model = window.grHealth->model();
    EXPECT_EQ(model->headerData(HealthTableModel::cReasons, Qt::Horizontal).toString(),
              QStringLiteral("Gründe"));
    EXPECT_EQ(model->index(0, HealthTableModel::cReasons).data().toString().toStdString(),
              ReasonsText(warned));
    EXPECT_EQ(model->index(0, HealthTableModel::cSize).data().toString(), QStringLiteral("4,9 MB"));
    EXPECT_TRUE(model->index(0, HealthTableModel::cSize, {})
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("5128192 Bytes")));
    // Row 1 is the failed database: the table keeps the order in which the window was given them.
    EXPECT_EQ(model->index(1, HealthTableModel::cLevel).data(Qt::BackgroundRole).value<QColor>(),
              QColor(0xE5, 0x39, 0x35));
    // Counted from the viewport's left edge, so a negative value would mean a column scrolled out
    // to the left.
    const int reasonsLeft = window.grHealth->columnViewportPosition(HealthTableModel::cReasons);
    const int viewport = window.grHealth->viewport()->width();
    EXPECT_GE(reasonsLeft, 0);
    EXPECT_LE(reasonsLeft + 200, viewport) << "the reasons begin in sight";
    EXPECT_GE(window.grHealth->columnWidth(HealthTableModel::cReasons), 200);
    window.close();
}
