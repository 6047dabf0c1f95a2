#include "runs/gui/QtUserInterface.h"

#include "runs/gui/ProgressWindow.h"

#include <QApplication>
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

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Drops user input meant for any window but the progress window and the modal box it may have
// opened, for as long as it exists.
class ProgressInputOnly : public QObject
{
public:
    explicit ProgressInputOnly(QWidget &progress) : m_progress(progress)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ProgressInputOnly() override { QCoreApplication::instance()->removeEventFilter(this); }
    ProgressInputOnly(const ProgressInputOnly &) = delete;
    ProgressInputOnly &operator=(const ProgressInputOnly &) = delete;

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const auto *widget = qobject_cast<QWidget *>(receiver);
        if (!widget || !isUserInput(event->type()))
            return false;
        const QWidget *window = widget->window();
        return window != &m_progress && window != QApplication::activeModalWidget();
    }

private:
    QWidget &m_progress;
};

} // namespace

// A box raised during a run belongs to the progress window, which stays on top of the program's
// windows: the box is modal to it and lies above it, so its buttons can be seen and clicked.
UserInterface::Answer QtUserInterface::ShowMessage(MessageKind kind, const std::string &text,
                                                   Buttons buttons)
{
    QWidget *owner = m_parent;
    Qt::WindowFlags flags = Qt::Dialog;
    if (ProgressWindow *progress = ProgressWindow::ShowNow()) {
        owner = progress;
        flags |= Qt::WindowStaysOnTopHint;
    }
    QMessageBox box(iconOf(kind), titleOf(kind), QString::fromLocal8Bit(text),
                    QMessageBox::NoButton, owner, flags);
    if (buttons == Buttons::Ok) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return Answer::Ok;
    }
    QPushButton *yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    QPushButton *cancel = buttons == Buttons::YesNoCancel
                              ? box.addButton(QStringLiteral("&Abbrechen"), QMessageBox::RejectRole)
                              : nullptr;
    box.setDefaultButton(buttons == Buttons::YesNo ? yes : no);
    box.setEscapeButton(cancel ? cancel : no);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    return cancel && box.clickedButton() == cancel ? Answer::Cancel : Answer::No;
}

void QtUserInterface::ProcessPendingMessages()
{
    QCoreApplication::processEvents();
}

// While a tool runs, the progress window (and a box it opens) takes input; every other window
// only repaints.
void QtUserInterface::RepaintWhileWaiting()
{
    ProgressWindow *progress = ProgressWindow::Current();
    if (!progress || !progress->isVisible()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    const ProgressInputOnly gate(*progress);
    QCoreApplication::processEvents();
}

void QtUserInterface::ShowProgress(const std::string &message, int maximum, int startPosition)
{
    ProgressWindow::ShowProgress(message, maximum, startPosition, {}, m_parent, m_onCancel);
}

void QtUserInterface::ShowProgressStep(const std::string &step)
{
    ProgressWindow::ShowStep(step);
}

void QtUserInterface::ExpectProgressDuration(std::int64_t milliseconds)
{
    ProgressWindow::ExpectDuration(milliseconds);
}

void QtUserInterface::StepProgress(int steps)
{
    ProgressWindow::StepProgress(steps);
}

void QtUserInterface::CloseProgress()
{
    ProgressWindow::CloseProgress();
}
