#include "app/gui/TfmMain.h"

#include "app/MainWindowRules.h"
#include "app/MainWindowSettings.h"
#include "app/gui/MemoMessagesList.h"
#include "app/gui/TfmConfig.h"
#include "discovery/gui/TfmDBsFromDirectories.h"
#include "health/HealthCheck.h"
#include "health/HealthHistory.h"
#include "health/gui/TfmHealth.h"
#include "logview/LogFileDeletion.h"
#include "logview/gui/TfmLogView.h"
#include "operations/BackupActions.h"
#include "operations/DatabaseActions.h"
#include "operations/DisconnectQuestion.h"
#include "operations/ServerCommands.h"
#include "operations/gui/QtBackupDialogs.h"
#include "platform/TextRules.h"
#include "runs/ExclusiveRun.h"
#include "runs/MaintenanceSettings.h"
#include "runs/RunDriver.h"
#include "runs/gui/ProgressWindow.h"
#include "runs/gui/QtUserInterface.h"
#include "server/InstallationDiscovery.h"
#include "settings/SettingsSession.h"
#include "settings/SettingsStore.h"
#include "settings/WindowPlacement.h"
#include "settings/gui/FormFont.h"
#include "settings/gui/TextBytes.h"
#include "settings/gui/WidgetPlacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#ifndef WK_VERSION
#define WK_VERSION "0"
#endif

namespace {

// The actions of the window's own, each with a handler of its own; the per-database actions come
// from the table of operations/DatabaseActions.h. The service actions have menu entries of their
// own (createMainMenu), the information action stands in the help menu.
struct WindowActionRow
{
    QAction *TfmMain::*member;
    const char *name;
    const char *caption;
    const char *hint;
    const char *category;
    const char *picture;
    ActionPlace place; // a menu of nullptr: placed by createMainMenu
    void (TfmMain::*handler)();
    const char *shortcut = "";
};

QIcon pictureIcon(const QString &file)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(file));
}

QWidget *newPanel(const char *name, int height, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFixedHeight(height);
    return panel;
}

// A flat speed button with its caption and a small picture right of the caption. It rises under
// the mouse, shows the hand cursor and says in its tooltip what it does, so that it reads as a
// button and not as a label. It is as wide as its caption needs on this platform's fonts, at least
// `size`.
QToolButton *newModeButton(const char *name, const QString &caption, const QString &picture,
                           const QString &toolTip, QSize size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setAttribute(Qt::WA_Hover);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    if (!picture.isEmpty()) {
        button->setIcon(QIcon(picture));
        button->setIconSize(QSize(12, 12));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setLayoutDirection(Qt::RightToLeft); // puts the picture right of the caption
    }
    button->setFixedSize(std::max(size.width(), button->sizeHint().width()), size.height());
    return button;
}

QPlainTextEdit *newMemo(const char *name, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true); // Tab moves on to the next control

    return memo;
}

// The database combo's drop-down shows up to 20 rows and is as wide as its longest entry.
class DatabaseComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        const int contentWidth
            = view()->sizeHintForColumn(0) + view()->verticalScrollBar()->sizeHint().width() + 8;
        view()->setMinimumWidth(std::max(width(), contentWidth));
        QComboBox::showPopup();
    }
};

} // namespace

TfmMain::TfmMain(UserInterface *ui, QWidget *parent)
    : QMainWindow(parent),
      m_ownUi(ui ? nullptr : std::make_unique<QtUserInterface>(this)),
      m_ui(ui ? ui : m_ownUi.get())
{
    Q_INIT_RESOURCE(icons);
    // Every window of the program shows the program's icon unless it names one of its own.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/wartungskonsole.svg")));
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("Wartungskonsole"));
    // System menu and minimise only: the window cannot be maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(FormFont());
    setGeometry(kBuiltInLeft, kBuiltInTop, kBuiltInWidth, kBuiltInHeight);

    createControls();
    createActions();
    createMainMenu();

    m_messages = std::make_unique<MemoMessagesList>(*meInfo);
    m_context = std::make_unique<MaintenanceContext>(*m_messages, *m_ui);
    if (auto *qtUi = dynamic_cast<QtUserInterface *>(m_ui))
        qtUi->SetCancelHandler([this] { askToCancelRun(); });
    SetMessageWindowFactory(&m_messageWindows);
    FormCreate();
    showDemoHint();
    setReadingTabOrder();
}

