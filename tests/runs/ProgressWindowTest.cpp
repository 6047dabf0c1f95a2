/*
 * Drives the progress window through its static functions and reads the result from the widgets of
 * the current window. Two kinds of time are at work: the fixture's hand-moved clock feeds the
 * estimates, while the delay before showing and the periodic refresh need real time and a running
 * event loop. That is why tests move now for the numbers and call qWait for the timers. The
 * current window is shared by the whole process, so the fixture closes it after each test.
 */
#include "runs/gui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdint>

namespace {

// Closes the window while now still exists, because the clock handed to the window reads now
// through this. A window left open would also make the next test's ShowProgress keep the old one.
class ProgressWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Also fine after a test that has closed the window itself, since closing with nothing
        // open does nothing.
        ProgressWindow::CloseProgress();
        QApplication::processEvents();
    }
    std::uint32_t now = 1000;
    ProgressEstimate::Clock clock = [this] { return now; };
};

// Lets events run until the open window is shown, at most a few seconds.
bool WaitUntilShown()
{
    QElapsedTimer waited;
    waited.start();
    // qWait runs the event loop, without which the window's delayed showing could not happen.
    // Current() is asked again each round, so a window that closes meanwhile ends the wait.
    while (ProgressWindow::Current() && !ProgressWindow::Current()->isVisible()
           && waited.elapsed() < 5000)
        QTest::qWait(20);
    // The loop also ends on a timeout or a closed window, so the outcome has to be checked once
    // more.
    return ProgressWindow::Current() && ProgressWindow::Current()->isVisible();
}

TEST_F(ProgressWindowTest, OpensWithItsCaptionSizesAndTextsAfterAboutASecond)
{
    QElapsedTimer opened;
    opened.start();
    ProgressWindow::ShowProgress("Bitte warten...", 40, 3, clock);
    ProgressWindow *window = ProgressWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "a run that ends at once shows no window";
    ASSERT_TRUE(WaitUntilShown());
    // The 50 ms leave room for a timer that fires a little early, as Qt's coarse timers may.
    EXPECT_GE(opened.elapsed(), ProgressWindow::kShowDelayMilliseconds - 50);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fortschritt"));
    EXPECT_EQ(window->size(), QSize(330, 140));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(window->MessageLabel()->objectName(), QStringLiteral("laMSG"));
    EXPECT_EQ(window->MessageLabel()->text(), QStringLiteral("Bitte warten..."));
    EXPECT_EQ(window->MessageLabel()->geometry().topLeft(), QPoint(4, 4));
    EXPECT_EQ(window->MessageLabel()->height(), 13);
    EXPECT_EQ(window->RemainingTimeLabel()->text(), QStringLiteral("Verbleibende Zeit: unbekannt"));
    EXPECT_EQ(window->RemainingTimeLabel()->geometry().topLeft(), QPoint(4, 24));
    // The bar leaves a margin of 4 on both sides of the 330 wide window: 4 + 322 + 4. The rows
    // start 20 apart, at 4, 24 and 44.
    EXPECT_EQ(window->ProgressBar()->geometry(), QRect(4, 44, 322, 21));
    EXPECT_EQ(window->ProgressBar()->maximum(), 40);
    EXPECT_EQ(window->ProgressBar()->value(), 3);
    EXPECT_EQ(window->ElapsedTimeLabel()->text(), QStringLiteral("Laufzeit: 0:00:01"));
    EXPECT_FALSE(window->CancelButton()->isVisible()) << "nothing to call: no button";
}

TEST_F(ProgressWindowTest, ARunThatEndsWithinTheDelayShowsNothing)
{
    ProgressWindow::ShowProgress("Bitte warten...", 1, 0, clock);
    // QPointer turns null when the window is deleted, which may happen during the wait below. A
    // plain pointer would then dangle in the last check.
    QPointer<ProgressWindow> window = ProgressWindow::Current();
    ProgressWindow::StepProgress(1);
    ProgressWindow::CloseProgress();
    // Waits past the moment at which the window would have opened, so a delayed showing that
    // survived the close would be noticed.
    QTest::qWait(ProgressWindow::kShowDelayMilliseconds + 200);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(ProgressWindowTest, ShowsTheStepAndOffersAbbrechenWhenARunCanBeCancelled)
{
    int cancels = 0;
    ProgressWindow::ShowProgress("Bitte warten...", 1, 0, clock, nullptr, [&] { ++cancels; });
    ASSERT_TRUE(WaitUntilShown());
    ProgressWindow *window = ProgressWindow::Current();
    const std::string longStep = "Die Datenbank wird neu erstellt: " + std::string(200, 'x');
    ProgressWindow::ShowStep(longStep);
    // The label may hold a shortened text, but the tooltip keeps the whole step.
    EXPECT_EQ(window->StepLabel()->toolTip().toStdString(), longStep);
    EXPECT_LE(window->StepLabel()->fontMetrics().horizontalAdvance(window->StepLabel()->text()),
              window->StepLabel()->width())
        << "a long step is cut to the window";
    ProgressWindow::ShowStep("Die Sicherung wird erstellt");
    EXPECT_EQ(window->StepLabel()->text(), QStringLiteral("Die Sicherung wird erstellt"));

    // Esc rejects and hides an ordinary Qt dialog. Here the run would go on without its window, so
    // the key must have no effect.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Esc does not hide it";

    QPushButton *cancel = window->CancelButton();
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("&Abbrechen"));
    EXPECT_TRUE(window->rect().contains(cancel->geometry()));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    // After this the button is disabled, so a second click cannot ask for the same cancel again.
    ProgressWindow::ShowCancelling();
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(window->MessageLabel()->text(), QStringLiteral("Wird abgebrochen..."));
}

