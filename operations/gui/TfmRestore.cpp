#include "operations/gui/TfmRestore.h"

#include "operations/gui/BackupDialogStyle.h"
#include "settings/gui/TextBytes.h"
#include "ui_TfmRestore.h"

TfmRestore::TfmRestore(const std::string &backupFolder, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfmRestore>())
{
    m_ui->setupUi(this);
    ApplyBackupDialogStyle(this, m_ui->sbBakupStart, m_ui->sbBakupCancel);
    connect(m_ui->sbBakupStart, &QToolButton::clicked, this, &TfmRestore::sbBakupStartClick);
    connect(m_ui->sbBakupCancel, &QToolButton::clicked, this, &TfmRestore::sbBakupCancelClick);
    FormCreate(backupFolder);
}

TfmRestore::~TfmRestore()
{
    FormDestroy();
}

QLineEdit *TfmRestore::edBackup() const
{
    return m_ui->edBackup;
}

QCheckBox *TfmRestore::cbStruktur() const
{
    return m_ui->cbStruktur;
}

void TfmRestore::FormCreate(const std::string &backupFolder)
{
    RestoreDialogPosition(this);
    SetTextBytes(*m_ui->edBackup, backupFolder);
}

void TfmRestore::FormDestroy()
{
    SaveDialogPosition(this);
}

void TfmRestore::sbBakupStartClick()
{
    accept();
}

void TfmRestore::sbBakupCancelClick()
{
    reject();
}
