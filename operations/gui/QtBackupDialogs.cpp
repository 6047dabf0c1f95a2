#include "operations/gui/QtBackupDialogs.h"

#include "operations/gui/TfmBackup.h"
#include "operations/gui/TfmRestore.h"
#include "settings/gui/TextBytes.h"

#include <QCheckBox>
#include <QLineEdit>

bool QtBackupDialogs::AskBackupTarget(std::string &folder, bool &mirrorFolders)
{
    TfmBackup dialog(m_parent);
    dialog.setWindowTitle("Sichern Datenbank");
    SetTextBytes(*dialog.edOrdner(), folder);
    dialog.cbStruktur()->setChecked(mirrorFolders);
    const bool ok = dialog.exec() == QDialog::Accepted;
    folder = TextBytes(*dialog.edOrdner());
    mirrorFolders = dialog.cbStruktur()->isChecked();
    return ok;
}

bool QtBackupDialogs::AskRestoreSource(std::string &folder, bool &mirrorFolders)
{
    TfmRestore dialog(folder, m_parent);
    dialog.cbStruktur()->setChecked(mirrorFolders);
    const bool ok = dialog.exec() == QDialog::Accepted;
    folder = TextBytes(*dialog.edBackup());
    mirrorFolders = dialog.cbStruktur()->isChecked();
    return ok;
}
