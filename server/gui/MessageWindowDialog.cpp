#include "server/gui/MessageWindowDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

MessageWindowDialog::MessageWindowDialog(const QString &caption, const QString &text)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_laMSG(new QLabel(text, this))
{
    setObjectName("fmMessageWindow");
    setWindowTitle(caption);
    setFixedSize(247, 34);
    m_laMSG->setObjectName("laMSG");
    m_laMSG->setGeometry(4, 4, 239, 26);
    m_laMSG->setAlignment(Qt::AlignCenter);
    m_laMSG->setWordWrap(true);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
