#pragma once

#include "controls/InputCheck.h"
#include "controls/gui/tEnhEditPropertiers.h"

#include <QDate>
#include <QLineEdit>

#include <functional>
#include <memory>

class CalendarDropDown;
class QToolButton;

// A single-line edit with an optional small button inside its right edge and an input check chosen
// by a check mode. In a checked mode it refuses keys that cannot belong to such a value, completes
// short input when the field is left or its value is read, validates it and, as configured, clears
// the field, beeps or keeps the focus when the input is invalid. In date mode the button opens a
// drop-down month calendar unless a click handler is set. Its text as bytes goes in and out through
// SetTextBytes and TextBytes (settings/gui/TextBytes.h): the check sees, and an unchanged text
// keeps, the bytes the field was given.
class TEnhEdit : public QLineEdit
{
    Q_OBJECT

public:
    using SpecialKeyHandler = std::function<void(TEnhEdit *sender, char key)>;
    using BeforeExitCheckHandler = std::function<void(TEnhEdit *sender, bool &ok)>;
    using NotifyHandler = std::function<void(TEnhEdit *sender)>;

    explicit TEnhEdit(QWidget *parent = nullptr);
    ~TEnhEdit() override;

    tEnhEditPropertiers &CheckProperties() { return *m_checkProperties; }
    const tEnhEditPropertiers &CheckProperties() const { return *m_checkProperties; }

    bool ButtonVisible() const { return m_button != nullptr; }
    void SetButtonVisible(bool visible);
    bool ButtonNeverReadOnly() const { return m_buttonNeverReadOnly; }
    void SetButtonNeverReadOnly(bool neverReadOnly) { m_buttonNeverReadOnly = neverReadOnly; }
    // "..." without a button; writing it then has no effect.
    QString ButtonCaption() const;
    void SetButtonCaption(const QString &caption);
    QToolButton *Button() const { return m_button; }

    // Reading runs the check and gives the text when it passes, else the empty text; reading may
    // therefore rewrite the field. Writing sets the text, checks it in a checked mode, and counts
    // as a value set by the program (IsValid becomes True).
    QString StringValue();
    void SetStringValue(const QString &value);

    // Only in cDate: the checked text as a date, or a null date.
    QDate DateValue();
    void SetDateValue(const QDate &date);

    bool CheckInput();
    // Empties the text; IsValid takes the value of EmptyIsValid.
    void Clear();
    // Only in cDate: opens the month calendar under the edit.
    void DropDownCalendar();
    CalendarDropDown *Calendar() const { return m_calendar; }

    bool IsEmpty() const { return m_isEmpty; }
    bool IsValid() const { return m_isValid; }
    // The modifier keys held at the last button click.
    Qt::KeyboardModifiers ButtonShiftState() const { return m_buttonShiftState; }

    void SetOnSpecialKey(SpecialKeyHandler handler) { m_onSpecialKey = std::move(handler); }
    void SetOnBeforeExitCheck(BeforeExitCheckHandler handler)
    {
        m_onBeforeExitCheck = std::move(handler);
    }
    void SetOnEmptyChange(NotifyHandler handler) { m_onEmptyChange = std::move(handler); }
    void SetOnButtonClick(NotifyHandler handler) { m_onButtonClick = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    // The system's sound for a refused key or an invalid value.
    virtual void Beep();

private:
    bool handleCtrlEnter();
    bool handleCurrentDateTimeKey(const QKeyEvent *event);
    void handleCharacter(QKeyEvent *event);
    void buttonClicked();
    void placeButton();
    void textWasChanged();
    bool isNumberMode() const;
    QDate dateOfText() const;

    std::unique_ptr<tEnhEditPropertiers> m_checkProperties;
    QToolButton *m_button = nullptr;
    CalendarDropDown *m_calendar = nullptr;
    bool m_buttonNeverReadOnly = false;
    bool m_isEmpty = true;
    bool m_isValid = true;
    Qt::KeyboardModifiers m_buttonShiftState;
    SpecialKeyHandler m_onSpecialKey;
    BeforeExitCheckHandler m_onBeforeExitCheck;
    NotifyHandler m_onEmptyChange;
    NotifyHandler m_onButtonClick;
};