const MessagesList &TfmMain::Messages() const
{
    return *m_messages;
}

TfmMain::~TfmMain()
{
    FormDestroy();
    SetMessageWindowFactory(nullptr);
}

void TfmMain::createControls()
{
    auto *form = new QWidget(this);
    setCentralWidget(form);
    auto *stack = new QVBoxLayout(form);
    stack->setContentsMargins(3, 3, 3, 3); // the form's border width
    stack->setSpacing(0);

    // The toolbar's buttons sit at fixed offsets (BuildToolbar), so the panel has no layout.
    paButtons = newPanel("paButtons", 39, form);
    paButtons->installEventFilter(this);
    stack->addWidget(paButtons);

    paSingleDB = newPanel("paSingleDB", 46, form);
    sbDatenbank = newModeButton(
        "sbDatenbank", QStringLiteral("Datenbank"),
        QStringLiteral(":/icons/mode-single-database.svg"),
        QStringLiteral("Zur Datenbankliste wechseln: die Aktionen laufen dann für jede Zeile der "
                       "Liste"),
        {78, 17}, paSingleDB);
    cbDatabase = new DatabaseComboBox(paSingleDB);
    cbDatabase->setObjectName(QStringLiteral("cbDatabase"));
    cbDatabase->setEditable(true);
    cbDatabase->setInsertPolicy(QComboBox::NoInsert);
    cbDatabase->setMaxVisibleItems(20);
    cbDatabase->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbDatabase->setMinimumContentsLength(8);
    // Suggestions only in the list: a typed name is never completed behind the user's back.
    cbDatabase->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cbDatabase->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    auto *singleLayout = new QVBoxLayout(paSingleDB);
    singleLayout->setContentsMargins(0, 0, 0, 0);
    singleLayout->setSpacing(3);
    singleLayout->addWidget(sbDatenbank, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    singleLayout->addWidget(cbDatabase);
    singleLayout->addStretch();
    stack->addWidget(paSingleDB);

    paFromList = newPanel("paFromList", 125, form);
    sbDatenbankliste = newModeButton(
        "sbDatenbankliste", QStringLiteral("Datenbankliste"),
        QStringLiteral(":/icons/mode-database-list.svg"),
        QStringLiteral("Zu einer einzelnen Datenbank wechseln: die Aktionen laufen dann für die "
                       "Datenbank im Auswahlfeld"),
        {96, 17}, paFromList);
    sbDBAusVerzeichnis = newModeButton(
        "sbDBAusVerzeichnis", QStringLiteral("Aus Verzeichnis ermitteln"), QString(),
        QStringLiteral("Die Datenbankliste mit den Datenbankdateien eines Verzeichnisses füllen"),
        {137, 17}, paFromList);
    meDBList = newMemo("meDBList", paFromList);
    meDBList->setFixedHeight(105);
    auto *listButtons = new QHBoxLayout;
    listButtons->setContentsMargins(0, 0, 0, 0);
    listButtons->setSpacing(4);
    listButtons->addWidget(sbDatenbankliste);
    listButtons->addWidget(sbDBAusVerzeichnis);
    listButtons->addStretch();
    auto *listLayout = new QVBoxLayout(paFromList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(3);
    listLayout->addLayout(listButtons);
    listLayout->addWidget(meDBList);
    stack->addWidget(paFromList);

    auto *spacer = new QLabel(form);
    spacer->setObjectName(QStringLiteral("Label1"));
    spacer->setFixedHeight(4);
    stack->addWidget(spacer);
    Label2 = new QLabel(QStringLiteral("Meldungen"), form);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedHeight(17);
    stack->addWidget(Label2);

    meInfo = newMemo("meInfo", form);
    meInfo->setReadOnly(true);
    // A tab stop, so that the keyboard reaches its lines to scroll and copy them.
    meInfo->setFocusPolicy(Qt::StrongFocus);
    stack->addWidget(meInfo, 1);

    connect(sbDatenbank, &QToolButton::clicked, this, &TfmMain::sbDatenbankClick);
    connect(sbDatenbankliste, &QToolButton::clicked, this, &TfmMain::sbDatenbankClick);
    connect(sbDBAusVerzeichnis, &QToolButton::clicked, this, &TfmMain::sbDBAusVerzeichnisClick);
}

QAction *TfmMain::newAction(const char *name, const char *caption, const char *hint,
                            const char *category, const char *picture, const char *shortcut)
{
    auto *action
        = new QAction(pictureIcon(QLatin1String(picture)), QString::fromUtf8(caption), this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    if (const QKeySequence key(QLatin1String(shortcut), QKeySequence::PortableText);
        !key.isEmpty()) {
        // The menus show the shortcut beside the caption, the tooltips behind the hint.
        action->setShortcut(key);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(hint).trimmed(),
                                                         key.toString(QKeySequence::NativeText)));
    }
    action->setProperty("category", QString::fromUtf8(category));
    action->setProperty("picture", QLatin1String(picture));
    return action;
}

void TfmMain::createActions()
{
    const WindowActionRow rows[] = {
        {&TfmMain::acDoHealth,
         "acDoHealth",
         "&Zustand",
         "Zustand der Datenbank anzeigen",
         "Datenbank",
         "14-health",
         {5, "&Datenbank", 0, 3},
         &TfmMain::acDoHealthExecute,
         "Ctrl+T"},
        {&TfmMain::acStopServer,
         "acStopServer",
         "Interbase Dienst beenden (nur NT)",
         "Interbase Dienst stoppen (nur NT)",
         "Aktionen",
         "10-service-stop",
         {8, nullptr, 0, 0},
         &TfmMain::acStopServerExecute},
        {&TfmMain::acStartServer,
         "acStartServer",
         "Interbase Dienst starten (nur NT)",
         "Interbase Dienst starten (nur NT)",
         "Aktionen",
         "11-service-start",
         {9, nullptr, 0, 0},
         &TfmMain::acStartServerExecute},
        {&TfmMain::acDoBackup,
         "acDoBackup",
         "&Sichern",
         "Sicherung der Datenbank(en) druchführen",
         "Aktionen",
         "12-backup",
         {11, "&Datenbank", 1, 2},
         &TfmMain::acDoBackupExecute,
         "Ctrl+S"},
        {&TfmMain::acDoRestore,
         "acDoRestore",
         "&Wiederherstellen",
         "Wiederherstellung einer Datenbank mit Hilfe einer Sicherung",
         "Aktionen",
         "13-restore",
         {12, "&Datenbank", 1, 3},
         &TfmMain::acDoRestoreExecute,
         "Ctrl+R"},
        {&TfmMain::acViewLog,
         "acViewLog",
         "&Anzeigen",
         "Interbase Logdatei anzeigen",
         "Logfile",
         "16-log-view",
         {13, "&Logdatei", 0, 0},
         &TfmMain::acViewLogExecute,
         "Ctrl+L"},
        {&TfmMain::acDeleteLog,
         "acDeleteLog",
         "&Löschen",
         "Interbase Logdatei löschen",
         "Logfile",
         "17-log-delete",
         {14, "&Logdatei", 0, 1},
         &TfmMain::acDeleteLogExecute},
        {&TfmMain::acInfo,
         "acInfo",
         "&Info",
         "Programminformationen anzeigen",
         "Hilfe",
         "07-info",
         {15, nullptr, 0, 0},
         &TfmMain::acInfoExecute},
    };
    std::vector<std::pair<int, QAction *>> listed;
    const auto place = [&](QAction *action, const ActionPlace &where) {
        listed.emplace_back(where.listPlace, action);
        if (where.menu)
            m_menuEntries.push_back({where, action});
    };
    for (const WindowActionRow &row : rows) {
        QAction *action
            = newAction(row.name, row.caption, row.hint, row.category, row.picture, row.shortcut);
        connect(action, &QAction::triggered, this, row.handler);
        this->*row.member = action;
        place(action, row.place);
    }
    // Every per-database action runs through one handler.
    for (const DatabaseAction &row : DatabaseActions()) {
        QAction *action
            = newAction(row.name, row.caption, row.hint, row.category, row.picture, row.shortcut);
        connect(action, &QAction::triggered, this, [this, &row] { runDatabaseAction(row); });
        place(action, row.place);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[listPlace, action] : listed)
        m_actionList.push_back(action);
}

// The menu's actions by group, a separator between two groups, and by entry within a group.
QMenu *TfmMain::addListedMenu(const char *caption)
{
    QMenu *menu = menuBar()->addMenu(QString::fromUtf8(caption));
    std::vector<MenuEntry> entries;
    for (const MenuEntry &entry : m_menuEntries)
        if (std::string_view(entry.place.menu) == caption)
            entries.push_back(entry);
    std::stable_sort(entries.begin(), entries.end(), [](const MenuEntry &a, const MenuEntry &b) {
        return std::pair(a.place.menuGroup, a.place.menuEntry)
               < std::pair(b.place.menuGroup, b.place.menuEntry);
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && entries[i].place.menuGroup != entries[i - 1].place.menuGroup)
            menu->addSeparator();
        menu->addAction(entries[i].action);
    }
    return menu;
}

void TfmMain::createMainMenu()
{
    QMenuBar *MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));

    addListedMenu("&Datenbank");

    // The service entries carry captions of their own but run the actions.
    QMenu *service = MainMenu->addMenu(QStringLiteral("Dien&st"));
    for (auto [action, caption] : {std::pair {acStartServer, "Interbase Dienst &starten"},
                                   std::pair {acStopServer, "Interbase Dienst &beenden"}}) {
        QAction *entry = service->addAction(action->icon(), QString::fromUtf8(caption));
        entry->setToolTip(action->toolTip());
        connect(entry, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, entry, &QAction::setEnabled);
    }

    addListedMenu("S&weep");
    addListedMenu("&Logdatei");

    QMenu *help = MainMenu->addMenu(QStringLiteral("&Hilfe"));
    Konfiguration1 = help->addAction(pictureIcon(QStringLiteral("08-configuration")),
                                     QStringLiteral("&Konfiguration"));
    Konfiguration1->setObjectName(QStringLiteral("Konfiguration1"));
    connect(Konfiguration1, &QAction::triggered, this, &TfmMain::Konfiguration1Click);
    help->addSeparator();
    help->addAction(acInfo);
}

