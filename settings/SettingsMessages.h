#pragma once

#include <string>

// The modal message boxes the settings show: a warning or an error symbol and an OK button. The gui
// implements them with message boxes (SettingsMessageBoxes), the command-line tool on the terminal,
// suites with recorders.
class SettingsMessages
{
public:
    virtual ~SettingsMessages() = default;

    virtual void ShowWarning(const std::string &text) = 0;
    virtual void ShowError(const std::string &text) = 0;
};