TEST(ProgressWindowElapsedText, HoursMinutesAndSeconds)
{
    // Milliseconds are cut to whole seconds, so 999 still gives 0. Minutes and seconds have two
    // digits, hours as many as they need: 3725 s = 1 * 3600 + 2 * 60 + 5.
    const std::pair<qint64, const char *> cases[] = {
        {0, "Laufzeit: 0:00:00"},         {999, "Laufzeit: 0:00:00"},
        {65000, "Laufzeit: 0:01:05"},     {3725000, "Laufzeit: 1:02:05"},
        {36000000, "Laufzeit: 10:00:00"},
    };
    for (const auto &[milliseconds, text] : cases)
        EXPECT_EQ(ProgressWindow::ElapsedText(milliseconds).toStdString(), text) << milliseconds;
}

TEST_F(ProgressWindowTest, StepsMoveTheBarAndRefreshTheEstimate)
{
    ProgressWindow::ShowProgress("Bitte warten...", 40, 0, clock);
    ProgressWindow *window = ProgressWindow::Current();
    ASSERT_NE(window, nullptr);
    // No time has passed since the start, so there is no rate to calculate from and the text
    // becomes a question mark. The widgets are updated even though the window is not visible yet.
    ProgressWindow::StepProgress(1);
    EXPECT_EQ(window->RemainingTimeLabel()->text(), QStringLiteral("Verbleibende Zeit: ?"));
    now += 20000;
    // Position 1 + 9 = 10 of 40 after 20 s leaves 20 * 30 / 10 = 60 s.
    ProgressWindow::StepProgress(9);
    EXPECT_EQ(window->ProgressBar()->value(), 10);
    EXPECT_EQ(window->RemainingTimeLabel()->text(),
              QStringLiteral("Verbleibende Zeit: 60 Sekunden"));
    ProgressWindow::StepProgress(100);
    EXPECT_EQ(window->ProgressBar()->value(), 40);
}

TEST_F(ProgressWindowTest, OnlyOneWindowAtATimeAndNoneWithoutSteps)
{
    ProgressWindow::ShowProgress("nichts", 0, 0, clock);
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
    ProgressWindow::StepProgress(1); // nothing open: nothing happens
    ProgressWindow::CloseProgress();

    ProgressWindow::ShowProgress("erstes", 5, 0, clock);
    QPointer<ProgressWindow> first = ProgressWindow::Current();
    // With a window open the second call changes nothing: message, maximum and position stay those
    // of the first.
    ProgressWindow::ShowProgress("zweites", 9, 0, clock);
    EXPECT_EQ(ProgressWindow::Current(), first.data());
    EXPECT_EQ(first->MessageLabel()->text(), QStringLiteral("erstes"));
    ProgressWindow::StepProgress(1); // the bar shows the first window's position
    EXPECT_EQ(first->ProgressBar()->maximum(), 5);

    // Current() is null at once, but the object lives on until its deferred deletion, so first can
    // still be asked whether it is visible.
    ProgressWindow::CloseProgress();
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
    EXPECT_FALSE(first->isVisible());
    // Deferred deletions are delivered explicitly here, because no event loop runs in the test
    // body to do it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "released once its pending messages are handled";
}

