/*
 * Drives TEnhEdit with key, mouse and focus events and reads back its text, validity and beep
 * count. The fixture gives a test a fresh edit that starts unchecked; the test picks a check mode
 * and error actions through CheckProperties() and then puts text in. Text from setText() stays as
 * written until something runs the check, such as CheckInput(), StringValue(), a loss of focus or
 * Ctrl+Enter, so IsValid() is read after one of these. Tests about real focus or screen positions
 * show the window first; the others work on the hidden edit.
 */
#include "controls/gui/TEnhEdit.h"
#include "controls/gui/CalendarDropDown.h"
#include "platform/FormatSettings.h"
#include "support/QtTestApplication.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// An edit that counts its beeps instead of sounding them.
class CountingEdit : public TEnhEdit
{
public:
    using TEnhEdit::TEnhEdit;
    // Counts up from construction and is not reset here, so a later expectation in a test includes
    // the beeps before it.
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

class TEnhEditTest : public testing::Test
{
protected:
    // The expected texts rest on German formats: dates as dd.MM.yyyy, a point between thousands
    // and a comma before decimals. Set before the test body, since the edit formats while the test
    // runs.
    void SetUp() override { platform::SetFormatSettings(platform::GermanFormatSettings()); }

    // A shown, active window holding the edit and a second field to move the focus to.
    void ShowInWindow()
    {
        // The window owns the layout, and adding the two fields makes them children of the window.
        // They remain members of the fixture, so their lifetime follows the member order below.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&edit);
        layout->addWidget(&other);
        window.resize(300, 100);
        window.show();
        window.activateWindow();
        // Focus moves only in an active window, and activation is up to the window system, so wait
        // for it. A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void FocusIn() { SendFocus(QEvent::FocusIn); }
    void FocusOut() { SendFocus(QEvent::FocusOut); }
    // Hands the event straight to the edit, so its focus handling has run when the call returns.
    // The real focus does not move and hasFocus() keeps its value, which lets these tests do
    // without a shown window.
    void SendFocus(QEvent::Type type)
    {
        QFocusEvent event(type, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &event);
    }

    // Must stay declared before the two fields. Members are destroyed in reverse order, so the
    // fields leave their parent before the window goes; the other way round the window would
    // delete children that were not made with new.
    QWidget window;
    CountingEdit edit;
    QLineEdit other;
};

TEST_F(TEnhEditTest, UncheckedModePassesEveryKey)
{
    QTest::keyClicks(&edit, "aB+-.:?x");
    EXPECT_EQ(edit.text(), "aB+-.:?x");
    EXPECT_EQ(edit.StringValue(), "aB+-.:?x");
    EXPECT_EQ(edit.beeps, 0);
    // An empty field passes by default and fails once EmptyIsValid is off. IsEmpty() tells only
    // whether there is text, whatever the check says.
    edit.Clear();
    EXPECT_TRUE(edit.CheckInput());
    edit.CheckProperties().SetEmptyIsValid(false);
    EXPECT_FALSE(edit.CheckInput());
    EXPECT_TRUE(edit.IsEmpty());
}

TEST_F(TEnhEditTest, KeyFilterRefusesWithABeepAndTypingReplacesTheSelection)
{
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    // The letter and the last minus are the two refused keys. A minus after digits gets through,
    // but not a second one, so the filter lets in text such as "12-" that the integer check later
    // rejects.
    QTest::keyClicks(&edit, "1a2-3-");
    EXPECT_EQ(edit.text(), "12-3");
    EXPECT_EQ(edit.beeps, 2);
    edit.selectAll();
    QTest::keyClick(&edit, '7');
    EXPECT_EQ(edit.text(), "7");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "");
}

// SetCheckMode() checks the present text at once. "abc" is no integer and is emptied; "42" is both
// an integer and a real number, so it survives the second change.
TEST_F(TEnhEditTest, ChangingTheModeEmptiesTextThatFailsTheCheck)
{
    edit.setText("abc");
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    EXPECT_EQ(edit.text(), "");
    edit.setText("42");
    edit.CheckProperties().SetCheckMode(tCheckMode::cReal);
    EXPECT_EQ(edit.text(), "42");
}

TEST_F(TEnhEditTest, WritingAnInvalidStringValueLeavesIsValidTrue)
{
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    edit.SetStringValue("12x");
    // The order of these four lines matters. Writing "12x" leaves IsValid() true; reading
    // StringValue() runs the check, returns an empty string for the bad text and only then turns
    // IsValid() false, while the text itself stays.
    EXPECT_TRUE(edit.IsValid());
    EXPECT_EQ(edit.text(), "12x");
    EXPECT_EQ(edit.StringValue(), "");
    EXPECT_FALSE(edit.IsValid());

    // With these error actions the write itself reacts: it beeps once and empties the field. The
    // empty field then counts as valid, because EmptyIsValid is still on.
    edit.CheckProperties().SetErrorAction({tErrorAction::eClearField, tErrorAction::eBeep});
    edit.SetStringValue("12x");
    EXPECT_TRUE(edit.IsValid());
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(edit.beeps, 1);
}

// While eDoNotExit is set, EmptyIsValid is held at true and an attempt to turn it off has no
// effect, so a user can always leave by emptying the field. After the action is removed the setter
// works again; the test sets the value anew and does not pin down what it is in between.
TEST_F(TEnhEditTest, DoNotExitForcesEmptyIsValid)
{
    edit.CheckProperties().SetEmptyIsValid(false);
    edit.CheckProperties().SetErrorAction({tErrorAction::eDoNotExit});
    EXPECT_TRUE(edit.CheckProperties().EmptyIsValid());
    edit.CheckProperties().SetEmptyIsValid(false);
    EXPECT_TRUE(edit.CheckProperties().EmptyIsValid());
    edit.CheckProperties().SetErrorAction({});
    edit.CheckProperties().SetEmptyIsValid(false);
    EXPECT_FALSE(edit.CheckProperties().EmptyIsValid());
}

TEST_F(TEnhEditTest, ThousandSeparatorsWhenReadAndPlainDigitsWhenEntered)
{
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    edit.CheckProperties().SetSeparator(true);
    edit.SetStringValue("1234567");
    EXPECT_EQ(edit.StringValue(), "1.234.567");
    // Entering the field strips the points so that the user edits plain digits.
    FocusIn();
    EXPECT_EQ(edit.text(), "1234567");
    // Setting the flag to the value it already has still reformats the text, here from "1234567"
    // to "1.234.567".
    edit.CheckProperties().SetSeparator(true);
    EXPECT_EQ(edit.text(), "1.234.567");
    edit.CheckProperties().SetSeparator(false);
    EXPECT_EQ(edit.text(), "1234567");
}

TEST_F(TEnhEditTest, DateCommandsAndSeparators)
{
    edit.CheckProperties().SetCheckMode(tCheckMode::cDate);
    edit.setText("31.12.2024");
    // In date mode plus and minus are commands that move the date by one day and are not typed.
    // One plus goes from 31.12.2024 over the year's end to 01.01.2025; two minuses go back to
    // 30.12.2024.
    QTest::keyClick(&edit, '+');
    EXPECT_EQ(edit.text(), "01.01.2025");
    QTest::keyClick(&edit, '-');
    QTest::keyClick(&edit, '-');
    EXPECT_EQ(edit.text(), "30.12.2024");
    EXPECT_EQ(edit.beeps, 0);

    edit.setText("");
    // An empty field has no date to move, so the key is refused with a beep and no date is made
    // up.
    QTest::keyClick(&edit, '+');
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.beeps, 1);

