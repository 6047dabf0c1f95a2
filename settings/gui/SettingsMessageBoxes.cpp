#include "settings/gui/SettingsMessageBoxes.h"

#include <QMessageBox>

void SettingsMessageBoxes::showWarning(const std::string &text)
{
    QMessageBox::warning(m_parent, QStringLiteral("Warnung"), QString::fromLocal8Bit(text));
}

void SettingsMessageBoxes::showError(const std::string &text)
{
    QMessageBox::critical(m_parent, QStringLiteral("Fehler"), QString::fromLocal8Bit(text));
}
