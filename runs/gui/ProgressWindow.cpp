/*
 * Keeps one progress window for the whole program and feeds its bar and labels from a
 * ProgressEstimate. The static calls that advance, change or close the window find it through one
 * shared pointer and do nothing while that is empty, so a run may report whether or not a window
 * is open. ShowProgress has to come first; steps, an expected duration and a half-second timer
 * then all end in showPosition, which chooses what the bar shows. CloseProgress empties the
 * pointer before the window is deleted.
 */
#include "runs/gui/ProgressWindow.h"

#include "settings/gui/CaptionFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 140;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 26;
// The bar's steps while it follows an expected duration.
constexpr int kExpectedSteps = 1000;

// A QPointer turns null by itself when the window is destroyed, for instance together with its
// owner, so no call reaches a dead window.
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

// Builds the window hidden. The flags name a title but no close button. The elapsed time counts
// from here, while ShowProgress starts the estimate only after pending events are handled.
ProgressWindow::ProgressWindow(const std::string &message, int maximum, int startPosition,
                               ProgressEstimate::Clock clock, QWidget *owner,
                               std::function<void()> onCancel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowStaysOnTopHint),
      m_estimate(maximum, startPosition, std::move(clock)),
      m_onCancel(std::move(onCancel)),
      m_message(new QLabel(this)),
      m_remainingTime(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_step(new QLabel(this)),
      m_elapsedTime(new QLabel(this)),
      m_cancel(new QPushButton(QStringLiteral("&Abbrechen"), this)),
      m_clockTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("fmProgress"));
    setWindowTitle(QStringLiteral("Fortschritt"));
    setModal(false);
    setFixedSize(kWidth, kHeight);

    m_message->setObjectName(QStringLiteral("laMSG"));
    m_message->setGeometry(4, 4, kWidth - 8, 13);
    m_message->setText(QString::fromLocal8Bit(message));

    m_remainingTime->setObjectName(QStringLiteral("laRemainingTime"));
    m_remainingTime->setGeometry(4, 24, kWidth - 8, 13);
    m_remainingTime->setText(QString::fromLocal8Bit(ProgressEstimate::kUnknownText));

    m_bar->setGeometry(4, 44, kWidth - 8, 21);
    m_bar->setTextVisible(false);
    showPosition();

    m_step->setObjectName(QStringLiteral("laStep"));
    m_step->setGeometry(4, 72, kWidth - 8, 13);
    m_elapsedTime->setObjectName(QStringLiteral("laElapsedTime"));
    m_elapsedTime->setGeometry(4, 90, kWidth - 8, 13);
    m_elapsedTime->setText(ElapsedText(0));

    m_cancel->setObjectName(QStringLiteral("btCancel"));
    m_cancel->setGeometry(kWidth - 4 - kButtonWidth, kHeight - 6 - kButtonHeight, kButtonWidth,
                          kButtonHeight);
    // As an auto-default button of a dialog it could be pressed by Enter, which would cancel the
    // run.
    m_cancel->setAutoDefault(false);
    m_cancel->setVisible(static_cast<bool>(m_onCancel));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    FitCaptionsInPlace(*this); // a long message widens the window

    m_elapsed.start();
    // Twice a second, so that a slightly late tick does not make the seconds display skip a value.
    m_clockTimer->setInterval(500);
    connect(m_clockTimer, &QTimer::timeout, this, &ProgressWindow::refreshElapsedTime);
    m_clockTimer->start();
}

