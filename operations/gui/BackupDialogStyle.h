#pragma once

class QDialog;
class QToolButton;

// What TfmBackup and TfmRestore share: a fixed dialog border with only the system menu, and the
// pictures of their two flat buttons, right of the text. A caption that does not fit on this
// platform's fonts widens its control, and the dialog where it must (FitCaptionsInPlace).
void ApplyBackupDialogStyle(QDialog *dialog, QToolButton *start, QToolButton *cancel);

// Places the dialog from its saved position (or centres it), and records its position, under its
// form name.
void RestoreDialogPosition(QDialog *dialog);
void SaveDialogPosition(QDialog *dialog);
