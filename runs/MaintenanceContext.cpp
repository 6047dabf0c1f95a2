/*
 * Runs the command lines of an operation one at a time, leaving each tool's output and exit code
 * in the shared state. The newest message names the step, so it must be added before RunTool is
 * called. A cancel is checked before the start, while the tool runs and after its end; restoring
 * tools branch off first and skip all three.
 */
#include "runs/MaintenanceContext.h"

#include "runs/ToolRunner.h"

#include <chrono>
#include <utility>

namespace {

std::string lastLine(const MessagesList &messages)
{
    return messages.Count() > 0 ? messages.Lines().back() : std::string();
}

} // namespace

void MaintenanceContext::runRestoringTool(const std::string &commandLine)
{
    m_ui.ShowProgressStep(lastLine(m_messages));
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::seconds(kRestoringToolSeconds);
    const bool ownEnd = m_ownEnd > 0;
    const ToolRunner runner(m_state.outputFile, m_state.adminPassword, m_ui, [deadline, ownEnd] {
        return !ownEnd && std::chrono::steady_clock::now() >= deadline;
    });
    m_state.toolExitCode = runner.Run(commandLine, m_state.outputLines);
}

LocalServerLogin MaintenanceContext::AskLocalServerLogin(std::vector<std::string> &refusal)
{
    return ::AskLocalServerLogin(m_state.adminUser, m_state.adminPassword, refusal);
}

void MaintenanceContext::RunTool(const std::string &commandLine)
{
    // This path leaves the step listener, a pending m_nextToolLeaves and m_cancelledStep
    // untouched.
    if (m_restoring > 0) {
        runRestoringTool(commandLine);
        return;
    }
    if (CancelRequested()) {
        if (!m_cancelledStep)
            m_cancelledStep = CancelledStepInfo {lastLine(m_messages), false};
        // The announced state is dropped with its tool, so m_databaseState keeps what was reached
        // before.
        m_nextToolLeaves.reset();
        m_state.outputLines.assign(1, ToolRunner::kNotStartedAfterCancel);
        m_state.toolExitCode.reset();
        return;
    }
    const std::string step = lastLine(m_messages);
    m_ui.ShowProgressStep(step);
    if (m_stepListener)
        m_stepListener(step);
    // Set before the run so that a stop half-way reports it; the exchange empties it, so it counts
    // for one tool.
    if (m_nextToolLeaves)
        m_databaseState = *std::exchange(m_nextToolLeaves, std::nullopt);
    ToolRunner runner(m_state.outputFile, m_state.adminPassword, m_ui,
                      [this] { return CancelRequested(); });
    if (m_ownEnd > 0)
        runner.AwaitOwnEndAfterStop();
    m_state.toolExitCode = runner.Run(commandLine, m_state.outputLines);
    // Exit code 0 with one output line, or no exit code, is not clean.
    const bool endedCleanly = m_state.toolExitCode == 0 && m_state.outputLines.empty();
    if (CancelRequested() && !endedCleanly && !m_cancelledStep)
        m_cancelledStep = CancelledStepInfo {step, true};
}