// Hours are neither padded nor wrapped at 24: 3,725,000 ms are 3725 s and give "Laufzeit:
// 1:02:05".
QString ProgressWindow::ElapsedText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("Laufzeit: %1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ProgressWindow::refreshElapsedTime()
{
    m_elapsedTime->setText(ElapsedText(m_elapsed.elapsed()));
    // The expected share grows with the clock, so the bar has to move between steps too.
    showPosition();
}

// The bar: the share of the expected duration while one is followed, else the position once it
// or the remaining time says something, else busy.
void ProgressWindow::showPosition()
{
    if (const std::optional<double> share = m_estimate.ExpectedShare()) {
        // Remembers that the label holds the expected time. The fallback below then resets it once
        // and leaves later texts from step() alone.
        m_following = true;
        m_bar->setRange(0, kExpectedSteps);
        m_bar->setValue(static_cast<int>(*share * kExpectedSteps));
        m_remainingTime->setText(QString::fromLocal8Bit(m_estimate.ExpectedRemainingText()));
        return;
    }
    if (m_following) {
        // The run takes longer than the last one: nothing is known any more.
        m_following = false;
        m_remainingTime->setText(QString::fromLocal8Bit(ProgressEstimate::kUnknownText));
    }
    if (m_estimate.Position() > 0 || m_estimate.RemainingTimeKnown()) {
        m_bar->setRange(0, m_estimate.Maximum());
        m_bar->setValue(m_estimate.Position());
    } else {
        // An empty range makes a QProgressBar run as a busy indicator.
        m_bar->setRange(0, 0);
    }
}

void ProgressWindow::ShowProgress(const std::string &message, int maximum, int startPosition,
                                  ProgressEstimate::Clock clock, QWidget *owner,
                                  std::function<void()> onCancel)
{
    // A second run leaves the open window with its first message and callback; its steps and its
    // CloseProgress then act on that window.
    if (openWindow() || maximum < 1)
        return;
    auto *window = new ProgressWindow(message, maximum, startPosition, std::move(clock), owner,
                                      std::move(onCancel));
    openWindow() = window;
    centreOnScreen(*window);
    // With the window as context the call is dropped once it is destroyed. The test inside covers
    // the time between CloseProgress and the deferred deletion, when the object still exists.
    QTimer::singleShot(kShowDelayMilliseconds, window, [window] {
        if (openWindow() != window)
            return; // closed meanwhile
        window->refreshElapsedTime();
        window->show();
        // Draws at once, since the run may not return to the event loop soon.
        window->repaint();
    });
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
    // While a duration is followed, showPosition writes the label, so the step's own text is
    // dropped.
    if (text && !m_estimate.ExpectedShare())
        m_remainingTime->setText(QString::fromLocal8Bit(*text));
    showPosition();
    // The bar moves on every step, but events are handled only when a new text is due. A click on
    // the cancel button can then run its callback inside StepProgress.
    if (!text)
        return;
    m_remainingTime->repaint();
    QApplication::processEvents();
}

void ProgressWindow::ExpectDuration(std::int64_t milliseconds)
{
    ProgressWindow *window = openWindow();
    if (!window || milliseconds <= 0)
        return;
    // Limited before narrowing to 32 bits: 5,000,000,000 ms would wrap to 705,032,704 but becomes
    // 2,147,483,647.
    window->m_estimate.ExpectDuration(
        static_cast<std::uint32_t>(std::min<std::int64_t>(milliseconds, 0x7FFFFFFF)));
    window->showPosition();
}

void ProgressWindow::ShowStep(const std::string &step)
{
    if (ProgressWindow *window = openWindow())
        window->showStep(QString::fromLocal8Bit(step));
}

// A long step is shortened; its whole text is the label's tooltip.
void ProgressWindow::showStep(const QString &step)
{
    m_step->setToolTip(step);
    m_step->setText(ShortenedStep(step, m_step->fontMetrics(), m_step->width()));
}

QString ProgressWindow::ShortenedStep(const QString &step, const QFontMetrics &metrics, int width)
{
    const QString ellipsis(QChar(0x2026));
    const auto fits = [&](const QStringList &words) {
        return metrics.horizontalAdvance(words.join(QLatin1Char(' '))) <= width;
    };
    QStringList words = step.split(QLatin1Char(' '));
    // The longest path gives up the folder in its middle, one after another, as long as it keeps
    // its first folder and its file name.
    std::vector<bool> shortest(static_cast<std::size_t>(words.size()), false);
    // Each round shortens one path or marks it as shortest, so the loop ends. "/a/b/c/d/e.fdb"
    // becomes "/a/b/…/d/e.fdb", then "/a/b/…/e.fdb", then "/a/…/e.fdb".
    while (!fits(words)) {
        int longest = -1;
        // Three slashes are the least that leave a folder between the first one and the file name.
        // Of equally long paths the first is taken.
        for (int index = 0; index < words.size(); ++index)
            if (!shortest[static_cast<std::size_t>(index)]
                && words[index].count(QLatin1Char('/')) >= 3
                && (longest < 0 || words[index].size() > words[longest].size()))
                longest = index;
        if (longest < 0)
            break;
        // parts: "" (or a server prefix), first folder, ..., file name; "…" marks what is gone.
        QStringList parts = words[longest].split(QLatin1Char('/'));
        const int gone = static_cast<int>(parts.indexOf(ellipsis));
        if (gone < 0)
            parts[parts.size() / 2] = ellipsis;
        else if (gone + 1 < parts.size() - 1)
            parts.removeAt(gone + 1); // the folder after the gap
        else if (gone - 1 > 1)
            parts.removeAt(gone - 1); // only the file follows: the folder before it
        else
            shortest[static_cast<std::size_t>(longest)] = true;
        words[longest] = parts.join(QLatin1Char('/'));
    }
    // Still too long: whole words give way at the end.
    if (!fits(words) && words.size() > 1) {
        // The ellipsis is measured along with the words, as it needs room too. The first word
        // stays even if it does not fit.
        do
            words.removeLast();
        while (words.size() > 1 && !fits(words + QStringList {ellipsis}));
        words.append(ellipsis);
    }
    const QString shortened = words.join(QLatin1Char(' '));
    // A single word wider than the window is all that is left to cut.
    return fits(words) ? shortened : metrics.elidedText(shortened, Qt::ElideRight, width);
}

void ProgressWindow::ShowCancelling()
{
    ProgressWindow *window = openWindow();
    if (!window)
        return;
    // A disabled button cannot call the cancel callback a second time; the window stays open until
    // CloseProgress.
    window->m_cancel->setEnabled(false);
    window->m_message->setText(QStringLiteral("Wird abgebrochen..."));
}

void ProgressWindow::CloseProgress()
{
    ProgressWindow *window = openWindow();
    if (!window)
        return;
    // Emptied first, so that a new run can open its window while this one still waits for
    // deletion.
    openWindow() = nullptr;
    window->m_clockTimer->stop();
    window->hide();
    // The call may come from a handler of this very window, such as its cancel button, which an
    // immediate delete would destroy while it runs.
    window->deleteLater();
}

ProgressWindow *ProgressWindow::Current()
{
    return openWindow();
}

ProgressWindow *ProgressWindow::ShowNow()
{
    ProgressWindow *window = openWindow();
    if (window && !window->isVisible()) {
        // The timer may not have ticked while the run kept the event loop waiting, so the labels
        // are brought up to date before they are seen.
        window->refreshElapsedTime();
        window->show();
    }
    return window;
}