void TfmMain::FormCreate()
{
    m_context->State().isVersion7 = true;
    paFromList->hide();
    paSingleDB->show();
    m_context->State().outputLines.clear();

    try {
        SettingsSession settings;
        if (!settings.IsOpen())
            return; // the store told the user why; the window works with empty settings
        LoadLayoutLists();
        WidgetPlacement placement(*this, kFormName, WidgetPlacement::Border::Resizable);
        RestoreWindowPosition(placement);
        BuildToolbar();
        ReadInterbaseSettings(m_context->State(), [] { return FindGbakExe(); });
        setDatabaseEntries(ReadDatabaseNames());
        restoreSelection(ReadRememberedSelection());
        settings.Close();
    } catch (const std::exception &failure) {
        showSettingsFailure(failure);
    }
}

void TfmMain::FormDestroy()
{
    m_context->State().outputLines.clear();
    SetProgramEnding(true);
    try {
        if (SettingsSession settings; settings.IsOpen()) {
            SaveWindowBounds(WidgetPlacement(*this, kFormName, WidgetPlacement::Border::Resizable));
            SaveLayoutLists();
            WriteDatabaseNames(DatabaseEntries());
            WriteRememberedSelection(
                {!IsSingleDatabaseMode(), platform::SplitLines(DatabaseListText())});
            settings.Close();
        }
    } catch (const std::exception &failure) {
        showSettingsFailure(failure);
    }
    SetProgramEnding(false);
    const std::string &outputFile = m_context->State().outputFile;
    if (!outputFile.empty())
        std::remove(outputFile.c_str()); // a file that cannot be deleted stays
}

