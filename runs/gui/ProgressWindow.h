#pragma once

#include "runs/ProgressEstimate.h"

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QFontMetrics;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The progress window "Fortschritt": a message, the remaining-time label and a bar, below them the
// step that runs now, the time the run has taken so far and, for a run that can be cancelled, the
// button "&Abbrechen". While neither the position nor the remaining time says anything, the bar
// runs as a busy indicator; with the duration of the last such run, bar and remaining time follow
// the clock against it. There is at most one in the whole program; the static functions open,
// advance and close it. A run that ends within about a second never shows it. It belongs to the
// window whose run it shows (no window of its own in the task bar, never keeping the program alive
// after that window closed), and Esc does not hide it.
class ProgressWindow : public QDialog
{
    Q_OBJECT

public:
    // How long a run goes before the window appears.
    static constexpr int kShowDelayMilliseconds = 1000;

    // Opens the window, owned by owner, unless one is open already or the maximum is below 1. It
    // appears kShowDelayMilliseconds later, while the run lets timers run. With onCancel the
    // window offers "&Abbrechen", which calls it.
    static void ShowProgress(const std::string &message, int maximum, int startPosition,
                             ProgressEstimate::Clock clock = {}, QWidget *owner = nullptr,
                             std::function<void()> onCancel = {});
    // Advances the open window; refreshes its remaining-time label when due.
    static void StepProgress(int steps);
    // Shows the step that runs now in the open window.
    static void ShowStep(const std::string &step);
    // The open window's run is expected to take about as long as the last one did.
    static void ExpectDuration(std::int64_t milliseconds);
    // The step text shortened to fit the width: the middle of its longest path gives way first,
    // folder by folder, then whole words at its end; never a word is cut.
    static QString ShortenedStep(const QString &step, const QFontMetrics &metrics, int width);
    // The open window says that the run is being cancelled; its button is no longer offered.
    static void ShowCancelling();
    // Hides and releases the open window.
    static void CloseProgress();
    // The open window, or none.
    static ProgressWindow *Current();
    // Shows the open window at once, should it not have appeared yet, and gives it; none when no
    // window is open. A message box of the run then belongs to it and is not covered by it later.
    static ProgressWindow *ShowNow();

    QLabel *MessageLabel() const { return m_message; }
    QLabel *RemainingTimeLabel() const { return m_remainingTime; }
    QProgressBar *ProgressBar() const { return m_bar; }
    QLabel *StepLabel() const { return m_step; }
    QLabel *ElapsedTimeLabel() const { return m_elapsedTime; }
    QPushButton *CancelButton() const { return m_cancel; }

    // "Laufzeit: h:mm:ss".
    static QString ElapsedText(qint64 milliseconds);

public slots:
    // Esc and a close request leave the window open; only CloseProgress closes it.
    void reject() override { }

private:
    ProgressWindow(const std::string &message, int maximum, int startPosition,
                   ProgressEstimate::Clock clock, QWidget *owner, std::function<void()> onCancel);
    void step(int steps);
    void showStep(const QString &step);
    void refreshElapsedTime();
    void showPosition();

    ProgressEstimate m_estimate;
    QElapsedTimer m_elapsed;
    std::function<void()> m_onCancel;
    QLabel *m_message;
    QLabel *m_remainingTime;
    QProgressBar *m_bar;
    QLabel *m_step;
    QLabel *m_elapsedTime;
    QPushButton *m_cancel;
    QTimer *m_clockTimer;
    bool m_following = false;
};