// A run that says nothing of its progress shows a busy bar; with the last duration of its kind the
// bar and the remaining time follow the clock, and once that time has passed it is busy again.
TEST_F(ProgressWindowTest, TheBarIsBusyUntilSomethingIsKnownAndFollowsARememberedDuration)
{
    ProgressWindow::ShowProgress("Bitte warten...", 1, 0, clock);
    ProgressWindow *window = ProgressWindow::Current();
    ASSERT_NE(window, nullptr);
    // Qt draws a busy bar when minimum and maximum are both 0.
    const auto busy = [&] {
        return window->ProgressBar()->minimum() == 0 && window->ProgressBar()->maximum() == 0;
    };
    EXPECT_TRUE(busy());
    now += 3000;
    ProgressWindow::ShowStep("Die Sicherung wird erstellt");
    EXPECT_TRUE(busy()) << "a step says nothing of the share";

    ProgressWindow::ExpectDuration(40000); // 3 of 40 seconds have passed
    EXPECT_FALSE(busy());
    // The 3 s before ExpectDuration count as well: 3 of 40 s is 75 permille, 3 + 17 = 20 s is 500,
    // and 39.5 s is 987.5, cut to 987.
    const struct
    {
        std::uint32_t passed; // since the expected duration was given, 3 s into the run
        int permille;
        const char *remaining;
    } moments[] = {{0, 75, "Verbleibende Zeit: 37 Sekunden"},
                   {17000, 500, "Verbleibende Zeit: 20 Sekunden"},
                   {36500, 987, "Verbleibende Zeit: 1 Sekunden"}};
    std::uint32_t passed = 0;
    for (const auto &moment : moments) {
        SCOPED_TRACE(moment.passed);
        // The passed values count from the same moment, so now moves only by the difference: the
        // third step adds 36500 - 17000 = 19500.
        now += moment.passed - passed;
        passed = moment.passed;
        QTest::qWait(600); // the window's clock refreshes twice a second
        // Compares the share rather than the raw value, so the test does not depend on the bar's
        // scale. Multiplying first keeps the whole-number division from cutting the share to 0.
        EXPECT_EQ(window->ProgressBar()->value() * 1000 / window->ProgressBar()->maximum(),
                  moment.permille);
        EXPECT_EQ(window->RemainingTimeLabel()->text().toStdString(), moment.remaining);
    }
    // Now 3 + 36.5 + 2 = 41.5 s have passed, more than the expected 40.
    now += 2000; // longer than last time
    QTest::qWait(600);
    EXPECT_TRUE(busy());
    EXPECT_EQ(window->RemainingTimeLabel()->text(), QStringLiteral("Verbleibende Zeit: unbekannt"));
    // A real step replaces the expected duration, and the bar returns to the run's own maximum of
    // 1.
    ProgressWindow::StepProgress(1);
    EXPECT_EQ(window->ProgressBar()->maximum(), 1);
    EXPECT_EQ(window->ProgressBar()->value(), 1) << "the run's end fills the bar";
}

// A long step gives up the middle of its paths, folder by folder and the longest path first,
// before whole words at its end; no word is ever cut.
TEST_F(ProgressWindowTest, LongStepsAreShortenedInTheirPathsNeverInAWord)
{
    const QString step = QStringLiteral(
        "Beginne Wiederherstellung von /srv/sicherungen/firmenname/standort-nord/buchhaltung/"
        "jahresabschluss/kunde.Bak => /var/lib/firebird/daten/kunde.fdb");
    // Each shortened text is given exactly the width it needs.
    const QString shortened[] = {
        step,
        QStringLiteral("Beginne Wiederherstellung von /srv/sicherungen/firmenname/…/kunde.Bak => "
                       "/var/lib/firebird/daten/kunde.fdb"),
        QStringLiteral("Beginne Wiederherstellung von /srv/…/kunde.Bak => /var/…/kunde.fdb"),
        QStringLiteral("Beginne Wiederherstellung von /srv/…/kunde.Bak …"),
        QStringLiteral("Beginne …"),
    };
    QLabel label;
    const QFontMetrics metrics = label.fontMetrics();
    // The widths shrink from text to text. First the longer path loses three middle folders, then
    // both paths keep just their first folder and file name, then the end of the sentence goes,
    // and at last only the first word is left. An exact width also proves that no more is removed
    // than needed.
    for (const QString &expected : shortened)
        EXPECT_EQ(ProgressWindow::ShortenedStep(step, metrics, metrics.horizontalAdvance(expected))
                      .toStdString(),
                  expected.toStdString());

    ProgressWindow::ShowProgress("Bitte warten...", 1, 0, clock);
    ProgressWindow *window = ProgressWindow::Current();
    ProgressWindow::ShowStep(step.toStdString());
    EXPECT_LE(window->StepLabel()->fontMetrics().horizontalAdvance(window->StepLabel()->text()),
              window->StepLabel()->width());
    // The label's real width decides how much is cut here, so only the beginning is compared.
    EXPECT_TRUE(window->StepLabel()->text().startsWith(
        QStringLiteral("Beginne Wiederherstellung von /srv/")))
        << window->StepLabel()->text().toStdString();
    EXPECT_EQ(window->StepLabel()->toolTip(), step);
}

} // namespace
