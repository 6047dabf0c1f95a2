#include "operations/gui/HealthChart.h"
#include "operations/HealthHistory.h"
#include "operations/gui/TfmHealth.h"
#include "support/TempFolder.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QTableView>

#include <gtest/gtest.h>

#include <ctime>

namespace {

std::string Stamp(std::int64_t time)
{
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm parts {};
    gmtime_r(&value, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// A history line as `wartung zustand --verlauf` writes it.
std::string Line(std::int64_t time, const std::string &database, int next, int oat)
{
    return Stamp(time) + "\t" + database + "\tOK\t8192\t12.0\t1474560\t" + std::to_string(next)
           + "\t1\t" + std::to_string(oat) + "\t" + std::to_string(oat) + "\t"
           + std::to_string(next - oat) + "\t20000\tan\tonline\t0\t\t\n";
}

DatabaseHealth Health(const std::string &database)
{
    DatabaseHealth health;
    health.database = database;
    health.figures = DatabaseFigures {};
    return health;
}

} // namespace

TEST(HealthChart, AHistoryOfThreeDaysDrawsTheThreeSeriesOfTheSelectedDatabase)
{
    TempFolder folder;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t day = 86400;
    folder.Write("zustand.tsv", Line(now - 20 * day, "/db/a.fdb", 50, 40) // older than 14 days
                                    + Line(now - 3 * day, "/db/a.fdb", 100, 90)
                                    + Line(now - 3 * day, "/db/b.fdb", 7, 7)
                                    + Line(now - 2 * day, "/db/a.fdb", 300, 95) + "kaputt\tzeile\n"
                                    + Stamp(now - day) + "\t/db/a.fdb\tFehler"
                                    + std::string(14, '\t') + "nicht lesbar\n"
                                    + Line(now - day, "/db/a.fdb", 900, 880));
    TfmHealth window({Health("/db/a.fdb"), Health("/db/c.fdb")}, {});
    window.SetHistoryFile(folder.File("zustand.tsv"));
    window.show();
    window.grHealth->selectRow(0);

    QChart *chart = window.chHistory->chartView->chart();
    const auto series = chart->series();
    ASSERT_EQ(series.size(), 3);
    const std::vector<std::vector<double>> expected
        = {{100, 300, 900}, {90, 95, 880}, {10, 205, 20}};
    const char *names[] = {"Nächste", "OAT", "Abstand"};
    for (int index = 0; index < 3; ++index) {
        auto *line = qobject_cast<QLineSeries *>(series[index]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->name(), QString::fromUtf8(names[index]));
        ASSERT_EQ(line->count(), 3) << names[index];
        for (int point = 0; point < 3; ++point)
            EXPECT_EQ(line->at(point).y(),
                      expected[static_cast<size_t>(index)][static_cast<size_t>(point)]);
        EXPECT_EQ(line->at(0).x(), static_cast<double>(now - 3 * day) * 1000.0);
    }
    EXPECT_TRUE(window.chHistory->laHint->isHidden());

    // A database the history does not know shows the hint how to start one.
    window.grHealth->selectRow(1);
    EXPECT_FALSE(window.chHistory->laHint->isHidden());
    EXPECT_TRUE(window.chHistory->laHint->text().contains("wartung zustand --verlauf"));
    for (QAbstractSeries *empty : window.chHistory->chartView->chart()->series())
        EXPECT_EQ(qobject_cast<QLineSeries *>(empty)->count(), 0);

    // So does a history file that cannot be read.
    window.SetHistoryFile(folder.File("fehlt.tsv"));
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
    for (const char *bad : {"", "2026-12-16 20:05:00", "2026-12-16T20:05:00+01", "x"})
        EXPECT_EQ(ParseUtcTimeStamp(bad), -1) << bad;
}