    // Two points are all a date needs, so the third is refused. The count of 2 includes the beep
    // from the empty field above.
    QTest::keyClicks(&edit, "5.3.");
    QTest::keyClick(&edit, '.');
    EXPECT_EQ(edit.text(), "5.3.");
    EXPECT_EQ(edit.beeps, 2);
    // Reading the value completes a short date: "5.3" gets leading zeros and the current year,
    // which is why the expected text is built at run time.
    edit.setText("5.3");
    EXPECT_EQ(edit.StringValue(), QStringLiteral("05.03.%1").arg(QDate::currentDate().year()));
}

struct ModeCase
{
    tCheckMode mode;
    const char *input;
    bool valid;
    // The text after the check: completed when the input is valid, the unchanged input when it is
    // not, as no error action is set.
    const char *text;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class TEnhEditModeTest : public TEnhEditTest, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(TEnhEditModeTest, CheckCompletesAndValidates)
{
    const ModeCase &c = GetParam();
    edit.CheckProperties().SetCheckMode(c.mode);
    edit.setText(c.input);
    // Has to run first: it completes the text in place and sets the state that the next two lines
    // read.
    EXPECT_EQ(edit.CheckInput(), c.valid) << c.input;
    EXPECT_EQ(edit.IsValid(), c.valid);
    EXPECT_EQ(edit.text(), c.text);
}

// "7" keeps its single hour digit, while "0730" is split into pairs and gives "07:30:00". cHHMM
// refuses 24:00 and negative times; the duration mode takes a minus, reads the last two digits of
// "-130" as minutes and gives "-01:30", but refuses 75 minutes. 2023 has no 29 February, so that
// date is pulled back to the 28th and counts as valid.
INSTANTIATE_TEST_SUITE_P(
    Modes, TEnhEditModeTest,
    testing::Values(ModeCase {tCheckMode::cTime, "7", true, "7:00:00"},
                    ModeCase {tCheckMode::cTime, "0730", true, "07:30:00"},
                    ModeCase {tCheckMode::cHHMM, "24:00", false, "24:00"},
                    ModeCase {tCheckMode::cHHMM, "24:01", false, "24:01"},
                    ModeCase {tCheckMode::cHHMM, "-1:00", false, "-1:00"},
                    ModeCase {tCheckMode::cHHMMDuration, "-130", true, "-01:30"},
                    ModeCase {tCheckMode::cHHMMDuration, "1:75", false, "1:75"},
                    ModeCase {tCheckMode::cReal, "1234,5", true, "1234,5"},
                    ModeCase {tCheckMode::cDate, "29.02.2023", true, "28.02.2023"}));

TEST_F(TEnhEditTest, EnterAndEscapeGoToOnSpecialKeyAndAreDropped)
{
    std::string keys;
    // Return arrives as "\r", Escape as "\x1b" and Ctrl+Enter as "\n". None of them changes the
    // text.
    edit.SetOnSpecialKey([&](TEnhEdit *sender, char key) {
        EXPECT_EQ(sender, &edit);
        keys += key;
    });
    edit.setText("abc");
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Escape);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(keys, std::string("\r\x1b\n"));
    EXPECT_EQ(edit.text(), "abc");
}

