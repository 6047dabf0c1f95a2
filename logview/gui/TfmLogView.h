#pragma once

#include "logview/LogDocument.h"
#include "logview/SummaryOptions.h"

#include <QWidget>

#include <memory>
#include <string>

class LogTextView;
class QCheckBox;
class QTabWidget;
class QToolButton;
class SummaryGrid;
class UserInterface;

// The log viewer (form name fmLogView, caption "Anzeige der Interbase Logdatei"): the server's log
// as plain text on the page "Logdatei", and on request its summary, one row for each distinct
// error, on the page "Zusammenfassung". Each viewer holds its own copy of the log as it was when
// the viewer opened; several may be open at once. A viewer is shown without blocking, and frees
// itself when it is closed.
//
// While a summary is being built, pending window messages get through whenever the progress
// window refreshes; a close request then ends the pass and closes the window once it has stopped,
// and a second start (in this or another viewer) is not taken. The grid is only filled when a pass
// has finished.
class TfmLogView : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kFormName = "fmLogView";
    static constexpr int kDesignWidth = 696;
    static constexpr int kDesignHeight = 480;

    // Loads the log and takes the saved position and size (FormCreate). Message boxes and the
    // progress window go through `ui` when given (suites), otherwise through Qt's own.
    explicit TfmLogView(const std::string &logFile, UserInterface *ui = nullptr,
                        QWidget *parent = nullptr);
    ~TfmLogView() override;

    // What acViewLog does: a new viewer on the log file, shown without blocking.
    static TfmLogView *Open(const std::string &logFile, UserInterface *ui = nullptr);
    // Closes every open viewer (when the program ends).
    static void CloseAll();

    bool LogLoaded() const { return m_logLoaded; }
    // A large log is read piece by piece after the first page is on screen; a start of the
    // summary meanwhile reads the rest first.
    bool Loading() const { return m_loading; }
    bool PassRunning() const { return m_passRunning; }
    const LogDocument &Document() const { return m_document; }

    QTabWidget *pc = nullptr;
    QWidget *tsLogfile = nullptr;
    LogTextView *rtLogFile = nullptr;
    QWidget *tsSummary = nullptr;
    QWidget *Panel1 = nullptr;
    QCheckBox *cbGroup = nullptr;
    QCheckBox *cbIgnoreDatabase = nullptr;
    QCheckBox *cbIgnoreDate = nullptr;
    QToolButton *sbStart = nullptr;
    QToolButton *sbCount = nullptr;
    QCheckBox *cbMultiLine = nullptr;
    SummaryGrid *cxGrid = nullptr;

public slots:
    void sbStartClick();
    void sbCountClick();
    void cbMultiLineClick();

protected:
    void closeEvent(QCloseEvent *event) override; // FormClose

private:
    void createControls();
    void FormCreate();
    void loadLog();
    void reloadLog();
    void continueLoading();
    void finishLoading();
    void loadingEnded(LogDocument::Status status);
    SummaryOptions options() const;
    void buildSummary(const SummaryOptions &options);

    std::string m_logFile;
    std::unique_ptr<UserInterface> m_ownUi;
    UserInterface *m_ui;
    LogDocument m_document;
    bool m_logLoaded = false;
    bool m_loading = false;
    bool m_passRunning = false;
    bool m_closeRequested = false;
};