void TfmMain::showSettingsFailure(const std::exception &failure)
{
    m_ui->ShowMessage(UserInterface::MessageKind::Error, failure.what(),
                      UserInterface::Buttons::Ok);
}

void TfmMain::BuildToolbar()
{
    m_toolbarButtons.clear();
    for (QToolButton *button : paButtons->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        delete button;

    std::vector<std::string> actionNames;
    for (const QAction *action : m_actionList)
        actionNames.push_back(action->objectName().toStdString());
    m_toolbarPlan = PlanToolbar(ReadToolbarValues(), actionNames);
    for (const ToolbarButton &place : m_toolbarPlan.buttons) {
        auto *button = new QToolButton(paButtons);
        QAction *action = m_actionList[static_cast<std::size_t>(place.actionIndex)];
        button->setObjectName(QStringLiteral("tb_") + action->objectName());
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFocusPolicy(Qt::TabFocus);
        button->show();
        m_toolbarButtons.push_back(button);
    }
    placeToolbarButtons();
    paButtons->setVisible(m_toolbarPlan.panelVisible);
    setReadingTabOrder();
}

// Tab goes through the controls as they are read: the toolbar's buttons row by row, then the
// database box or the list with its buttons, then the messages.
void TfmMain::setReadingTabOrder()
{
    std::vector<QWidget *> order(m_toolbarButtons.begin(), m_toolbarButtons.end());
    for (QWidget *control : std::initializer_list<QWidget *> {
             sbDatenbank, cbDatabase, sbDatenbankliste, sbDBAusVerzeichnis, meDBList, meInfo})
        order.push_back(control);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Buttons that would reach past the panel's right edge go into a further row; the panel grows by
// one row for each.
void TfmMain::placeToolbarButtons()
{
    const WrappedToolbar wrapped = WrapToolbar(m_toolbarPlan, paButtons->width());
    for (std::size_t i = 0; i < m_toolbarButtons.size(); ++i)
        m_toolbarButtons[i]->setGeometry(wrapped.places[i].left, wrapped.places[i].top,
                                         kToolbarButtonSize, kToolbarButtonSize);
    paButtons->setFixedHeight(39 + (wrapped.rows - 1) * kToolbarRowStep);
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == paButtons && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->oldSize().width() != paButtons->width())
        placeToolbarButtons();
    return QMainWindow::eventFilter(watched, event);
}

// A start from scripts/run, which lists the demo database, says in the messages list how to
// pick it: the database box starts empty.
void TfmMain::showDemoHint()
{
    const char *demo = std::getenv("WK_DEMO_DATABASE");
    if (!demo || !*demo)
        return;
    const std::vector<std::string> entries = DatabaseEntries();
    if (std::find(entries.begin(), entries.end(), demo) == entries.end())
        return;
    m_messages->Add(std::string("Demo: Wählen Sie die Demo-Datenbank ") + demo
                    + " im Feld unter \"Datenbank\" aus der Liste (Pfeil rechts im Feld) und "
                      "klicken Sie dann eine Aktion an, etwa \"Auf Fehler prüfen\".");
}

void TfmMain::restoreSelection(const RememberedSelection &selection)
{
    SetLinesBytes(*meDBList, selection.listLines);
    paFromList->setVisible(selection.listMode);
    paSingleDB->setVisible(!selection.listMode);
}

void TfmMain::sbDatenbankClick()
{
    paFromList->setVisible(!paFromList->isVisibleTo(this));
    paSingleDB->setVisible(!paSingleDB->isVisibleTo(this));
}

void TfmMain::setDatabaseEntries(std::vector<std::string> names)
{
    std::stable_sort(names.begin(), names.end(), DatabaseNameLess);
    cbDatabase->clear();
    for (const std::string &name : names)
        cbDatabase->addItem(ShownText(name), QByteArray::fromStdString(name));
    cbDatabase->setCurrentIndex(-1);
}

bool TfmMain::IsSingleDatabaseMode() const
{
    return paSingleDB->isVisibleTo(this);
}

std::string TfmMain::DatabaseText() const
{
    const int index = cbDatabase->currentIndex();
    if (index >= 0 && cbDatabase->currentText() == cbDatabase->itemText(index))
        return cbDatabase->itemData(index).toByteArray().toStdString();
    return TypedBytes(cbDatabase->currentText());
}

std::vector<std::string> TfmMain::DatabaseEntries() const
{
    std::vector<std::string> entries;
    for (int index = 0; index < cbDatabase->count(); ++index)
        entries.push_back(cbDatabase->itemData(index).toByteArray().toStdString());
    return entries;
}

void TfmMain::AddDatabaseEntry(const std::string &name)
{
    const QString text = cbDatabase->currentText(); // inserting must not change what was typed
    const auto position = static_cast<int>(SortedInsertPosition(DatabaseEntries(), name));
    cbDatabase->insertItem(position, ShownText(name), QByteArray::fromStdString(name));
    cbDatabase->setEditText(text);
    m_addedEntry = name;
}

// A name the run has just added stays among the entries only when it did not fail by itself.
void TfmMain::forgetFailedEntry()
{
    const std::string name = std::exchange(m_addedEntry, std::string());
    if (name.empty() || !NameItselfFails(name))
        return;
    const QString text = cbDatabase->currentText();
    const std::vector<std::string> entries = DatabaseEntries();
    const auto found = std::find(entries.begin(), entries.end(), name);
    if (found != entries.end())
        cbDatabase->removeItem(static_cast<int>(found - entries.begin()));
    cbDatabase->setEditText(text);
}

std::string TfmMain::DatabaseListText() const
{
    return TextBytes(*meDBList);
}

void TfmMain::sbDBAusVerzeichnisClick()
{
    if (const auto lines = TfmDBsFromDirectories::Execute())
        SetLinesBytes(*meDBList, *lines);
}

void TfmMain::Konfiguration1Click()
{
    MaintenanceState &state = m_context->State();
    ConfigFolders folders {state.toolsFolder, state.logFile, state.tempFolder, state.backupFolder,
                           state.outputFile};
    std::vector<ConfigAction> actions;
    for (const QAction *action : m_actionList)
        actions.push_back({action->objectName().toStdString(), action->text(),
                           !action->property("picture").toString().isEmpty()});

    int result = TfmConfig::mrCancel;
    {
        TfmConfig dialog(actions, folders); // without owner, released right after
        result = dialog.exec();
    }
    // Only "&Speichern" changes them; they take effect at once.
    state.toolsFolder = folders.toolsFolder;
    state.logFile = folders.logFile;
    state.tempFolder = folders.tempFolder;
    state.backupFolder = folders.backupFolder;
    state.outputFile = folders.outputFile;
    if (result != TfmConfig::mrOk)
        return;

    try {
        if (SettingsSession settings; settings.IsOpen()) {
            BuildToolbar();
            settings.Close();
        }
    } catch (const std::exception &failure) {
        showSettingsFailure(failure);
    }
}

// The handler of every per-database action. Those that throw every other user off ask first when
// someone is attached.
void TfmMain::runDatabaseAction(const DatabaseAction &action)
{
    runExclusively([this, &action] {
        if (action.asksBeforeDisconnecting
            && !ConfirmDisconnect(*m_context, DisconnectStepName(action), SelectedDatabases(*this)))
            return;
        RunOnSelection(*m_context, *this, action.operation);
    });
}

void TfmMain::acDoHealthExecute()
{
    runExclusively([this] {
        HealthThresholds thresholds;
        std::string history = kDefaultHealthHistory;
        try {
            if (SettingsSession settings; settings.IsOpen()) {
                thresholds = ReadHealthThresholds();
                history = ReadHealthHistoryFile();
                settings.Close();
            }
        } catch (const std::exception &failure) {
            showSettingsFailure(failure);
        }
        // The window shows the results at once; the summary is the last line of the messages.
        std::vector<DatabaseHealth> results = CheckHealthOfSelection(*m_context, *this, thresholds);
        if (results.empty())
            return;
        // The window reads again with the credentials of this run, also after the settings change.
        const MaintenanceState &state = m_context->State();
        TfmHealth *window = TfmHealth::Open(
            std::move(results), [user = state.adminUser, password = state.adminPassword,
                                 thresholds](const std::string &database) {
                return ReadDatabaseHealth(user, password, database, thresholds);
            });
        window->SetHistoryFile(history);
    });
}

namespace {

// The backup and restore dialogs, each offering the folder it was last confirmed with (kept in the
// program INI file) in place of the configured one.
class RememberingBackupDialogs : public BackupDialogs
{
public:
    explicit RememberingBackupDialogs(QWidget *parent) : m_dialogs(parent) { }

    bool AskBackupTarget(std::string &folder, bool &mirrorFolders) override
    {
        return ask(kLastBackupFolderKey, folder,
                   [&] { return m_dialogs.AskBackupTarget(folder, mirrorFolders); });
    }
    bool AskRestoreSource(std::string &folder, bool &mirrorFolders) override
    {
        return ask(kLastRestoreFolderKey, folder,
                   [&] { return m_dialogs.AskRestoreSource(folder, mirrorFolders); });
    }

private:
    static bool ask(const SettingKey &key, std::string &folder, const std::function<bool()> &dialog)
    {
        try {
            if (SettingsSession settings; settings.IsOpen()) {
                if (const std::string last = ReadLastFolder(key); !last.empty())
                    folder = last;
                settings.Close();
            }
        } catch (const std::exception &) {
            // The configured folder is offered; the store has said what went wrong.
        }
        const bool confirmed = dialog();
        if (!confirmed)
            return false;
        try {
            if (SettingsSession settings; settings.IsOpen()) {
                WriteLastFolder(key, folder);
                settings.Close();
            }
        } catch (const std::exception &) {
            // Not remembered; the run goes on.
        }
        return true;
    }

    QtBackupDialogs m_dialogs;
};

} // namespace

void TfmMain::acDoBackupExecute()
{
    runExclusively([this] {
        RememberingBackupDialogs dialogs(this);
        ::acDoBackupExecute(*m_context, *this, dialogs);
    });
}

void TfmMain::acDoRestoreExecute()
{
    runExclusively([this] {
        RememberingBackupDialogs dialogs(this);
        ::acDoRestoreExecute(*m_context, *this, dialogs);
    });
}

void TfmMain::acStopServerExecute()
{
    runExclusively([this] { StopServer(*m_context); });
}

void TfmMain::acStartServerExecute()
{
    runExclusively([this] { StartServer(*m_context); });
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        if (!m_closeAfterRun)
            askToStopForClosing();
        return;
    }
    TfmLogView::CloseAll();
    TfmHealth::CloseAll();
    QMainWindow::closeEvent(event);
}

