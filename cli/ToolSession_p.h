#pragma once

#include "settings/SettingsMessages.h"

#include <ostream>
#include <string>

// The settings store's message boxes become lines on standard error.
class StreamSettingsMessages : public SettingsMessages
{
public:
    explicit StreamSettingsMessages(std::ostream &err) : m_err(err) { }
    void ShowWarning(const std::string &text) override { m_err << text << '\n'; }
    void ShowError(const std::string &text) override { m_err << text << '\n'; }

private:
    std::ostream &m_err;
};
