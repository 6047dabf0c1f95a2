#pragma once

#include "controls/InputCheck.h"

#include <QAbstractButton>
#include <QPointer>

class TEnhEdit;

// The check settings of a checked edit. It knows its edit, because setting some of them acts on the
// edit's text at once.
class tEnhEditPropertiers
{
public:
    explicit tEnhEditPropertiers(TEnhEdit &edit);

    // While ErrorAction holds eDoNotExit this stays True whatever is written.
    bool EmptyIsValid() const { return m_emptyIsValid; }
    void SetEmptyIsValid(bool emptyIsValid);

    // A set holding eDoNotExit also sets EmptyIsValid, so that an empty field can always be left.
    tErrorActions ErrorAction() const { return m_errorAction; }
    void SetErrorAction(tErrorActions errorAction);

    // Thousand separators in cInteger and cReal: True reformats the text, False removes them.
    bool Separator() const { return m_separator; }
    void SetSeparator(bool separator);

    // Ctrl+Enter runs the check first.
    bool CheckOnEnter() const { return m_checkOnEnter; }
    void SetCheckOnEnter(bool checkOnEnter) { m_checkOnEnter = checkOnEnter; }

    // Setting the mode runs the check; text that fails it is emptied.
    tCheckMode CheckMode() const { return m_checkMode; }
    void SetCheckMode(tCheckMode checkMode);

    // Clicked by Ctrl+Enter when the edit has no visible button; forgotten when it is destroyed.
    QAbstractButton *EnterButton() const { return m_enterButton; }
    void SetEnterButton(QAbstractButton *enterButton) { m_enterButton = enterButton; }

    CheckSettings Settings() const;

private:
    TEnhEdit &m_edit;
    bool m_emptyIsValid = true;
    tErrorActions m_errorAction;
    bool m_separator = false;
    bool m_checkOnEnter = true;
    tCheckMode m_checkMode = tCheckMode::cNone;
    QPointer<QAbstractButton> m_enterButton;
};