// The question is whether the running tool is stopped now ("Ja": the run then brings the
// database back before the window closes), the database in work is finished first ("Nein", the
// default) or the request taken back ("Abbrechen": the program stays open, the run goes on). Once
// taken, the request is said in the messages list; no further database starts, and the window
// closes once the run has ended. A run that is being cancelled already is not asked about.
void TfmMain::askToStopForClosing()
{
    UserInterface::Answer answer = UserInterface::Answer::Yes;
    if (!m_context->CancelRequested()) {
        if (m_closeQuestionOpen)
            return;
        m_closeQuestionOpen = true;
        answer = m_ui->ShowMessage(UserInterface::MessageKind::Confirmation, kCloseQuestion,
                                   UserInterface::Buttons::YesNoCancel);
        m_closeQuestionOpen = false;
        if (answer == UserInterface::Answer::Cancel)
            return;
        if (!m_running) { // the run ended meanwhile
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        }
    }
    m_closeAfterRun = true;
    m_messages->Add(kCloseRequested);
    meInfo->repaint();
    if (m_context->CancelRequested())
        return;
    m_context->RequestStop();
    if (answer == UserInterface::Answer::Yes)
        cancelRun();
}

void TfmMain::askToCancelRun()
{
    if (!m_running || m_context->CancelRequested())
        return;
    if (m_ui->ShowMessage(UserInterface::MessageKind::Confirmation, kCancelQuestion,
                          UserInterface::Buttons::YesNoDefaultNo)
        == UserInterface::Answer::Yes)
        cancelRun();
}

