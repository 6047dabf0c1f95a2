#include "controls/gui/tEnhEditPropertiers.h"

#include "controls/InputCompletion.h"
#include "controls/gui/TEnhEdit.h"
#include "settings/gui/TextBytes.h"

tEnhEditPropertiers::tEnhEditPropertiers(TEnhEdit &edit) : m_edit(edit) { }

void tEnhEditPropertiers::SetEmptyIsValid(bool emptyIsValid)
{
    m_emptyIsValid = m_errorAction.Contains(tErrorAction::eDoNotExit) || emptyIsValid;
}

void tEnhEditPropertiers::SetErrorAction(tErrorActions errorAction)
{
    m_errorAction = errorAction;
    if (errorAction.Contains(tErrorAction::eDoNotExit))
        m_emptyIsValid = true;
}

void tEnhEditPropertiers::SetSeparator(bool separator)
{
    m_separator = separator;
    if ((m_checkMode != tCheckMode::cInteger && m_checkMode != tCheckMode::cReal)
        || m_edit.text().isEmpty())
        return;
    const std::string text = TextBytes(m_edit);
    const std::string changed
        = separator ? WithThousandSeparators(text, m_checkMode) : RemoveThousandSeparators(text);
    if (changed != text)
        SetTextBytes(m_edit, changed);
}

void tEnhEditPropertiers::SetCheckMode(tCheckMode checkMode)
{
    m_checkMode = checkMode;
    if (!m_edit.CheckInput())
        m_edit.setText(QString());
}

CheckSettings tEnhEditPropertiers::Settings() const
{
    return {m_checkMode, m_emptyIsValid, m_errorAction, m_separator};
}
