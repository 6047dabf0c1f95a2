#pragma once

#include "health/DatabaseHealth.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class HealthChart;
class HealthTableModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

// The health window (form name fmHealth, caption "Zustand der Datenbanken"): a sortable table of
// the databases' figures with the verdict in colour and with an icon, the reasons beside it and as
// tooltips, and below it the details of the selected database (reasons, owner of the oldest active
// transaction, attachments) beside the chart of its history. Shown without blocking, like the log
// viewer; several may be open, each frees itself when closed and keeps its position under its form
// name. It opens within the primary screen at any scaling, however large it was left.
class TfmHealth : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kFormName = "fmHealth";
    static constexpr int kDesignWidth = 900;
    static constexpr int kDesignHeight = 460;

    // Reads one database again (what "Aktualisieren" does for each of the window's databases).
    using Reread = std::function<DatabaseHealth(const std::string &database)>;

    TfmHealth(std::vector<DatabaseHealth> results, Reread reread, QWidget *parent = nullptr);
    ~TfmHealth() override;

    // A new window on the results, shown without blocking.
    static TfmHealth *Open(std::vector<DatabaseHealth> results, Reread reread);
    // Closes every open health window (when the program ends).
    static void CloseAll();

    const std::vector<DatabaseHealth> &Results() const;
    // The history file the chart of the selected database is drawn from.
    void SetHistoryFile(const std::string &file);

    QTableView *grHealth = nullptr;
    QPlainTextEdit *meDetails = nullptr;
    HealthChart *chHistory = nullptr;
    QPushButton *sbRefresh = nullptr;
    QLabel *laSummary = nullptr;

public slots:
    // Reads every database again as the program's one run; nothing while another run is active.
    void sbRefreshClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void fitColumns();
    void showDetails();
    void showSummary();
    std::string selectedDatabase() const;
    void selectDatabase(const std::string &database);

    Reread m_reread;
    HealthTableModel *m_model = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
};
