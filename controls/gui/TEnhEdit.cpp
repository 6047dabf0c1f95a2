#include "controls/gui/TEnhEdit.h"

#include "controls/InputCompletion.h"
#include "controls/gui/CalendarDropDown.h"
#include "platform/LocalClock.h"
#include "settings/gui/TextBytes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>

namespace {

// The program's dates and Qt's dates meet only here.
QDate toQDate(const platform::DateTime &date)
{
    return QDate(date.year, date.month, date.day);
}

platform::DateTime fromQDate(const QDate &date)
{
    platform::DateTime value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return value;
}

bool isTimeOrDateMode(tCheckMode mode)
{
    return mode == tCheckMode::cDate || mode == tCheckMode::cTime || mode == tCheckMode::cHHMM
           || mode == tCheckMode::cHHMMDuration;
}

// Keys that produce a character in the sense of the key filter: printable characters and the
// editing control characters Backspace, Ctrl+C, Ctrl+V and Ctrl+X.
bool producesCharacter(const QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.isEmpty())
        return false;
    const QChar first = typed.front();
    const char16_t code = first.unicode();
    return first.isPrint() || code == 8 || code == 3 || code == 22 || code == 24;
}

} // namespace

TEnhEdit::TEnhEdit(QWidget *parent)
    : QLineEdit(parent), m_checkProperties(std::make_unique<tEnhEditPropertiers>(*this))
{
    m_isEmpty = text().isEmpty();
    connect(this, &QLineEdit::textChanged, this, &TEnhEdit::textWasChanged);
}

TEnhEdit::~TEnhEdit()
{
    // The calendar is a child of the edit; cut its link back before Qt releases it.
    if (m_calendar)
        m_calendar->disconnect(this);
}

void TEnhEdit::SetButtonVisible(bool visible)
{
    if (visible == ButtonVisible())
        return;
    if (visible) {
        m_button = new QToolButton(this);
        m_button->setAutoRaise(true);
        m_button->setText(QStringLiteral("..."));
        m_button->setCursor(Qt::PointingHandCursor);
        m_button->setFocusPolicy(Qt::NoFocus);
        connect(m_button, &QToolButton::clicked, this, &TEnhEdit::buttonClicked);
        placeButton();
        m_button->show();
    } else {
        delete m_button;
        m_button = nullptr;
        setTextMargins(0, 0, 0, 0);
    }
}

QString TEnhEdit::ButtonCaption() const
{
    return m_button ? m_button->text() : QStringLiteral("...");
}

void TEnhEdit::SetButtonCaption(const QString &caption)
{
    if (m_button)
        m_button->setText(caption);
}

// A square inside the frame at the right edge, as high as the client area; the text keeps clear.
void TEnhEdit::placeButton()
{
    if (!m_button)
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int side = std::max(1, height() - 2 * frame);
    m_button->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side, 0);
}

void TEnhEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TEnhEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        placeButton();
}

QString TEnhEdit::StringValue()
{
    return CheckInput() ? text() : QString();
}

void TEnhEdit::SetStringValue(const QString &value)
{
    setText(value);
    if (CheckProperties().CheckMode() != tCheckMode::cNone)
        CheckInput();
    m_isEmpty = text().isEmpty();
    m_isValid = true;
}

QDate TEnhEdit::DateValue()
{
    if (CheckProperties().CheckMode() != tCheckMode::cDate)
        return {};
    if (!CheckInput() || text().isEmpty())
        return {};
    return dateOfText();
}

void TEnhEdit::SetDateValue(const QDate &date)
{
    if (CheckProperties().CheckMode() != tCheckMode::cDate)
        return;
    // Day 0 of the program's dates is 30.12.1899; that day and all before it mean "no date".
    if (date.isValid() && date > QDate(1899, 12, 30))
        setText(ShownText(platform::FormatDateTime(
            platform::CurrentFormatSettings().shortDateFormat, fromQDate(date))));
    else
        setText(QString());
    m_isEmpty = text().isEmpty();
    m_isValid = true;
}

