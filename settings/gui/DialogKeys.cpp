#include "settings/gui/DialogKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace {

class ReturnPresses : public QObject
{
public:
    ReturnPresses(QDialog &dialog, QAbstractButton &defaultButton)
        : QObject(&dialog), m_defaultButton(&defaultButton)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QAbstractButton *pressed = focused ? focused : m_defaultButton.data();
        if (!pressed || !pressed->isEnabled())
            return false;
        pressed->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_defaultButton;
};

} // namespace

void PressDefaultOnReturn(QDialog &dialog, QAbstractButton &defaultButton)
{
    dialog.installEventFilter(new ReturnPresses(dialog, defaultButton));
}
