#include "runs/gui/ProgressWindow.h"

#include "settings/gui/CaptionFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace {

QPointer<ProgressWindow> &openWindow()
{
    static QPointer<ProgressWindow> window;
    return window;
}

void centreOnScreen(QWidget &window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->geometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace

ProgressWindow::ProgressWindow(const std::string &message, int maximum, int startPosition,
                               ProgressEstimate::Clock clock, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowStaysOnTopHint),
      m_estimate(maximum, startPosition, std::move(clock)),
      m_message(new QLabel(this)),
      m_remainingTime(new QLabel(this)),
      m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("fmProgress"));
    setWindowTitle(QStringLiteral("Fortschritt"));
    setModal(false);
    setFixedSize(247, 74);

    m_message->setObjectName(QStringLiteral("laMSG"));
    m_message->setGeometry(4, 4, 239, 13);
    m_message->setText(QString::fromLocal8Bit(message));

    m_remainingTime->setObjectName(QStringLiteral("laRemainingTime"));
    m_remainingTime->setGeometry(4, 24, 239, 13);
    m_remainingTime->setText(QString::fromLocal8Bit(ProgressEstimate::kUnknownText));

    m_bar->setGeometry(4, 44, 237, 21);
    m_bar->setRange(0, maximum);
    m_bar->setValue(m_estimate.Position());
    m_bar->setTextVisible(false);
    FitCaptionsInPlace(*this); // a long message widens the window
}

void ProgressWindow::ShowProgress(const std::string &message, int maximum, int startPosition,
                                  ProgressEstimate::Clock clock, QWidget *owner)
{
    if (openWindow() || maximum < 1)
        return;
    auto *window = new ProgressWindow(message, maximum, startPosition, std::move(clock), owner);
    openWindow() = window;
    centreOnScreen(*window);
    window->show();
    window->repaint();
    QApplication::processEvents();
    window->m_estimate.Start();
}

void ProgressWindow::StepProgress(int steps)
{
    if (ProgressWindow *window = openWindow())
        window->step(steps);
}

void ProgressWindow::step(int steps)
{
    const std::optional<std::string> text = m_estimate.Step(steps);
    m_bar->setValue(m_estimate.Position());
    if (!text)
        return;
    m_remainingTime->setText(QString::fromLocal8Bit(*text));
    m_remainingTime->repaint();
    QApplication::processEvents();
}

void ProgressWindow::CloseProgress()
{
    ProgressWindow *window = openWindow();
    if (!window)
        return;
    openWindow() = nullptr;
    window->hide();
    window->deleteLater();
}

ProgressWindow *ProgressWindow::Current()
{
    return openWindow();
}
