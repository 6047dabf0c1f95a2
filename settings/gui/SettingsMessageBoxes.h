#pragma once

#include "settings/SettingsMessages.h"

class QWidget;

// The settings' message boxes as modal Qt message boxes with an OK button.
class SettingsMessageBoxes : public SettingsMessages
{
public:
    explicit SettingsMessageBoxes(QWidget *parent = nullptr) : m_parent(parent) { }

    void ShowWarning(const std::string &text) override;
    void ShowError(const std::string &text) override;

private:
    QWidget *m_parent;
};
