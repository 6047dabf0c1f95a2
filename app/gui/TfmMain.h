#pragma once

#include "app/MainWindowRules.h"
#include "app/MainWindowSettings.h"
#include "operations/DatabaseActions.h"
#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"
#include "server/gui/QtMessageWindowFactory.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MemoMessagesList;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// The program's one permanent window (form name fmMain). It owns what the maintenance runs share
// (the context with its folders, files, credentials and output lines, the messages list on meInfo)
// and offers the runs its selection: the database combo in single-database mode, the database list
// in list mode. It reads its settings when it is created and writes them back when it is destroyed.
//
// One run at a time (see ExclusiveRun): while an action's run or a log viewer's pass is active,
// the actions that start runs do nothing, and during the window's own runs they are disabled, so
// that a click that reached the window meanwhile is dropped. "&Abbrechen" in the progress window
// asks once and then cancels the run: the running tool is stopped and the rest of a list skipped.
// A close request during a run asks whether to stop the running tool now, to finish the database
// in work, or to take the request back; once taken, a line says so, the rest of a list is skipped
// and the window closes the normal way once the run has ended (after a stop, once the run has
// brought the database back). While the window exists, the backup service shows its message window.
class TfmMain : public QMainWindow, public DatabaseSelection
{
    Q_OBJECT

public:
    static constexpr const char *kFormName = "fmMain";
    static constexpr int kBuiltInLeft = 513;
    static constexpr int kBuiltInTop = 180;
    static constexpr int kBuiltInWidth = 463;
    static constexpr int kBuiltInHeight = 383;

    // Message boxes and the progress window go through `ui` when given (suites), otherwise through
    // Qt's own. The window reads its settings here (FormCreate).
    explicit TfmMain(UserInterface *ui = nullptr, QWidget *parent = nullptr);
    // Writes the settings back and deletes the output file (FormDestroy).
    ~TfmMain() override;

    // The messages as the runs wrote them, each line whole (the list shows long lines broken).
    const MessagesList &Messages() const;

    MaintenanceContext &Context() { return *m_context; }

    // The actions in the order of the action list (the configuration dialog offers them so).
    const std::vector<QAction *> &ActionList() const { return m_actionList; }

    // Rebuilds the toolbar from section Buttons; the settings store must be open.
    void BuildToolbar();

    // DatabaseSelection, on the window's controls.
    bool IsSingleDatabaseMode() const override;
    std::string DatabaseText() const override;
    std::vector<std::string> DatabaseEntries() const override;
    void AddDatabaseEntry(const std::string &name) override;
    std::string DatabaseListText() const override;

public slots:
    void sbDatenbankClick();
    void sbDBAusVerzeichnisClick();
    void Konfiguration1Click();

    void acDoHealthExecute();
    void acStopServerExecute();
    void acStartServerExecute();
    void acDoBackupExecute();
    void acDoRestoreExecute();
    void acViewLogExecute();
    void acDeleteLogExecute();
    void acInfoExecute();

protected:
    // The program ends with its main window: open log viewers close with it. During a run the
    // request is noted, and the window closes once the run has ended.
    void closeEvent(QCloseEvent *event) override;
    // Wraps the toolbar anew when its panel changes its width.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();

    void createControls();
    QAction *newAction(const char *name, const char *caption, const char *hint,
                       const char *category, const char *picture, const char *shortcut);
    void createActions();
    QMenu *addListedMenu(const char *caption);
    void createMainMenu();
    void runDatabaseAction(const DatabaseAction &action);
    void setDatabaseEntries(std::vector<std::string> names);
    void restoreSelection(const RememberedSelection &selection);
    void forgetFailedEntry();
    void placeToolbarButtons();
    void setReadingTabOrder();
    void showDemoHint();
    // Does the work of one action as the program's one run; nothing when another run is active.
    void runExclusively(const std::function<void()> &work);
    void askToStopForClosing();
    void askToCancelRun();
    void cancelRun();
    void setRunActionsEnabled(bool enabled);
    void showSettingsFailure(const std::exception &failure);

    std::unique_ptr<UserInterface> m_ownUi;
    UserInterface *m_ui;
    std::unique_ptr<MemoMessagesList> m_messages;
    std::unique_ptr<MaintenanceContext> m_context;
    QtMessageWindowFactory m_messageWindows;
    bool m_running = false;
    bool m_closeAfterRun = false;
    bool m_closeQuestionOpen = false;
    std::string m_addedEntry; // the name the run in progress added to the database box

    struct MenuEntry
    {
        ActionPlace place;
        QAction *action;
    };
    std::vector<QAction *> m_actionList;
    std::vector<MenuEntry> m_menuEntries;
    ToolbarPlan m_toolbarPlan;
    std::vector<QToolButton *> m_toolbarButtons; // one for each button of the plan

    QWidget *paButtons = nullptr;
    QWidget *paSingleDB = nullptr;
    QToolButton *sbDatenbank = nullptr;
    QComboBox *cbDatabase = nullptr;
    QWidget *paFromList = nullptr;
    QToolButton *sbDatenbankliste = nullptr;
    QToolButton *sbDBAusVerzeichnis = nullptr;
    QPlainTextEdit *meDBList = nullptr;
    QLabel *Label2 = nullptr;
    QAction *Konfiguration1 = nullptr;
    QPlainTextEdit *meInfo = nullptr;

    QAction *acDoHealth = nullptr;
    QAction *acStopServer = nullptr;
    QAction *acStartServer = nullptr;
    QAction *acDoBackup = nullptr;
    QAction *acDoRestore = nullptr;
    QAction *acViewLog = nullptr;
    QAction *acDeleteLog = nullptr;
    QAction *acInfo = nullptr;
};
