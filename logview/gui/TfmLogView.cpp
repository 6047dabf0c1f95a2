#include "logview/gui/TfmLogView.h"

#include "logview/DocumentSummary.h"
#include "logview/LogSummarizer.h"
#include "logview/gui/LogTextView.h"
#include "logview/gui/SummaryGrid.h"
#include "logview/gui/SummaryTableModel.h"
#include "runs/ExclusiveRun.h"
#include "runs/gui/ProgressWindow.h"
#include "runs/gui/QtUserInterface.h"
#include "settings/gui/DialogKeys.h"
#include "settings/gui/WidgetPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>

// The pictures live in this static library; they must be registered by name.
static void initLogViewResources()
{
    Q_INIT_RESOURCE(logview);
}

namespace {

const char *const kProgressMessage = "Gruppiere Fehlermeldungen";

int clampedInt(std::size_t value)
{
    return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

} // namespace

TfmLogView::TfmLogView(const std::string &logFile, UserInterface *ui, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_logFile(logFile),
      m_ownUi(ui ? nullptr : std::make_unique<QtUserInterface>(this)),
      m_ui(ui ? ui : m_ownUi.get())
{
    initLogViewResources();
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("Anzeige der Interbase Logdatei"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kDesignWidth, kDesignHeight);
    createControls();
    FormCreate();
    AddToolWindowKeys(*this, [this] { reloadLog(); });
}

TfmLogView::~TfmLogView() = default;

// F5: the log as it stands now, unless a summary is being built from the copy held.
void TfmLogView::reloadLog()
{
    if (m_passRunning)
        return;
    m_loading = false;
    loadLog();
}

TfmLogView *TfmLogView::Open(const std::string &logFile, UserInterface *ui)
{
    auto *viewer = new TfmLogView(logFile, ui);
    viewer->show();
    return viewer;
}

void TfmLogView::CloseAll()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<TfmLogView *>(window))
            viewer->close();
}

void TfmLogView::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    layout->addWidget(pc);

    tsLogfile = new QWidget(pc);
    tsLogfile->setObjectName(QStringLiteral("tsLogfile"));
    auto *logLayout = new QVBoxLayout(tsLogfile);
    logLayout->setContentsMargins(0, 0, 0, 0);
    rtLogFile = new LogTextView(tsLogfile);
    logLayout->addWidget(rtLogFile);
    pc->addTab(tsLogfile, QStringLiteral("Logdatei"));
    connect(rtLogFile, &LogTextView::CopyTooLarge, this, [this] {
        m_ui->ShowMessage(UserInterface::MessageKind::Information,
                          "Die Auswahl ist zu groß zum Kopieren; bitte weniger Zeilen markieren.",
                          UserInterface::Buttons::Ok);
    });

    tsSummary = new QWidget(pc);
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    auto *summaryLayout = new QVBoxLayout(tsSummary);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(0);
    Panel1 = new QWidget(tsSummary);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(25);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 0, 2, 0);
    auto button = [this](const char *name, const char *icon, const QString &toolTip) {
        auto *tool = new QToolButton(Panel1);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setAutoRaise(true);
        tool->setIcon(QIcon(QString::fromLatin1(icon)));
        tool->setToolTip(toolTip);
        return tool;
    };
    sbStart = button("sbStart", ":/logview/icons/summary-start.svg",
                     QStringLiteral("Zusammenfassung erstellen"));
    sbCount = button("sbCount", ":/logview/icons/summary-count.svg",
                     QStringLiteral("Anzahl der Einträge"));
    auto checkBox = [this](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, Panel1);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    cbGroup = checkBox("cbGroup", QStringLiteral("Fehler gruppieren"));
    cbIgnoreDatabase = checkBox("cbIgnoreDatabase", QStringLiteral("Datenbanken ignorieren"));
    cbIgnoreDate = checkBox("cbIgnoreDate", QStringLiteral("Datum Ignorieren"));
    cbMultiLine = checkBox("cbMultiLine", QStringLiteral("Zeilen mehrzeilig"));
    bar->addWidget(sbStart);
    bar->addWidget(sbCount);
    bar->addWidget(cbGroup);
    bar->addWidget(cbIgnoreDatabase);
    bar->addWidget(cbIgnoreDate);
    bar->addStretch();
    bar->addWidget(cbMultiLine);
    summaryLayout->addWidget(Panel1);
    cxGrid = new SummaryGrid(tsSummary);
    summaryLayout->addWidget(cxGrid, 1);
    pc->addTab(tsSummary, QStringLiteral("Zusammenfassung"));

    connect(sbStart, &QToolButton::clicked, this, &TfmLogView::sbStartClick);
    connect(sbCount, &QToolButton::clicked, this, &TfmLogView::sbCountClick);
    connect(cbMultiLine, &QCheckBox::clicked, this, &TfmLogView::cbMultiLineClick);
}

