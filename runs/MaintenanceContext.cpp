#include "runs/MaintenanceContext.h"

#include "runs/ToolRunner.h"

void MaintenanceContext::RunTool(const std::string &commandLine)
{
    const ToolRunner runner(m_state.outputFile, m_state.adminPassword, m_ui,
                            [this] { return CancelRequested(); });
    m_state.toolExitCode = runner.Run(commandLine, m_state.outputLines);
}
