#pragma once

#include "operations/BackupActions.h"

class QWidget;

// The backup and restore actions' questions as the dialogs TfmBackup and TfmRestore, each created
// for one use and released after it.
class QtBackupDialogs : public BackupDialogs
{
public:
    explicit QtBackupDialogs(QWidget *parent) : m_parent(parent) { }

    bool AskBackupTarget(std::string &folder, bool &mirrorFolders) override;
    bool AskRestoreSource(std::string &folder, bool &mirrorFolders) override;

private:
    QWidget *m_parent;
};
