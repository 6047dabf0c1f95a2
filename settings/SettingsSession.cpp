#include "settings/SettingsSession.h"

#include "settings/SettingsStore.h"

#include <exception>

SettingsSession::SettingsSession() : m_exceptionsAtOpen(std::uncaught_exceptions())
{
    m_open = OpenSettings();
}

SettingsSession::~SettingsSession()
{
    if (!m_open || std::uncaught_exceptions() > m_exceptionsAtOpen)
        return;
    try {
        Close();
    } catch (const std::exception &failure) {
        ShowSettingsError(failure.what());
    } catch (...) {
        // Nothing leaves a destructor.
    }
}

void SettingsSession::Close()
{
    if (!m_open)
        return;
    // The session is over even when the write-back fails; what the store still holds then goes
    // back at its next open or its end step.
    m_open = false;
    CloseSettings();
}