// The field's text read as a date after completion, without touching the field.
QDate TEnhEdit::dateOfText() const
{
    const platform::DateTime today = platform::LocalNow();
    const Completion completed = CompleteInput(TypedBytes(text()), kCompleteDate, today);
    const auto date = ParseDate(completed.text, today);
    return date ? toQDate(*date) : QDate();
}

bool TEnhEdit::CheckInput()
{
    // The check sees the bytes the field was given while its text is unchanged, and a text it
    // leaves alone keeps them.
    const std::string before = TextBytes(*this);
    const CheckOutcome outcome
        = CheckText(before, CheckProperties().Settings(), platform::LocalNow());
    m_isEmpty = text().isEmpty();
    if (outcome.beep)
        Beep();
    if (outcome.text != before)
        SetTextBytes(*this, outcome.text);
    m_isValid = outcome.valid;
    return outcome.valid;
}

void TEnhEdit::Clear()
{
    setText(QString());
    m_isEmpty = true;
    m_isValid = CheckProperties().EmptyIsValid();
}

void TEnhEdit::DropDownCalendar()
{
    if (CheckProperties().CheckMode() != tCheckMode::cDate)
        return;
    if (!m_calendar) {
        m_calendar = new CalendarDropDown(this);
        connect(m_calendar, &CalendarDropDown::DatePicked, this, [this](const QDate &date) {
            SetDateValue(date);
            setFocus(Qt::OtherFocusReason);
        });
    }
    QDate date = dateOfText();
    if (!date.isValid())
        date = QDate::currentDate();

    // Under the edit, 2 pixels left of its left edge and 2 pixels above its bottom edge; kept on
    // the screen by moving it left, or above the edit.
    m_calendar->adjustSize();
    const QSize size = m_calendar->sizeHint().expandedTo(m_calendar->size());
    const QPoint editTopLeft = mapToGlobal(QPoint(0, 0));
    QPoint topLeft(editTopLeft.x() - 2, editTopLeft.y() + height() - 2);
    const QRect screenArea = screen() ? screen()->geometry() : QRect();
    if (screenArea.isValid()) {
        if (topLeft.x() + size.width() > screenArea.right() + 1)
            topLeft.setX(screenArea.right() + 1 - size.width());
        if (topLeft.y() + size.height() > screenArea.bottom() + 1)
            topLeft.setY(editTopLeft.y() - size.height());
    }
    m_calendar->PopUp(date, topLeft);
}

void TEnhEdit::buttonClicked()
{
    if (isReadOnly() && !m_buttonNeverReadOnly)
        return;
    m_buttonShiftState = QApplication::keyboardModifiers();
    if (m_onButtonClick)
        m_onButtonClick(this);
    else if (CheckProperties().CheckMode() == tCheckMode::cDate)
        DropDownCalendar();
}

bool TEnhEdit::isNumberMode() const
{
    const tCheckMode mode = CheckProperties().CheckMode();
    return mode == tCheckMode::cInteger || mode == tCheckMode::cReal;
}

void TEnhEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;

    // Enter, Ctrl+Enter and Escape go to OnSpecialKey and are dropped; Ctrl+Enter first acts.
    if (enter || event->key() == Qt::Key_Escape) {
        event->accept();
        const bool ctrlEnter = enter && (modifiers & Qt::ControlModifier);
        if (isReadOnly()) {
            if (ctrlEnter && m_buttonNeverReadOnly && ButtonVisible())
                handleCtrlEnter();
            return;
        }
        if (ctrlEnter && !handleCtrlEnter())
            return;
        if (m_onSpecialKey)
            m_onSpecialKey(this, ctrlEnter ? '\n' : enter ? '\r' : '\x1b');
        return;
    }
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event); // moving and copying still work
        return;
    }
    if (handleCurrentDateTimeKey(event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Cut) || !producesCharacter(event)) {
        QLineEdit::keyPressEvent(event); // pasted text is not filtered; the check catches it
        return;
    }
    handleCharacter(event);
}

