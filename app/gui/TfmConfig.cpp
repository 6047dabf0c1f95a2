#include "app/gui/TfmConfig.h"

#include "app/MainWindowRules.h"
#include "platform/FolderText.h"
#include "platform/TextRules.h"
#include "settings/IniValues.h"
#include "settings/SettingsSession.h"
#include "settings/SettingsStore.h"
#include "settings/gui/CaptionFit.h"
#include "settings/gui/DialogKeys.h"
#include "settings/gui/FormFont.h"
#include "settings/gui/TextBytes.h"
#include "settings/gui/WidgetPlacement.h"
#include "ui_TfmConfig.h"

#include <QFont>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>

#include <algorithm>
#include <exception>

// Resources of a static library are linked in only when something names them.
static void initConfigResources()
{
    Q_INIT_RESOURCE(TfmConfig);
}

namespace {

constexpr const char *kSeparatorValue = "-";
// Where an entry keeps the name of its action (bytes); the separator has none.
constexpr int kActionNameRole = Qt::UserRole;

std::string actionName(const QListWidgetItem &entry)
{
    return entry.data(kActionNameRole).toByteArray().toStdString();
}

} // namespace

TfmConfig::TfmConfig(const std::vector<ConfigAction> &actionList, ConfigFolders &folders,
                     QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfmConfig>()), m_folders(folders)
{
    initConfigResources();
    m_ui->setupUi(this);
    setFont(FormFont());
    // A fixed dialog border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(447, 299);
    setModal(true);

    connect(m_ui->sbOK, &QToolButton::clicked, this, &TfmConfig::sbOKClick);
    connect(m_ui->sbCancel, &QToolButton::clicked, this, &TfmConfig::sbCancelClick);
    connect(m_ui->sbAdd, &QToolButton::clicked, this, &TfmConfig::sbAddClick);
    connect(m_ui->sbRemove, &QToolButton::clicked, this, &TfmConfig::sbRemoveClick);
    connect(m_ui->sbUp, &QToolButton::clicked, this, &TfmConfig::sbUpClick);
    connect(m_ui->sbDown, &QToolButton::clicked, this, &TfmConfig::sbDownClick);
    connect(m_ui->lbAvail, &QListWidget::itemDoubleClicked, this, &TfmConfig::sbAddClick);
    connect(m_ui->lbUse, &QListWidget::itemDoubleClicked, this, &TfmConfig::sbRemoveClick);
    for (QListWidget *list : {m_ui->lbAvail, m_ui->lbUse}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // A click, and a selection changed by the keyboard.
        connect(list, &QListWidget::clicked, this, &TfmConfig::UpdateClick);
        connect(list, &QListWidget::itemSelectionChanged, this, &TfmConfig::UpdateClick);
        connect(list, &QListWidget::currentRowChanged, this, &TfmConfig::UpdateClick);
    }

    FormCreate(actionList);
    fitToCaptions();
    PressDefaultOnReturn(*this, *m_ui->sbOK);
    setReadingTabOrder();
}

