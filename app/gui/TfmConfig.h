#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace Ui {
class TfmConfig;
}

// One of the main window's actions as the configuration dialog offers it for the toolbar.
struct ConfigAction
{
    std::string name; // as written to section Buttons, e.g. "acDoValidate"
    QString caption; // the action's caption; its "&" accelerators are not shown
    bool hasPicture = true; // an action without a picture cannot be a button and is not offered
};

// The five folders and files of the main window that the dialog changes.
struct ConfigFolders
{
    std::string toolsFolder;
    std::string logFile;
    std::string tempFolder;
    std::string backupFolder;
    std::string outputFile;
};

// The configuration dialog (form name fmConfig): the main window's folders and files on the page
// "Lokale Einstellungen", the toolbar's buttons on the page "Schaltflächen". It is created for one
// use and shown modally:
//
//     ConfigFolders folders = ...;           // the main window's present values
//     TfmConfig dialog(actions, folders);    // reads section Buttons (FormCreate)
//     const int result = dialog.exec();      // TfmConfig::mrOk or TfmConfig::mrCancel
//     ...take `folders` back...              // changed only by "&Speichern"
//     if (result == TfmConfig::mrOk) ...rebuild the toolbar from section Buttons...
//
// "&Speichern" puts the edited texts into `folders` (the tools folder with a trailing separator)
// and writes section Buttons, Path, Logfile and BackupPath, and TempPath and OutputText only when
// their "Speichern" box is ticked. Without settings files the folders still change and nothing is
// saved. However the dialog closes, its position is recorded under fmConfig.
class TfmConfig : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *kFormName = "fmConfig";
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2; // also closing from the system menu or with Escape
    // The text of a separator entry in both lists; "-" in section Buttons.
    static constexpr const char *kSeparatorText = "----------";

    // `actionList` in the main window's order; `folders` must outlive the dialog.
    TfmConfig(const std::vector<ConfigAction> &actionList, ConfigFolders &folders,
              QWidget *parent = nullptr);
    ~TfmConfig() override;

    void done(int result) override;
    void reject() override;

public slots:
    void sbOKClick();
    void sbCancelClick();
    void sbAddClick();
    void sbRemoveClick();
    void sbUpClick();
    void sbDownClick();
    void UpdateClick();
    void UpdateButtonStates();

private:
    void FormCreate(const std::vector<ConfigAction> &actionList);
    void FormClose();

    void fillAvailableList(const std::vector<ConfigAction> &actionList);
    void placeUsedButtons(const std::vector<std::string> &values);
    void writeButtonsSection() const;
    void fitToCaptions();
    void setReadingTabOrder();
    void moveUsedEntry(int step);

    static int selectedRow(const QListWidget &list);
    static void clearSelection(QListWidget &list);
    static QListWidgetItem *copyOf(const QListWidgetItem &entry);
    static QListWidgetItem *separatorEntry();
    static bool isSeparator(const QListWidgetItem &entry);

    std::unique_ptr<Ui::TfmConfig> m_ui;
    ConfigFolders &m_folders;
};
