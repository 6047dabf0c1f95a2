#include "operations/gui/BackupDialogStyle.h"

#include "settings/gui/CaptionFit.h"
#include "settings/gui/DialogKeys.h"
#include "settings/gui/WidgetPlacement.h"

#include <QDialog>
#include <QStyle>
#include <QToolButton>

void ApplyBackupDialogStyle(QDialog *dialog, QToolButton *start, QToolButton *cancel)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(dialog->size());
    start->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogOkButton));
    cancel->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogCancelButton));
    FitCaptionsInPlace(*dialog);
    PressDefaultOnReturn(*dialog, *start);
}

void RestoreDialogPosition(QDialog *dialog)
{
    WidgetPlacement placement(*dialog, dialog->objectName().toStdString(),
                              WidgetPlacement::Border::Fixed);
    RestoreWindowPosition(placement);
}

void SaveDialogPosition(QDialog *dialog)
{
    const WidgetPlacement placement(*dialog, dialog->objectName().toStdString(),
                                    WidgetPlacement::Border::Fixed);
    SaveWindowPosition(placement);
}