void TfmLogView::FormCreate()
{
    // The options are ticked afresh for every viewer; their states are not stored.
    cbGroup->setChecked(true);
    cbIgnoreDatabase->setChecked(true);
    cbIgnoreDate->setChecked(true);
    cbMultiLine->setChecked(false);
    loadLog();
    WidgetPlacement placement(*this, kFormName, WidgetPlacement::Border::Resizable);
    RestoreWindowPosition(placement);
    pc->setCurrentIndex(0);
}

void TfmLogView::loadLog()
{
    m_logLoaded = false;
    const LogDocument::Status status = m_document.Open(m_logFile);
    if (status == LogDocument::Status::eMissing)
        m_document.SetText("Die Logdatei " + m_logFile + " wurde nicht gefunden");
    rtLogFile->SetDocument(&m_document);
    if (status == LogDocument::Status::eLoaded && !m_document.Complete()) {
        // The rest follows between the window's messages.
        m_loading = true;
        QTimer::singleShot(0, this, &TfmLogView::continueLoading);
        return;
    }
    if (status != LogDocument::Status::eMissing)
        loadingEnded(status);
}

void TfmLogView::continueLoading()
{
    if (!m_loading)
        return;
    const LogDocument::Status status = m_document.ReadMore();
    rtLogFile->DocumentGrew();
    if (status == LogDocument::Status::eLoaded && !m_document.Complete()) {
        QTimer::singleShot(0, this, &TfmLogView::continueLoading);
        return;
    }
    loadingEnded(status);
}

void TfmLogView::finishLoading()
{
    if (!m_loading)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LogDocument::Status status = LogDocument::Status::eLoaded;
    while (status == LogDocument::Status::eLoaded && !m_document.Complete())
        status = m_document.ReadMore();
    QApplication::restoreOverrideCursor();
    rtLogFile->DocumentGrew();
    loadingEnded(status);
}

void TfmLogView::loadingEnded(LogDocument::Status status)
{
    m_loading = false;
    m_logLoaded = status == LogDocument::Status::eLoaded;
    if (!m_logLoaded)
        m_ui->ShowMessage(UserInterface::MessageKind::Error,
                          "Die Logdatei konnte nicht geöffnet werden", UserInterface::Buttons::Ok);
}

SummaryOptions TfmLogView::options() const
{
    return {cbGroup->isChecked(), cbIgnoreDatabase->isChecked(), cbIgnoreDate->isChecked()};
}

void TfmLogView::sbStartClick()
{
    // One run at a time in the whole program: a pass neither starts during a maintenance run or
    // another viewer's pass, nor lets one start while it works.
    if (m_passRunning || ExclusiveRun::Active() || ProgressWindow::Current())
        return;
    finishLoading();
    const SummaryOptions chosen = options();
    cxGrid->SetSummary({});
    if (!m_logLoaded) {
        cxGrid->SetSummary(NotLoadedSummary());
        return;
    }
    if (m_document.LineCount() > 0)
        buildSummary(chosen);
    cxGrid->SetColumnVisible(SummaryTableModel::cDatabase, !chosen.ignoreDatabase);
    cxGrid->SetColumnVisible(SummaryTableModel::cDate, !chosen.ignoreDate);
    if (m_closeRequested)
        close();
}

void TfmLogView::buildSummary(const SummaryOptions &options)
{
    const ExclusiveRun run;
    m_passRunning = true;
    sbStart->setEnabled(false);
    m_ui->ShowProgress(kProgressMessage, clampedInt(m_document.LineCount()), 0);
    std::optional<LogSummary> summary;
    try {
        summary = SummarizeDocument(m_document, options, [this](std::size_t lines) {
            m_ui->StepProgress(clampedInt(lines));
            return !m_closeRequested;
        });
    } catch (const std::exception &) {
        summary.reset(); // out of memory, or more rows than a summary can hold
    }
    m_ui->CloseProgress();
    m_passRunning = false;
    sbStart->setEnabled(true);
    if (m_closeRequested)
        return;
    if (!summary) {
        m_ui->ShowMessage(UserInterface::MessageKind::Error,
                          "Die Zusammenfassung konnte nicht erstellt werden: zu wenig Speicher.",
                          UserInterface::Buttons::Ok);
        return;
    }
    cxGrid->SetSummary(std::move(*summary));
    if (cxGrid->RecordCount() > 0)
        cxGrid->FocusFirstRow();
}

void TfmLogView::sbCountClick()
{
    m_ui->ShowMessage(UserInterface::MessageKind::Information,
                      RowCountText(static_cast<std::size_t>(cxGrid->RecordCount())),
                      UserInterface::Buttons::Ok);
}

void TfmLogView::cbMultiLineClick()
{
    cxGrid->SetAutoRowHeight(cbMultiLine->isChecked());
}

void TfmLogView::closeEvent(QCloseEvent *event)
{
    if (m_passRunning) {
        // The pass stops at its next step and closes the window then.
        m_closeRequested = true;
        event->ignore();
        return;
    }
    m_loading = false;
    SaveWindowBounds(WidgetPlacement(*this, kFormName, WidgetPlacement::Border::Resizable));
    cxGrid->SetSummary({});
    event->accept();
}
