#include "cli/TerminalUserInterface.h"

#include <ostream>

TerminalUserInterface::TerminalUserInterface(std::ostream &out, std::ostream &progress,
                                             bool progressIsTerminal, bool confirmed,
                                             ProgressEstimate::Clock clock)
    : m_out(out),
      m_progress(progress),
      m_progressIsTerminal(progressIsTerminal),
      m_confirmed(confirmed),
      m_clock(std::move(clock))
{
}

UserInterface::Answer TerminalUserInterface::ShowMessage(MessageKind kind, const std::string &text,
                                                         Buttons buttons)
{
    // A question was answered before the run (--ja); a night job's log need not repeat it.
    if (buttons != Buttons::Ok)
        return m_confirmed ? Answer::Yes : Answer::No;
    if (kind == MessageKind::Error)
        m_showedError = true;
    ClearProgressLine();
    m_out << text << '\n' << std::flush;
    return Answer::Ok;
}

void TerminalUserInterface::ShowProgress(const std::string &message, int maximum, int startPosition)
{
    if (m_estimate || maximum < 1)
        return;
    m_estimate = std::make_unique<ProgressEstimate>(maximum, startPosition, m_clock);
    m_estimate->Start();
    m_message = message;
    m_remaining = ProgressEstimate::kUnknownText;
    drawProgress();
}

void TerminalUserInterface::StepProgress(int steps)
{
    if (!m_estimate)
        return;
    if (auto text = m_estimate->Step(steps))
        m_remaining = *text;
    drawProgress();
}

void TerminalUserInterface::CloseProgress()
{
    if (!m_estimate)
        return;
    ClearProgressLine();
    m_estimate.reset();
}

void TerminalUserInterface::ClearProgressLine()
{
    if (!m_progressDrawn)
        return;
    m_progress << "\r\033[K" << std::flush;
    m_progressDrawn = false;
}

void TerminalUserInterface::drawProgress()
{
    if (!m_progressIsTerminal)
        return;
    m_progress << "\r\033[K" << m_message << ' ' << m_estimate->Position() << '/'
               << m_estimate->Maximum() << "  " << m_remaining << std::flush;
    m_progressDrawn = true;
}
