/*
 * Shows the health results of several databases in a window and reads them again on request. The
 * results live in m_model, and grHealth shows them through the sorting proxy m_sorted, so a row of
 * the view must be mapped to its source row before it indexes Results(). A change of the current
 * row leads to showDetails, which fills the text and the chart. A refresh builds a complete new
 * list through m_reread, replaces the model's list and then finds the selected database again by
 * its name.
 */
#include "health/gui/TfmHealth.h"

#include "health/gui/HealthChart.h"
#include "health/gui/HealthTableModel.h"
#include "runs/ExclusiveRun.h"
#include "settings/gui/DialogKeys.h"
#include "settings/gui/WidgetPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

// createControls comes first because the later steps use the model and the views it creates, and
// the columns can be fitted only once the results are in. The stored placement is restored after
// resize, which would otherwise overwrite it.
TfmHealth::TfmHealth(std::vector<DatabaseHealth> results, Reread reread, QWidget *parent)
    : QWidget(parent, Qt::Window), m_reread(std::move(reread))
{
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("Zustand der Datenbanken"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kDesignWidth, kDesignHeight);
    createControls();
    m_model->SetResults(std::move(results));
    fitColumns();
    if (m_sorted->rowCount() > 0)
        grHealth->selectRow(0);
    showSummary();
    WidgetPlacement placement(*this, kFormName, WidgetPlacement::Border::Resizable);
    RestoreWindowPosition(placement);
}

TfmHealth::~TfmHealth() = default;

TfmHealth *TfmHealth::Open(std::vector<DatabaseHealth> results, Reread reread)
{
    auto *window = new TfmHealth(std::move(results), std::move(reread));
    window->show();
    return window;
}

void TfmHealth::CloseAll()
{
    // topLevelWidgets returns a list of its own, and Qt deletes a window with WA_DeleteOnClose
    // later from the event loop, so closing windows does not disturb this loop.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *health = qobject_cast<TfmHealth *>(window))
            health->close();
}

void TfmHealth::SetHistoryFile(const std::string &file)
{
    chHistory->SetHistoryFile(file);
    // The current row has not changed, so no signal would pass its database to the chart again.
    showDetails();
}

const std::vector<DatabaseHealth> &TfmHealth::Results() const
{
    return m_model->Results();
}

void TfmHealth::createControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    laSummary = new QLabel(this);
    laSummary->setObjectName(QStringLiteral("laSummary"));
    sbRefresh = new QPushButton(QStringLiteral("Aktualisieren"), this);
    sbRefresh->setObjectName(QStringLiteral("sbRefresh"));
    sbRefresh->setToolTip(QStringLiteral("Die Zahlen aller Datenbanken neu lesen"));
    bar->addWidget(laSummary, 1);
    bar->addWidget(sbRefresh);
    layout->addLayout(bar);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_model = new HealthTableModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // Sorted by the displayed text, "10,0 MB" would come before "9,0 MB".
    m_sorted->setSortRole(Qt::UserRole);
    grHealth = new QTableView(splitter);
    grHealth->setObjectName(QStringLiteral("grHealth"));
    grHealth->setModel(m_sorted);
    grHealth->setSortingEnabled(true);
    grHealth->sortByColumn(-1, Qt::AscendingOrder); // the order of the list until a click
    grHealth->setSelectionBehavior(QAbstractItemView::SelectRows);
    grHealth->setSelectionMode(QAbstractItemView::SingleSelection);
    grHealth->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grHealth->verticalHeader()->hide();
    grHealth->horizontalHeader()->setStretchLastSection(true);
    auto *below = new QSplitter(Qt::Horizontal, splitter);
    meDetails = new QPlainTextEdit(below);
    meDetails->setObjectName(QStringLiteral("meDetails"));
    meDetails->setReadOnly(true);
    chHistory = new HealthChart(below);
    chHistory->setObjectName(QStringLiteral("chHistory"));
    below->addWidget(meDetails);
    below->addWidget(chHistory);
    below->setStretchFactor(0, 1);
    below->setStretchFactor(1, 2);
    splitter->addWidget(grHealth);
    splitter->addWidget(below);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(sbRefresh, &QPushButton::clicked, this, &TfmHealth::sbRefreshClick);
    sbRefresh->setToolTip(QStringLiteral("Die Zahlen aller Datenbanken neu lesen (F5)"));
    AddToolWindowKeys(*this, [this] { sbRefreshClick(); });
    // Connected after setModel, because that call gives the view a new selection model; a
    // connection to an earlier one would miss the changes.
    connect(grHealth->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showDetails(); });
}