void TfmMain::cancelRun()
{
    m_context->RequestCancel();
    ProgressWindow::ShowCancelling();
}

namespace {

// Gives the run back and enables the actions again, also when the work throws.
class RunningState
{
public:
    RunningState(bool &running, std::function<void(bool)> setActionsEnabled)
        : m_running(running), m_setActionsEnabled(std::move(setActionsEnabled))
    {
        m_running = true;
        m_setActionsEnabled(false);
    }
    ~RunningState()
    {
        m_setActionsEnabled(true);
        m_running = false;
    }
    RunningState(const RunningState &) = delete;
    RunningState &operator=(const RunningState &) = delete;

private:
    bool &m_running;
    std::function<void(bool)> m_setActionsEnabled;
};

} // namespace

namespace {

// The durations of an action's single runs, kept in the program INI file; a store that cannot be
// read or written keeps nothing, and the run goes on.
MaintenanceContext::RunDurations keptDurations(const std::string &action)
{
    return {[action](const std::string &database) -> std::optional<std::int64_t> {
                try {
                    SettingsSession settings;
                    if (!settings.IsOpen())
                        return std::nullopt;
                    const std::optional<std::int64_t> last = ReadLastDuration(action, database);
                    settings.Close();
                    return last;
                } catch (const std::exception &) {
                    return std::nullopt;
                }
            },
            [action](const std::string &database, std::int64_t milliseconds) {
                try {
                    if (SettingsSession settings; settings.IsOpen()) {
                        WriteLastDuration(action, database, milliseconds);
                        settings.Close();
                    }
                } catch (const std::exception &) {
                    // Not kept; the next run shows a busy bar.
                }
            }};
}

} // namespace

