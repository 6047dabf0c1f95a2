#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;

namespace Ui {
class TfmBackup;
}

// Asks for the folder that backups go into and whether the databases' folders are mirrored below
// it. Keeps its place on the screen between runs (form name fmBackup).
class TfmBackup : public QDialog
{
    Q_OBJECT

public:
    explicit TfmBackup(QWidget *parent = nullptr);
    ~TfmBackup() override;

    QLineEdit *edOrdner() const;
    QCheckBox *cbStruktur() const;

private:
    void FormCreate();
    void FormDestroy();
    void sbBakupStartClick();
    void sbBakupCancelClick();

    std::unique_ptr<Ui::TfmBackup> m_ui;
};
