/*
 * Checks the Qt side of the user interface with real message boxes and the real progress window.
 * ShowMessage blocks until its box is answered, so each answer is queued beforehand and runs
 * inside the box's own event loop, where it inspects the box and presses a button. The value that
 * ShowMessage returns then shows whether the button was translated into the right answer.
 */
#include "runs/gui/QtUserInterface.h"
#include "runs/gui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Runs check on the message box once it is open, then presses the button with the given text.
void answerNextBox(std::function<void(QMessageBox &)> check, const QString &buttonText)
{
    // The timer fires only when events are next handled, after this function has returned, so
    // check and buttonText are captured by copy.
    QTimer::singleShot(0, [check, buttonText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only the function it stands in. One inside check therefore still
        // lets the button be pressed, and ShowMessage can return.
        ASSERT_NE(box, nullptr);
        check(*box);
        for (QAbstractButton *button : box->buttons())
            if (button->text() == buttonText)
                button->click();
    });
}

// Sorted, because the order of the buttons in a QMessageBox depends on the platform.
QStringList buttonTexts(QMessageBox &box)
{
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

TEST(QtUserInterface, ShowsGermanBoxesOfTheRightKind)
{
    QtUserInterface ui;
    // Must come before ShowMessage, which does not return while its box is open. The text has to
    // match the button exactly, including the ampersand of its shortcut, or nothing is pressed.
    answerNextBox(
        [](QMessageBox &box) {
            EXPECT_EQ(box.text(),
                      QStringLiteral("3 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen"));
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Fehler"));
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_EQ(buttonTexts(box), QStringList {QStringLiteral("OK")});
        },
        QStringLiteral("OK"));
    EXPECT_EQ(ui.ShowMessage(UserInterface::MessageKind::Error,
                             "3 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen",
                             UserInterface::Buttons::Ok),
              UserInterface::Answer::Ok);

    // A question before something that cannot be undone has No as its default button.
    for (const auto buttons :
         {UserInterface::Buttons::YesNo, UserInterface::Buttons::YesNoDefaultNo})
        for (const bool yes : {true, false}) {
            // Both button sets are answered with both buttons, so the default button is shown to
            // affect only what is preselected, not which answer comes back.
            answerNextBox(
                [buttons](QMessageBox &box) {
                    EXPECT_EQ(box.windowTitle(), QStringLiteral("Bestätigen"));
                    EXPECT_EQ(box.icon(), QMessageBox::Question);
                    EXPECT_EQ(box.text(), QStringLiteral("Soll die Logdatei gelöscht werden?"));
                    EXPECT_EQ(buttonTexts(box),
                              (QStringList {QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
                    ASSERT_NE(box.defaultButton(), nullptr);
                    EXPECT_EQ(box.defaultButton()->text(), buttons == UserInterface::Buttons::YesNo
                                                               ? QStringLiteral("&Ja")
                                                               : QStringLiteral("&Nein"));
                },
                yes ? QStringLiteral("&Ja") : QStringLiteral("&Nein"));
            EXPECT_EQ(ui.ShowMessage(UserInterface::MessageKind::Confirmation,
                                     "Soll die Logdatei gelöscht werden?", buttons),
                      yes ? UserInterface::Answer::Yes : UserInterface::Answer::No);
        }
}

TEST(QtUserInterface, RepaintingWhileWaitingRunsTimersAndPaints)
{
    QtUserInterface ui;
    bool fired = false;
    // A timer of 0 ms fires only once events are handled, so fired can become true only if
    // RepaintWhileWaiting does so.
    QTimer::singleShot(0, [&fired] { fired = true; });
    ui.RepaintWhileWaiting();
    EXPECT_TRUE(fired);
}

TEST(QtUserInterface, DrivesTheOneProgressWindow)
{
    QtUserInterface ui;
    // The maximum must not be 0, since then no window would open.
    ui.ShowProgress("Bitte warten...", 2, 0);
    ASSERT_NE(ProgressWindow::Current(), nullptr);
    ui.StepProgress(1);
    ui.CloseProgress();
    // Closing clears the current window at once, so no events need to run before this check.
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
}

} // namespace
