#include "cli/ToolSession.h"

#include "platform/StopSignals.h"
#include "runs/MaintenanceSettings.h"
#include "server/InstallationDiscovery.h"
#include "settings/SettingsSession.h"
#include "settings/SettingsStore.h"

#include <cstdio>
#include <exception>
#include <ostream>

#include <unistd.h>

ToolSession::ToolSession(std::ostream &out, std::ostream &err, bool progressIsTerminal,
                         bool confirmed)
    : m_err(err),
      m_settingsMessages(err),
      m_messages(out),
      m_ui(out, err, progressIsTerminal, confirmed),
      m_context(m_messages, m_ui)
{
    SetSettingsMessages(&m_settingsMessages);
    m_messages.SetBeforeLine([this] { m_ui.ClearProgressLine(); });
    // A signal to end cancels the run (see main), and so does a reader of the output that
    // went away: the run ends the same orderly way. Output that merely cannot be written (a
    // full disk) lets the work go on; the exit status tells it (WartungTool::Run).
    m_context.SetCancelSource(platform::StopSignalArrived);
    m_messages.SetOnWriteFailure([](int error) {
        if (platform::ReaderGone(STDOUT_FILENO, error))
            platform::RequestStopAsBySignal();
    });
}

ToolSession::~ToolSession()
{
    SetSettingsMessages(nullptr);
    // As the desktop program does at its end; a file that cannot be deleted stays.
    if (m_ranTools && !m_context.State().outputFile.empty())
        std::remove(m_context.State().outputFile.c_str());
}

bool ToolSession::ReadSettings(std::string *programIniFile)
{
    try {
        SettingsSession settings;
        if (!settings.IsOpen())
            return false;
        ReadInterbaseSettings(m_context.State(), [] { return FindGbakExe(); });
        if (programIniFile)
            *programIniFile = OpenProgramIniFile();
        settings.Close();
        return true;
    } catch (const std::exception &failure) {
        m_err << failure.what() << '\n';
        return false;
    }
}
