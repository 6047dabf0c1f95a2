#include "settings/gui/SettingsMessageBoxes.h"

#include <QMessageBox>

void SettingsMessageBoxes::ShowWarning(const std::string &text)
{
    QMessageBox::warning(m_parent, QStringLiteral("Warnung"), QString::fromLocal8Bit(text));
}

void SettingsMessageBoxes::ShowError(const std::string &text)
{
    QMessageBox::critical(m_parent, QStringLiteral("Fehler"), QString::fromLocal8Bit(text));
}