// Every column as wide as its contents, but long names and reasons only so wide that the reasons
// begin well inside the window at its design size; their whole text is the cells' tooltip.
void TfmHealth::fitColumns()
{
    grHealth->resizeColumnsToContents();
    const struct
    {
        int column;
        int widest;
    } limits[] = {{HealthTableModel::cDatabase, kDesignWidth * 3 / 10},
                  {HealthTableModel::cReasons, kDesignWidth * 4 / 10}};
    // With the design width of 900 the limits are 270 and 360 pixels: a name column that needs 400
    // is cut to 270, one that needs 200 keeps its width.
    for (const auto &limit : limits)
        if (grHealth->columnWidth(limit.column) > limit.widest)
            grHealth->setColumnWidth(limit.column, limit.widest);
}

void TfmHealth::showDetails()
{
    const QModelIndex current = grHealth->selectionModel()->currentIndex();
    if (!current.isValid()) {
        meDetails->clear();
        chHistory->ShowDatabase({});
        return;
    }
    // The view counts rows in sorted order: when the third result is sorted to the top, view row 0
    // maps to source row 2.
    const int row = m_sorted->mapToSource(current).row();
    const std::string details = HealthDetailsText(Results().at(static_cast<std::size_t>(row)));
    meDetails->setPlainText(
        QString::fromLocal8Bit(details.data(), static_cast<qsizetype>(details.size())));
    chHistory->ShowDatabase(Results().at(static_cast<std::size_t>(row)).database);
}

void TfmHealth::showSummary()
{
    // The level's numeric value is the index, so the levels must stay within 0 to 3 in the order
    // of the caption. Levels 0, 0 and 2 give "3 Datenbank(en): 2 OK, 0 Warnung, 1 Kritisch, 0
    // Fehler".
    int counts[4] = {0, 0, 0, 0};
    for (const DatabaseHealth &health : Results())
        ++counts[static_cast<int>(health.level)];
    laSummary->setText(QStringLiteral("%1 Datenbank(en): %2 OK, %3 Warnung, %4 Kritisch, %5 Fehler")
                           .arg(Results().size())
                           .arg(counts[0])
                           .arg(counts[1])
                           .arg(counts[2])
                           .arg(counts[3]));
}

// Returns a copy of the name, which outlives the replacement of the results, or an empty string
// when there is no current row.
std::string TfmHealth::selectedDatabase() const
{
    const QModelIndex current = grHealth->selectionModel()->currentIndex();
    if (!current.isValid())
        return {};
    return Results().at(static_cast<std::size_t>(m_sorted->mapToSource(current).row())).database;
}

// Searches in the order shown, so of several results with the same name the topmost is selected.
// An unknown name falls back to the first row; an empty table selects nothing.
void TfmHealth::selectDatabase(const std::string &database)
{
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        const int source = m_sorted->mapToSource(m_sorted->index(row, 0)).row();
        if (Results().at(static_cast<std::size_t>(source)).database == database) {
            grHealth->selectRow(row);
            return;
        }
    }
    if (m_sorted->rowCount() > 0)
        grHealth->selectRow(0);
}

void TfmHealth::sbRefreshClick()
{
    // Held until the method returns, so the whole refresh counts as one run. An empty m_reread
    // ends it here, as calling it would throw.
    const ExclusiveRun run;
    if (!run.Taken() || !m_reread)
        return;
    const std::string selected = selectedDatabase();
    sbRefresh->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Collected apart, because the loop still walks the model's own list; that list is replaced
    // only after the last database has been read.
    std::vector<DatabaseHealth> results;
    for (const DatabaseHealth &health : Results())
        results.push_back(m_reread(health.database));
    QApplication::restoreOverrideCursor();
    m_model->SetResults(std::move(results));
    selectDatabase(selected);
    // currentRowChanged comes only when the row changes, so the details are refreshed here even if
    // the selection stays where it was.
    showDetails();
    showSummary();
    sbRefresh->setEnabled(true);
}

void TfmHealth::closeEvent(QCloseEvent *event)
{
    // Uses the same form name and border kind as the constructor, so that the next window finds
    // these bounds.
    SaveWindowBounds(WidgetPlacement(*this, kFormName, WidgetPlacement::Border::Resizable));
    event->accept();
}
