#include "operations/gui/TfmBackup.h"

#include "operations/gui/BackupDialogStyle.h"
#include "ui_TfmBackup.h"

TfmBackup::TfmBackup(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TfmBackup>())
{
    m_ui->setupUi(this);
    ApplyBackupDialogStyle(this, m_ui->sbBakupStart, m_ui->sbBakupCancel);
    connect(m_ui->sbBakupStart, &QToolButton::clicked, this, &TfmBackup::sbBakupStartClick);
    connect(m_ui->sbBakupCancel, &QToolButton::clicked, this, &TfmBackup::sbBakupCancelClick);
    FormCreate();
}

TfmBackup::~TfmBackup()
{
    FormDestroy();
}

QLineEdit *TfmBackup::edOrdner() const
{
    return m_ui->edOrdner;
}

QCheckBox *TfmBackup::cbStruktur() const
{
    return m_ui->cbStruktur;
}

void TfmBackup::FormCreate()
{
    RestoreDialogPosition(this);
}

void TfmBackup::FormDestroy()
{
    SaveDialogPosition(this);
}

void TfmBackup::sbBakupStartClick()
{
    accept();
}

void TfmBackup::sbBakupCancelClick()
{
    reject();
}
