#include "MainWindowFixture.h"

#include "hardening/PrivateFirebirdServer.h"
#include "health/gui/HealthTableModel.h"
#include "health/gui/TfmHealth.h"
#include "support/FirebirdTestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <array>
#include <cstdio>

namespace {

using Kind = UserInterface::MessageKind;

// The main window on the real tools and the local server, in list mode.
class HealthWindow : public MainWindowFixture
{
protected:
    TempFolder databases;
    std::unique_ptr<TfmMain> window;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        firebird_test::GiveToServer(databases.Path().string());
        install("[interbase]\r\nOutputText=" + databases.Folder() + "Output.Txt\r\nTempPath="
                + databases.Folder() + "\r\nPath=/usr/bin\r\nAdminUser=SYSDBA\r\nAdminPassword="
                + firebird_test::SysdbaPassword() + "\r\n");
        window = open();
    }

    void TearDown() override
    {
        TfmHealth::CloseAll();
        // Closed health windows delete themselves later; the next test must not find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        MainWindowFixture::TearDown();
    }

    void Gfix(const std::string &arguments, const std::string &database)
    {
        const std::string command = "ISC_USER=SYSDBA ISC_PASSWORD='"
                                    + firebird_test::SysdbaPassword() + "' gfix " + arguments
                                    + " 'localhost:" + database + "' 2>&1";
        FILE *pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 512> buffer {};
        std::string output;
        while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
            output.append(buffer.data(), read);
        ::pclose(pipe);
        ASSERT_EQ(output, "") << command;
    }

    TfmHealth *RunOnList(const std::string &list)
    {
        window->findChild<QToolButton *>("sbDatenbank")->click();
        window->findChild<QPlainTextEdit *>("meDBList")->setPlainText(QString::fromLocal8Bit(list));
        window->findChild<QAction *>("acDoHealth")->trigger();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *health = qobject_cast<TfmHealth *>(widget))
                return health;
        return nullptr;
    }

    // The shown row of a database, -1 when it is not in the table.
    static int RowOf(TfmHealth &health, const std::string &database)
    {
        QAbstractItemModel *model = health.grHealth->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, HealthTableModel::cDatabase).data().toString().toStdString()
                == database)
                return row;
        return -1;
    }

    static QVariant Cell(TfmHealth &health, int row, int column, int role = Qt::DisplayRole)
    {
        return health.grHealth->model()->index(row, column).data(role);
    }
};

} // namespace

TEST_F(HealthWindow, TheActionOnAListFillsTheTableAndTheDetailsFollowTheSelection)
{
    const std::string healthy = firebird_test::CreateDatabase(databases.File("gesund.fdb"), 3);
    const std::string async = firebird_test::CreateDatabase(databases.File("async.fdb"), 3);
    const std::string missing = databases.File("fehlt.fdb");
    Gfix("-write async", async);

    TfmHealth *health = RunOnList(healthy + "\n" + async + "\n\n" + missing + "\n");
    ASSERT_NE(health, nullptr) << "the health window opened";
    EXPECT_EQ(health->objectName(), "fmHealth");
    EXPECT_TRUE(health->isVisible());
    EXPECT_FALSE(health->isModal());
    EXPECT_TRUE(ui.messages.empty()) << "the window opens without a box to click first";
    const QStringList lines
        = window->findChild<QPlainTextEdit *>("meInfo")->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.back().toStdString(), "2 erfolgreich, davon 1 mit Warnung, 1 fehlgeschlagen");
    ASSERT_EQ(ui.progressShown.size(), 1u) << "the list ran with the progress window";

    ASSERT_EQ(health->grHealth->model()->rowCount(), 3);
    const struct
    {
        std::string database;
        HealthLevel level;
        const char *reason;
    } expected[] = {
        {healthy, HealthLevel::eOk, ""},
        {async, HealthLevel::eWarning, "Forced Writes ist ausgeschaltet"},
        {missing, HealthLevel::eError, "fehlt.fdb"},
    };
    for (const auto &row : expected) {
        SCOPED_TRACE(row.database);
        const int shown = RowOf(*health, row.database);
        ASSERT_GE(shown, 0);
        EXPECT_EQ(Cell(*health, shown, HealthTableModel::cLevel).toString().toStdString(),
                  HealthLevelText(row.level));
        EXPECT_EQ(
            Cell(*health, shown, HealthTableModel::cLevel, Qt::BackgroundRole).value<QColor>(),
            HealthTableModel::LevelColor(row.level));
        EXPECT_FALSE(Cell(*health, shown, HealthTableModel::cLevel, Qt::DecorationRole)
                         .value<QIcon>()
                         .isNull());
        EXPECT_TRUE(Cell(*health, shown, HealthTableModel::cNext, Qt::ToolTipRole)
                        .toString()
                        .contains(QString::fromUtf8(row.reason)));

        health->grHealth->selectRow(shown);
        const std::string details = health->meDetails->toPlainText().toStdString();
        EXPECT_EQ(details.rfind(row.database + "\nZustand: " + HealthLevelText(row.level), 0), 0u)
            << details;
        EXPECT_NE(details.find(row.reason), std::string::npos) << details;
    }
    EXPECT_EQ(Cell(*health, RowOf(*health, async), HealthTableModel::cForcedWrites).toString(),
              "aus");
    EXPECT_NE(health->meDetails->toPlainText().indexOf("I/O error"), -1);

    // Sorted by the verdict, the most serious comes first or last.
    health->grHealth->sortByColumn(HealthTableModel::cLevel, Qt::DescendingOrder);
    EXPECT_EQ(RowOf(*health, missing), 0);
    EXPECT_EQ(RowOf(*health, healthy), 2);

    // "Aktualisieren" reads again: the database has forced writes back, the selection stays.
    health->grHealth->selectRow(RowOf(*health, async));
    Gfix("-write sync", async);
    health->sbRefresh->click();
    const int shown = RowOf(*health, async);
    EXPECT_EQ(Cell(*health, shown, HealthTableModel::cLevel).toString(), "OK");
    EXPECT_EQ(Cell(*health, shown, HealthTableModel::cForcedWrites).toString(), "an");
    EXPECT_EQ(health->grHealth->selectionModel()->currentIndex().row(), shown);
    EXPECT_EQ(health->meDetails->toPlainText().toStdString().rfind(async + "\nZustand: OK", 0), 0u);
}