void TfmMain::runExclusively(const std::function<void()> &work)
{
    const ExclusiveRun run;
    if (!run.Taken() || m_running)
        return;
    m_context->ForgetStopRequest();
    // The single runs of the action that called follow the duration of its last one.
    const auto *action = qobject_cast<const QAction *>(sender());
    m_context->SetRunDurations(action && !action->objectName().isEmpty()
                                   ? keptDurations(action->objectName().toStdString())
                                   : MaintenanceContext::RunDurations {});
    {
        const RunningState state(m_running,
                                 [this](bool enabled) { setRunActionsEnabled(enabled); });
        work();
        forgetFailedEntry();
        // Input that the window held back while the tools ran reaches the disabled actions now
        // and is dropped, instead of starting the next run right after this one.
        m_ui->ProcessPendingMessages();
    }
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        close();
    }
}

void TfmMain::setRunActionsEnabled(bool enabled)
{
    // The log viewer and the program information stay at hand during a long run.
    for (QAction *action : m_actionList)
        if (action != acViewLog && action != acInfo)
            action->setEnabled(enabled);
    Konfiguration1->setEnabled(enabled);
    sbDBAusVerzeichnis->setEnabled(enabled);
}

void TfmMain::acViewLogExecute()
{
    // The viewer's message boxes belong to the viewer: with Qt's own boxes it makes its own user
    // interface on itself; a suite's recorder is handed on.
    TfmLogView::Open(m_context->State().logFile, m_ownUi ? nullptr : m_ui);
}
void TfmMain::acDeleteLogExecute()
{
    runExclusively([this] { DeleteLogFile(*m_context); });
}

void TfmMain::acInfoExecute()
{
    m_ui->ShowMessage(UserInterface::MessageKind::Information,
                      "Wartungskonsole\nVersion " WK_VERSION "\n\n"
                      "Die Wartungskonsole prüft, sichert, repariert und pflegt die Datenbanken "
                      "von Firebird- und InterBase-Servern.",
                      UserInterface::Buttons::Ok);
}
