#pragma once

#include "runs/ProgressEstimate.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;

// The progress window "Fortschritt": a message, the remaining-time label and a bar. There is at
// most one in the whole program; the static functions open, advance and close it. It belongs to
// the window whose run it shows (no window of its own in the task bar, never keeping the program
// alive after that window closed), and Esc does not hide it.
class ProgressWindow : public QDialog
{
    Q_OBJECT

public:
    // Opens the window, owned by owner, unless one is open already or the maximum is below 1.
    static void ShowProgress(const std::string &message, int maximum, int startPosition,
                             ProgressEstimate::Clock clock = {}, QWidget *owner = nullptr);
    // Advances the open window; refreshes its remaining-time label when due.
    static void StepProgress(int steps);
    // Hides and releases the open window.
    static void CloseProgress();
    // The open window, or none.
    static ProgressWindow *Current();

    QLabel *MessageLabel() const { return m_message; }
    QLabel *RemainingTimeLabel() const { return m_remainingTime; }
    QProgressBar *ProgressBar() const { return m_bar; }

public slots:
    // Esc and a close request leave the window open; only CloseProgress closes it.
    void reject() override { }

private:
    ProgressWindow(const std::string &message, int maximum, int startPosition,
                   ProgressEstimate::Clock clock, QWidget *owner);
    void step(int steps);

    ProgressEstimate m_estimate;
    QLabel *m_message;
    QLabel *m_remainingTime;
    QProgressBar *m_bar;
};