TEST_F(TEnhEditTest, CtrlEnterClicksTheButtonOnlyWhenTheCheckPasses)
{
    int clicks = 0;
    std::string keys;
    edit.SetOnButtonClick([&](TEnhEdit *) { ++clicks; });
    edit.SetOnSpecialKey([&](TEnhEdit *, char key) { keys += key; });
    edit.SetButtonVisible(true);
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    // "12-" fails the integer check, and that stops both the click and the report to OnSpecialKey.
    edit.setText("12-");
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(keys, "");

    edit.setText("12");
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keys, "\n");

    // Without CheckOnEnter the same bad text no longer blocks the click. The count goes from 1 to
    // 2, the 1 coming from the valid "12" with Shift held as well.
    edit.CheckProperties().SetCheckOnEnter(false);
    edit.setText("12-");
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);
}

TEST_F(TEnhEditTest, CtrlEnterWithoutButtonClicksTheEnterButton)
{
    QPushButton enterButton;
    int pressed = 0;
    QObject::connect(&enterButton, &QPushButton::clicked, [&] { ++pressed; });
    edit.CheckProperties().SetEnterButton(&enterButton);
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    edit.CheckProperties().SetSeparator(true);
    // The write shows the separators; Ctrl+Enter turns the text back into plain digits besides
    // clicking the button.
    edit.SetStringValue("1234567");
    EXPECT_EQ(edit.text(), "1.234.567");
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(edit.text(), "1234567");

    {
        // The edit does not own the enter button and must forget it when it is destroyed. After
        // this block EnterButton() is null and Ctrl+Enter clicks nothing; `pressed` stays 1
        // because `gone` had replaced the first button.
        QPushButton gone;
        edit.CheckProperties().SetEnterButton(&gone);
    }
    EXPECT_EQ(edit.CheckProperties().EnterButton(), nullptr);
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pressed, 1);
}

