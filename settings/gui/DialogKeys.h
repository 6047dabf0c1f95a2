#pragma once

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

class QAbstractButton;
class QDialog;

// The desktop's keys in a dialog whose buttons are tool buttons (which Qt does not press on
// Return): Return and Enter press the button that has the focus, anywhere else in the dialog its
// default button.
void PressDefaultOnReturn(QDialog &dialog, QAbstractButton &defaultButton);

// The keys of a tool window (log viewer, health window): Escape closes it, F5 calls refresh.
template<typename Refresh>
void AddToolWindowKeys(QWidget &window, Refresh refresh)
{
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), &window), &QShortcut::activated,
                     &window, &QWidget::close);
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), &window), &QShortcut::activated,
                     &window, refresh);
}
