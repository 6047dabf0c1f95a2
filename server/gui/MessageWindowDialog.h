#pragma once

#include <QDialog>

class QLabel;

// The message window of a backup service run: a small dialog without title-bar buttons, centred on
// the screen, with one centred, word-wrapping label laMSG.
class MessageWindowDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageWindowDialog(const QString &caption, const QString &text);

    QLabel *laMSG() const { return m_laMSG; }

private:
    QLabel *m_laMSG;
};