TEST_F(TEnhEditTest, CtrlInsertAndCtrlPeriodPutTheCurrentDateOrTime)
{
    edit.CheckProperties().SetCheckMode(tCheckMode::cDate);
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QDate::currentDate().toString("dd.MM.yyyy"));

    edit.CheckProperties().SetCheckMode(tCheckMode::cHHMM);
    edit.setText("");
    QTest::keyClick(&edit, Qt::Key_Period, Qt::ControlModifier);
    // Only the shape is compared, as the clock may move on between the key and the check.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(edit.text()).hasMatch())
        << edit.text().toStdString();

    edit.CheckProperties().SetCheckMode(tCheckMode::cTime);
    edit.setText("");
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(edit.text()).hasMatch());

    edit.setText("");
    // Shift added to Ctrl+Insert, or a read-only edit, must leave the field empty.
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), "");
    edit.setReadOnly(true);
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
}

TEST_F(TEnhEditTest, ReadOnlyEditTakesNoKeysAndItsButtonOnlyWhenNeverReadOnly)
{
    int clicks = 0;
    edit.SetOnButtonClick([&](TEnhEdit *) { ++clicks; });
    edit.SetButtonVisible(true);
    edit.setReadOnly(true);
    QTest::keyClicks(&edit, "abc");
    EXPECT_EQ(edit.text(), "");
    // Read-only blocks both ways to the button, the mouse click and Ctrl+Enter.
    // SetButtonNeverReadOnly() below opens both again while the edit stays read-only.
    edit.Button()->click();
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 0);

    edit.SetButtonNeverReadOnly(true);
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    edit.Button()->click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(TEnhEditTest, ButtonSitsSquareInsideTheRightEdge)
{
    EXPECT_EQ(edit.ButtonCaption(), "...");
    // A caption is taken only while the button is shown. Here there is none, so "..." stays; the
    // same call near the end of the test works.
    edit.SetButtonCaption("x");
    EXPECT_EQ(edit.ButtonCaption(), "...");

    ShowInWindow();
    edit.SetButtonVisible(true);
    QToolButton *button = edit.Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "...");
    EXPECT_TRUE(button->autoRaise());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // The button is a square, centred in height, with the same gap to the right edge as above it,
    // and the text margin keeps typed text from running under it. In an edit 200 wide and 24 high
    // with a gap of 2, it is 20 by 20 and right() is 197, since QRect::right() is the last column
    // inside: 197 + 1 + 2 = 200.
    const auto checkPlace = [&] {
        const QRect place = button->geometry();
        EXPECT_EQ(place.width(), place.height());
        EXPECT_EQ(place.top() * 2 + place.height(), edit.height());
        EXPECT_EQ(place.right() + 1 + place.top(), edit.width());
        EXPECT_EQ(edit.textMargins().right(), place.width());
    };
    checkPlace();
    // A larger font makes the edit higher, and the button has to follow. Pending layout and resize
    // events must be handled before its place is read again.
    QFont bigger = edit.font();
    bigger.setPointSize(bigger.pointSize() * 2);
    edit.setFont(bigger);
    edit.setFixedHeight(edit.sizeHint().height());
    QApplication::processEvents();
    checkPlace();

    edit.SetButtonCaption("…");
    EXPECT_EQ(edit.ButtonCaption(), "…");
    edit.SetButtonVisible(false);
    EXPECT_EQ(edit.Button(), nullptr);
    EXPECT_EQ(edit.textMargins().right(), 0);
}