// Tab goes from the page tabs through the fields of the page shown, as they are read, to the two
// buttons at the bottom and back to the tabs.
void TfmConfig::setReadingTabOrder()
{
    QWidget *order[] = {m_ui->pc->findChild<QTabBar *>(),
                        m_ui->edIBBin,
                        m_ui->edIBLog,
                        m_ui->edBackup,
                        m_ui->edTemp,
                        m_ui->cbTemp,
                        m_ui->edOutput,
                        m_ui->cbOutput,
                        m_ui->lbAvail,
                        m_ui->sbAdd,
                        m_ui->sbRemove,
                        m_ui->sbUp,
                        m_ui->sbDown,
                        m_ui->lbUse,
                        m_ui->sbOK,
                        m_ui->sbCancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Both button lists show every entry whole (an entry may move from one to the other), and no
// caption is cut; the dialog keeps its given size where all of this fits.
void TfmConfig::fitToCaptions()
{
    int widest = 0;
    for (QListWidget *list : {m_ui->lbAvail, m_ui->lbUse})
        widest = std::max(widest, list->sizeHintForColumn(0));
    for (QListWidget *list : {m_ui->lbAvail, m_ui->lbUse})
        list->setMinimumWidth(widest + 2 * list->frameWidth()
                              + list->verticalScrollBar()->sizeHint().width() + 4);
    FitWindowToLayout(*this, QSize(447, 299));
}

TfmConfig::~TfmConfig() = default;

void TfmConfig::FormCreate(const std::vector<ConfigAction> &actionList)
{
    WidgetPlacement placement(*this, kFormName, WidgetPlacement::Border::Fixed);
    RestoreWindowPosition(placement);

    // Each field keeps the bytes it shows, so that a folder it cannot show exactly (a name in code
    // page 1252 on a UTF-8 system) is saved unchanged while the user leaves it alone.
    SetTextBytes(*m_ui->edIBLog, m_folders.logFile);
    SetTextBytes(*m_ui->edIBBin, m_folders.toolsFolder);
    SetTextBytes(*m_ui->edTemp, m_folders.tempFolder);
    SetTextBytes(*m_ui->edBackup, m_folders.backupFolder);
    SetTextBytes(*m_ui->edOutput, m_folders.outputFile);
    m_ui->pc->setCurrentWidget(m_ui->tsAllgemein);

    fillAvailableList(actionList);
    try {
        if (SettingsSession settings; settings.IsOpen()) {
            std::vector<std::string> entries;
            ReadSettingSection(kToolbarSection, entries);
            placeUsedButtons(EntryValues(entries));
            settings.Close();
        }
        // Otherwise the store has shown its warning: nothing is in use, everything available.
    } catch (const std::exception &failure) {
        ShowSettingsError(failure.what());
    }
    UpdateButtonStates();
}

void TfmConfig::fillAvailableList(const std::vector<ConfigAction> &actionList)
{
    m_ui->lbAvail->addItem(separatorEntry());
    for (const ConfigAction &action : actionList) {
        if (!action.hasPicture)
            continue;
        QString caption = action.caption;
        caption.remove(QLatin1Char('&'));
        auto *entry = new QListWidgetItem(caption);
        entry->setData(kActionNameRole, QByteArray::fromStdString(action.name));
        m_ui->lbAvail->addItem(entry);
    }
}

void TfmConfig::placeUsedButtons(const std::vector<std::string> &values)
{
    QListWidget &available = *m_ui->lbAvail;
    for (const std::string &value : values) {
        if (value == kSeparatorValue) {
            m_ui->lbUse->addItem(separatorEntry());
            continue;
        }
        // The available list's own separator (row 0) is never matched. An action already placed
        // is no longer available, so a second mention of it is skipped like an unknown name.
        const std::string wanted = platform::AsciiUpperText(value);
        for (int row = 1; row < available.count(); ++row) {
            if (platform::AsciiUpperText(actionName(*available.item(row))) == wanted) {
                m_ui->lbUse->addItem(available.takeItem(row));
                break;
            }
        }
    }
    clearSelection(available);
}

void TfmConfig::UpdateClick()
{
    UpdateButtonStates();
}

void TfmConfig::UpdateButtonStates()
{
    const int available = selectedRow(*m_ui->lbAvail);
    const int used = selectedRow(*m_ui->lbUse);
    m_ui->sbAdd->setEnabled(m_ui->lbAvail->count() > 0 && available >= 0);
    m_ui->sbRemove->setEnabled(m_ui->lbUse->count() > 0 && used >= 0);
    m_ui->sbUp->setEnabled(used >= 1);
    m_ui->sbDown->setEnabled(used >= 0 && used < m_ui->lbUse->count() - 1);
}

void TfmConfig::sbAddClick()
{
    QListWidget &available = *m_ui->lbAvail;
    const int row = selectedRow(available);
    if (row >= 0) {
        m_ui->lbUse->addItem(copyOf(*available.item(row)));
        // The separator at the top stays, so it can be added any number of times.
        if (row != 0) {
            delete available.takeItem(row);
            clearSelection(available);
        }
    }
    UpdateButtonStates();
}

void TfmConfig::sbRemoveClick()
{
    QListWidget &used = *m_ui->lbUse;
    const int row = selectedRow(used);
    if (row >= 0) {
        QListWidgetItem *entry = used.takeItem(row);
        if (isSeparator(*entry))
            delete entry; // the available list keeps its one separator at the top
        else
            m_ui->lbAvail->addItem(entry);
        clearSelection(used);
    }
    UpdateButtonStates();
}

void TfmConfig::sbUpClick()
{
    moveUsedEntry(-1);
}

void TfmConfig::sbDownClick()
{
    moveUsedEntry(+1);
}

void TfmConfig::moveUsedEntry(int step)
{
    QListWidget &used = *m_ui->lbUse;
    const int row = selectedRow(used);
    const int target = row + step;
    // The button states keep the ends from moving out; a direct call is held to them too.
    if (row >= 0 && target >= 0 && target < used.count()) {
        QListWidgetItem *entry = used.takeItem(row);
        used.insertItem(target, entry);
        used.setCurrentItem(entry, QItemSelectionModel::ClearAndSelect);
    }
    UpdateButtonStates();
}

void TfmConfig::sbOKClick()
{
    // The texts apply for the rest of the run whatever happens below. Command lines join the tools
    // folder directly to a tool's name, hence its trailing separator.
    m_folders.logFile = TextBytes(*m_ui->edIBLog);
    m_folders.toolsFolder = TextBytes(*m_ui->edIBBin);
    m_folders.tempFolder = TextBytes(*m_ui->edTemp);
    m_folders.backupFolder = TextBytes(*m_ui->edBackup);
    m_folders.outputFile = TextBytes(*m_ui->edOutput);
    AddTrailingBackslash(m_folders.toolsFolder);

    try {
        if (SettingsSession settings; settings.IsOpen()) {
            writeButtonsSection();
            if (m_ui->cbTemp->isChecked())
                WriteSetting(kTempFolderKey, m_folders.tempFolder);
            if (m_ui->cbOutput->isChecked())
                WriteSetting(kOutputFileKey, m_folders.outputFile);
            WriteSetting(kToolsFolderKey, m_folders.toolsFolder);
            WriteSetting(kServerLogFileKey, m_folders.logFile);
            WriteSetting(kBackupFolderKey, m_folders.backupFolder);
            settings.Close();
        }
        // Otherwise the store has shown its warning and nothing is saved.
    } catch (const std::exception &failure) {
        ShowSettingsError(failure.what());
    }
    done(mrOk);
}

void TfmConfig::writeButtonsSection() const
{
    EraseSettingSection(kToolbarSection);
    const QListWidget &used = *m_ui->lbUse;
    for (int row = 0; row < used.count(); ++row) {
        const QListWidgetItem &entry = *used.item(row);
        WriteSettingEntry(kToolbarSection, std::to_string(row + 1),
                          isSeparator(entry) ? kSeparatorValue : actionName(entry));
    }
    if (used.count() == 0) {
        // No toolbar at all is kept as an empty section, not as a missing one.
        std::vector<std::string> none;
        ReadSettingSection(kToolbarSection, none);
    }
}

void TfmConfig::sbCancelClick()
{
    done(mrCancel);
}

void TfmConfig::reject()
{
    // The system menu's close and Escape count as "&Abbrechen".
    done(mrCancel);
}

void TfmConfig::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfmConfig::FormClose()
{
    WidgetPlacement placement(*this, kFormName, WidgetPlacement::Border::Fixed);
    SaveWindowPosition(placement);
}

int TfmConfig::selectedRow(const QListWidget &list)
{
    const QListWidgetItem *current = list.currentItem();
    return current && current->isSelected() ? list.row(current) : -1;
}

void TfmConfig::clearSelection(QListWidget &list)
{
    list.clearSelection();
    list.setCurrentItem(nullptr);
}

QListWidgetItem *TfmConfig::copyOf(const QListWidgetItem &entry)
{
    return new QListWidgetItem(entry);
}

QListWidgetItem *TfmConfig::separatorEntry()
{
    return new QListWidgetItem(QString::fromLatin1(kSeparatorText));
}

bool TfmConfig::isSeparator(const QListWidgetItem &entry)
{
    return entry.text() == QLatin1String(kSeparatorText);
}
