#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;

namespace Ui {
class TfmRestore;
}

// Asks for the folder that backups are restored from and whether they lie in mirrored folders.
// Starts with the backup folder; keeps its place on the screen between runs (form name fmRestore).
class TfmRestore : public QDialog
{
    Q_OBJECT

public:
    explicit TfmRestore(const std::string &backupFolder, QWidget *parent = nullptr);
    ~TfmRestore() override;

    QLineEdit *edBackup() const;
    QCheckBox *cbStruktur() const;

private:
    void FormCreate(const std::string &backupFolder);
    void FormDestroy();
    void sbBakupStartClick();
    void sbBakupCancelClick();

    std::unique_ptr<Ui::TfmRestore> m_ui;
};