TEST_F(TEnhEditTest, ButtonClickRecordsTheModifierKeys)
{
    TEnhEdit *sender = nullptr;
    edit.SetOnButtonClick([&](TEnhEdit *s) { sender = s; });
    edit.SetButtonVisible(true);
    ShowInWindow();
    // Uses a mouse event because click() carries no modifier keys. The state is a set of flags,
    // hence the test with &.
    QTest::mouseClick(edit.Button(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(sender, &edit);
    EXPECT_TRUE(edit.ButtonShiftState() & Qt::ShiftModifier);
}

TEST_F(TEnhEditTest, EmptyChangeIsReportedWhenItFlips)
{
    int changes = 0;
    edit.SetOnEmptyChange([&](TEnhEdit *) { ++changes; });
    // Going from empty to "a" is the first flip, "a" to "ab" is none, and back to empty is the
    // second.
    edit.setText("a");
    edit.setText("ab");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(edit.IsEmpty());
    edit.setText("");
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(edit.IsEmpty());
}

TEST_F(TEnhEditTest, ClearTakesIsValidFromEmptyIsValid)
{
    edit.setText("x");
    edit.CheckProperties().SetEmptyIsValid(false);
    edit.Clear();
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_FALSE(edit.IsValid());
    // The field is already empty, yet the second Clear() works out IsValid() again from the new
    // setting.
    edit.CheckProperties().SetEmptyIsValid(true);
    edit.Clear();
    EXPECT_TRUE(edit.IsValid());
}

TEST_F(TEnhEditTest, LeavingAnInvalidFieldWithDoNotExitKeepsTheFocus)
{
    ShowInWindow();
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    edit.CheckProperties().SetErrorAction({tErrorAction::eDoNotExit});
    edit.setFocus();
    // Without the focus to begin with, the later checks that it comes back would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }));
    edit.setText("12-");
    // The loss of focus runs the check, "12-" fails and eDoNotExit fetches the focus back. That
    // may happen after setFocus() returns, so the test waits for it.
    other.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }));
    EXPECT_FALSE(edit.IsValid());

    // An empty field is valid under eDoNotExit, so the focus may leave now. Events are processed
    // first so that a late return of the focus would show up before the other field is looked at.
    edit.setText("");
    other.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.hasFocus(); }));
    EXPECT_TRUE(edit.IsValid());
}

TEST_F(TEnhEditTest, BeforeExitCheckMayRefuseAValidValue)
{
    edit.CheckProperties().SetCheckMode(tCheckMode::cInteger);
    int calls = 0;
    // Runs on leaving the field, after the check has passed, and has the last word through `ok`.
    // "13" is a good integer but is refused here, which makes IsValid() false.
    edit.SetOnBeforeExitCheck([&](TEnhEdit *, bool &ok) {
        ++calls;
        ok = edit.text() != "13";
    });
    edit.setText("13");
    FocusOut();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(edit.IsValid());
    edit.setText("x");
    FocusOut();
    EXPECT_EQ(calls, 1); // not asked when the check failed
    edit.setText("12");
    FocusOut();
    EXPECT_TRUE(edit.IsValid());
}

TEST_F(TEnhEditTest, DateValueOnlyInDateMode)
{
    // Outside date mode the date cannot be written, and it reads as invalid even when the text
    // looks like a date.
    edit.SetDateValue(QDate(2024, 3, 5));
    EXPECT_EQ(edit.text(), "");
    edit.setText("05.03.2024");
    EXPECT_FALSE(edit.DateValue().isValid());

    edit.CheckProperties().SetCheckMode(tCheckMode::cDate);
    edit.SetDateValue(QDate(2024, 3, 5));
    EXPECT_EQ(edit.text(), "05.03.2024");
    EXPECT_EQ(edit.DateValue(), QDate(2024, 3, 5));
    // Four digits are read as day and month: "1503" becomes 15 March of the current year.
    edit.setText("1503");
    EXPECT_EQ(edit.DateValue(), QDate(QDate::currentDate().year(), 3, 15));
    // This date stands for no date: writing it empties the field, and reading gives an invalid
    // QDate.
    edit.SetDateValue(QDate(1899, 12, 30));
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_FALSE(edit.DateValue().isValid());
}

