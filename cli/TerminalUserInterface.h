#pragma once

#include "runs/ProgressEstimate.h"
#include "runs/UserInterface.h"

#include <iosfwd>
#include <memory>
#include <string>

// The user interface of the command-line tool. Message boxes become lines on standard output (the
// summary of a list run is the last line); a question is not shown and is answered yes only when
// the caller confirmed it beforehand (--ja). The progress window becomes a progress line on
// standard error when that is a terminal.
class TerminalUserInterface : public UserInterface
{
public:
    TerminalUserInterface(std::ostream &out, std::ostream &progress, bool progressIsTerminal,
                          bool confirmed, ProgressEstimate::Clock clock = {});

    Answer ShowMessage(MessageKind kind, const std::string &text, Buttons buttons) override;
    void ProcessPendingMessages() override { }
    void RepaintWhileWaiting() override { }
    void ShowProgress(const std::string &message, int maximum, int startPosition) override;
    void StepProgress(int steps) override;
    void CloseProgress() override;

    // Wipes the progress line so that a message line can be printed on a clean terminal line; the
    // next step draws it again.
    void ClearProgressLine();

    // Whether an error box was shown, so the tool can choose its exit status.
    bool ShowedError() const { return m_showedError; }

private:
    void drawProgress();

    std::ostream &m_out;
    std::ostream &m_progress;
    bool m_progressIsTerminal;
    bool m_confirmed;
    ProgressEstimate::Clock m_clock;
    std::unique_ptr<ProgressEstimate> m_estimate;
    std::string m_message;
    std::string m_remaining;
    bool m_progressDrawn = false;
    bool m_showedError = false;
};
