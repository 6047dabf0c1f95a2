#include "runs/gui/QtUserInterface.h"

#include "runs/gui/ProgressWindow.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(UserInterface::MessageKind kind)
{
    switch (kind) {
    case UserInterface::MessageKind::Warning:
        return QMessageBox::Warning;
    case UserInterface::MessageKind::Error:
        return QMessageBox::Critical;
    case UserInterface::MessageKind::Information:
        return QMessageBox::Information;
    case UserInterface::MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(UserInterface::MessageKind kind)
{
    switch (kind) {
    case UserInterface::MessageKind::Warning:
        return QStringLiteral("Warnung");
    case UserInterface::MessageKind::Error:
        return QStringLiteral("Fehler");
    case UserInterface::MessageKind::Information:
        return QStringLiteral("Information");
    case UserInterface::MessageKind::Confirmation:
        return QStringLiteral("Bestätigen");
    }
    return {};
}

} // namespace

UserInterface::Answer QtUserInterface::ShowMessage(MessageKind kind, const std::string &text,
                                                   Buttons buttons)
{
    QMessageBox box(iconOf(kind), titleOf(kind), QString::fromLocal8Bit(text),
                    QMessageBox::NoButton, m_parent);
    if (buttons == Buttons::Ok) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return Answer::Ok;
    }
    QPushButton *yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

void QtUserInterface::ProcessPendingMessages()
{
    QCoreApplication::processEvents();
}

void QtUserInterface::RepaintWhileWaiting()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::ShowProgress(const std::string &message, int maximum, int startPosition)
{
    ProgressWindow::ShowProgress(message, maximum, startPosition, {}, m_parent);
}

void QtUserInterface::StepProgress(int steps)
{
    ProgressWindow::StepProgress(steps);
}

void QtUserInterface::CloseProgress()
{
    ProgressWindow::CloseProgress();
}