class CalendarTest : public TEnhEditTest
{
protected:
    void SetUp() override
    {
        TEnhEditTest::SetUp();
        edit.CheckProperties().SetCheckMode(tCheckMode::cDate);
        edit.SetButtonVisible(true);
        ShowInWindow();
    }

    // Null until the calendar has been dropped down for the first time, so a test opens it before
    // using the result.
    QWidget *Popup() const { return edit.Calendar(); }
};

TEST_F(CalendarTest, DropsDownUnderTheEditShowingItsDate)
{
    window.move(20, 30);
    QApplication::processEvents();
    edit.setText("05.03.2024");
    edit.Button()->click();
    ASSERT_NE(edit.Calendar(), nullptr);
    ASSERT_TRUE(Popup()->isVisible());
    EXPECT_TRUE(Popup()->windowFlags() & Qt::Popup);
    QCalendarWidget *calendar = edit.Calendar()->Calendar();
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 5));
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    const QPoint editTopLeft = edit.mapToGlobal(QPoint(0, 0));
    // The popup sits 2 pixels left of and 2 pixels above the lower left corner of the edit. The
    // window was moved near the top left so that there is room for it.
    EXPECT_EQ(Popup()->pos(), QPoint(editTopLeft.x() - 2, editTopLeft.y() + edit.height() - 2));

    // Stands for a user picking a day: the popup closes and the date goes into the edit, already
    // checked.
    emit calendar->clicked(QDate(2024, 3, 20));
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(edit.text(), "20.03.2024");
    EXPECT_TRUE(edit.IsValid());

    // The second opening reuses the same object, so the `calendar` pointer from above is still
    // good. An empty edit starts at today's date, and Escape closes without writing one.
    CalendarDropDown *first = edit.Calendar();
    edit.setText("");
    edit.DropDownCalendar();
    EXPECT_EQ(edit.Calendar(), first); // kept for the edit's life
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    QTest::keyClick(Popup(), Qt::Key_Escape);
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(edit.text(), "");
}

TEST_F(CalendarTest, StaysOnTheScreenNearItsEdges)
{
    // With a screen 800 high, bottom() is 799, so a window 100 high is moved to 799 - 100 + 1 =
    // 700 and fills the last rows.
    const QRect screen = window.screen()->geometry();
    // The edit's left end near the right edge and its bottom on the bottom edge of the screen.
    window.move(screen.right() - 100, screen.bottom() - window.height() + 1);
    QApplication::processEvents();
    edit.DropDownCalendar();
    ASSERT_TRUE(Popup()->isVisible());
    const QPoint editTopLeft = edit.mapToGlobal(QPoint(0, 0));
    // Make sure that the usual place really would run off the screen on both sides; otherwise the
    // expectations below would test nothing.
    ASSERT_GT(editTopLeft.x() - 2 + Popup()->width(), screen.right() + 1);
    ASSERT_GT(editTopLeft.y() + edit.height() - 2 + Popup()->height(), screen.bottom() + 1);
    // The popup is pushed left until it ends at the screen's last column, and it opens upwards
    // with its last row directly above the edit.
    EXPECT_EQ(Popup()->geometry().right(), screen.right());
    EXPECT_EQ(Popup()->geometry().bottom() + 1, editTopLeft.y());
    Popup()->close();
}

TEST_F(CalendarTest, ClickHandlerTakesPrecedenceOverTheCalendar)
{
    int clicks = 0;
    edit.SetOnButtonClick([&](TEnhEdit *) { ++clicks; });
    edit.Button()->click();
    EXPECT_EQ(clicks, 1);
    // With a handler set, the click does not even create the calendar.
    EXPECT_EQ(edit.Calendar(), nullptr);
}

} // namespace