// Ctrl+Enter: checks (if asked to), then clicks the button or the EnterButton. False when the
// check failed and nothing more may happen for this key.
bool TEnhEdit::handleCtrlEnter()
{
    if (CheckProperties().CheckOnEnter() && !CheckInput())
        return false;
    if (m_button) {
        m_button->click();
        return true;
    }
    if (QAbstractButton *enterButton = CheckProperties().EnterButton()) {
        try {
            enterButton->click();
        } catch (...) {
            // A failing handler of that button must not end the edit's key handling.
        }
    }
    if (isNumberMode() && CheckProperties().Separator())
        setText(ShownText(RemoveThousandSeparators(TypedBytes(text()))));
    return true;
}

// Ctrl+Insert or Ctrl+period in a date or time field put the current date or time into it.
bool TEnhEdit::handleCurrentDateTimeKey(const QKeyEvent *event)
{
    const tCheckMode mode = CheckProperties().CheckMode();
    if (!isTimeOrDateMode(mode))
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const DateTimeKey key = event->key() == Qt::Key_Insert   ? DateTimeKey::Insert
                            : event->key() == Qt::Key_Period ? DateTimeKey::Period
                                                             : DateTimeKey::Other;
    const KeyModifiers held {bool(modifiers & Qt::ShiftModifier),
                             bool(modifiers & Qt::ControlModifier),
                             bool(modifiers & Qt::AltModifier)};
    const std::string now
        = CurrentDateTimeText(key, held, CompletionKind(mode), platform::LocalNow());
    if (now.empty())
        return false;
    setText(ShownText(now));
    return true;
}

void TEnhEdit::handleCharacter(QKeyEvent *event)
{
    const tCheckMode mode = CheckProperties().CheckMode();
    if (mode == tCheckMode::cNone) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (typed.size() != 1 || typed.front().unicode() > 127) {
        Beep(); // no character outside ASCII belongs to a checked value
        event->accept();
        return;
    }
    char key = static_cast<char>(typed.front().unicode());
    std::string fieldText = TypedBytes(text());
    const KeyVerdict verdict
        = FilterCheckKey(key, fieldText, CompletionKind(mode), platform::LocalNow());
    switch (verdict) {
    case KeyVerdict::Passed:
        QLineEdit::keyPressEvent(event); // replaces the selection with the character
        return;
    case KeyVerdict::Consumed:
        setText(ShownText(fieldText));
        break;
    case KeyVerdict::Refused:
        Beep();
        break;
    }
    event->accept();
}

void TEnhEdit::focusInEvent(QFocusEvent *event)
{
    const bool entering
        = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (entering && isNumberMode()) {
        const QString plain = ShownText(RemoveThousandSeparators(TypedBytes(text())));
        if (plain != text())
            setText(plain);
    }
    QLineEdit::focusInEvent(event);
}

void TEnhEdit::focusOutEvent(QFocusEvent *event)
{
    // A popup or another window taking the focus is no leaving of the field.
    const bool leaving
        = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (leaving) {
        CheckInput();
        if (m_isValid && m_onBeforeExitCheck) {
            bool ok = true;
            m_onBeforeExitCheck(this, ok);
            m_isValid = ok;
        }
        if (!m_isValid && CheckProperties().ErrorAction().Contains(tErrorAction::eDoNotExit))
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    QLineEdit::focusOutEvent(event);
}

void TEnhEdit::textWasChanged()
{
    const bool empty = text().isEmpty();
    if (empty == m_isEmpty)
        return;
    m_isEmpty = empty;
    if (m_onEmptyChange)
        m_onEmptyChange(this);
}

void TEnhEdit::Beep()
{
    QApplication::beep();
}
