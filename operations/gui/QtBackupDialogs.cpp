#include "operations/gui/QtBackupDialogs.h"

#include "operations/gui/TfmBackup.h"
#include "operations/gui/TfmRestore.h"

#include <QCheckBox>
#include <QLineEdit>

bool QtBackupDialogs::AskBackupTarget(std::string &folder, bool &mirrorFolders)
{
    TfmBackup dialog(m_parent);
    dialog.setWindowTitle("Sichern Datenbank");
    dialog.edOrdner()->setText(QString::fromLocal8Bit(folder));
    dialog.cbStruktur()->setChecked(mirrorFolders);
    const bool ok = dialog.exec() == QDialog::Accepted;
    folder = dialog.edOrdner()->text().toLocal8Bit().toStdString();
    mirrorFolders = dialog.cbStruktur()->isChecked();
    return ok;
}

bool QtBackupDialogs::AskRestoreSource(std::string &folder, bool &mirrorFolders)
{
    TfmRestore dialog(folder, m_parent);
    dialog.cbStruktur()->setChecked(mirrorFolders);
    const bool ok = dialog.exec() == QDialog::Accepted;
    folder = dialog.edBackup()->text().toLocal8Bit().toStdString();
    mirrorFolders = dialog.cbStruktur()->isChecked();
    return ok;
}