TEST_F(HealthWindow, TheComboDatabaseOpensAWindowOfItsOwnThatKeepsItsPlace)
{
    const std::string database = firebird_test::CreateDatabase(databases.File("eine.fdb"), 3);
    window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(database));
    window->findChild<QAction *>("acDoHealth")->trigger();
    TfmHealth *health = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TfmHealth *>(widget))
            health = found;
    ASSERT_NE(health, nullptr);
    ASSERT_EQ(health->Results().size(), 1u);
    EXPECT_EQ(health->Results()[0].level, HealthLevel::eOk) << ReasonsText(health->Results()[0]);
    EXPECT_TRUE(ui.messages.empty()) << "a single database ends without a box";
    const std::string shown
        = window->findChild<QPlainTextEdit *>("meInfo")->toPlainText().toStdString();
    // The route line first (the messages break it at their line length), then the verdict.
    const std::string verdict = "\nZustand von " + database + ": OK";
    EXPECT_EQ(shown.rfind("Der laufende Firebird-Server öffnet die Datenbanken", 0), 0u) << shown;
    EXPECT_NE(shown.find("localhost:" + database + verdict), std::string::npos) << shown;
    EXPECT_EQ(shown.size() - shown.rfind(verdict), verdict.size()) << "the verdict ends them";

    health->move(123, 77);
    health->resize(700, 300);
    health->close();
    window.reset(); // the positions are written when the main window ends
    EXPECT_NE(sharedFile().find("fmHealth="), std::string::npos) << sharedFile();
}

// A server that holds the database on its standard output: the window shows the critical verdict
// with the reason and its remedy, as it shows every reason.
TEST_F(HealthWindow, TheDatabaseOnTheServersStandardOutputIsShownWithItsRemedy)
{
    const std::string database = firebird_test::CreateDatabase(databases.File("gehalten.fdb"), 3);
    PrivateFirebirdServer server(database);
    const std::string name = server.Prefix() + database;
    TfmHealth *health = RunOnList(name + "\n");
    ASSERT_NE(health, nullptr);
    const int shown = RowOf(*health, name);
    ASSERT_GE(shown, 0);
    EXPECT_EQ(Cell(*health, shown, HealthTableModel::cLevel).toString(), "Kritisch");
    const QString reason = QString::fromLocal8Bit(
        "Der Server hält " + database
        + " auf seiner Standardausgabe: eine Wiederherstellung über den Dienst aus einer "
          "unvollständigen Sicherung würde sie überschreiben");
    EXPECT_TRUE(
        Cell(*health, shown, HealthTableModel::cNext, Qt::ToolTipRole).toString().contains(reason));
    health->grHealth->selectRow(shown);
    const QString details = health->meDetails->toPlainText();
    EXPECT_TRUE(details.contains(reason)) << details.toStdString();
    EXPECT_TRUE(details.contains("Abhilfe: den Firebird-Server mit der systemd-Ergänzung"))
        << details.toStdString();
}

// A single run leaves its duration in the program's own settings file, keyed by the action and the
// database, and the next run of that action on it tells the progress to follow it; a run that
// failed leaves none.
TEST_F(HealthWindow, TheNextSingleRunFollowsTheDurationOfTheLastOne)
{
    const std::string database = firebird_test::CreateDatabase(databases.File("dauer.fdb"), 3);
    const std::string missing = databases.File("fehlt.fdb");
    const auto runOn = [&](const std::string &name) {
        window->findChild<QComboBox *>("cbDatabase")->setEditText(QString::fromLocal8Bit(name));
        window->findChild<QAction *>("acDoHealth")->trigger();
        TfmHealth::CloseAll();
    };
    const auto kept = [&](const std::string &name) {
        for (const std::string &line : SectionLines(programFile(), "Laufzeiten"))
            if (line.rfind("acDoHealth " + name + "=", 0) == 0)
                return line.substr(line.find('=') + 1);
        return std::string();
    };
    runOn(database);
    EXPECT_TRUE(ui.progressDurations.empty()) << "nothing known before the first run";
    const std::string first = kept(database);
    ASSERT_FALSE(first.empty()) << programFile();
    EXPECT_GT(std::stoll(first), 0);
    EXPECT_EQ(sharedFile().find("acDoHealth"), std::string::npos) << "not in Setting.Ini";

    runOn(database);
    EXPECT_EQ(ui.progressDurations, std::vector<std::int64_t> {std::stoll(first)});
    EXPECT_FALSE(kept(database).empty());

    runOn(missing);
    EXPECT_EQ(kept(missing), "") << "a failed run is no measure";
    EXPECT_EQ(ui.progressDurations.size(), 1u);
}
