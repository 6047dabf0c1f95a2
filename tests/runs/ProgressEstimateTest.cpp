/*
 * Checks how a progress estimate turns ticks and steps into the remaining-time text. A hand-moved
 * clock replaces real time, so a case can start an estimate, jump ahead and compare what Step
 * returns. The text formatting is also tested alone, which separates a wrong format from a wrong
 * calculation.
 */
#include "runs/ProgressEstimate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// A clock the test moves by hand.
struct ManualClock
{
    std::uint32_t now = 0;
    ProgressEstimate::Clock Clock()
    {
        // Reads now through this, so the ManualClock must outlive the estimate that uses it.
        return [this] { return now; };
    }
};

TEST(ProgressEstimate, RemainingTimeTexts)
{
    struct Case
    {
        double remaining;
        const char *text;
    };
    // Fractions are cut and 60 itself still counts as seconds. Minutes do not roll over into
    // hours: 3725 = 62 * 60 + 5.
    const Case cases[] = {
        {-1, "Verbleibende Zeit: ?"},
        {0, "Verbleibende Zeit: 0 Sekunden"},
        {59.9, "Verbleibende Zeit: 59 Sekunden"},
        {60, "Verbleibende Zeit: 60 Sekunden"},
        {60.5, "Verbleibende Zeit: 60 Sekunden"},
        {61, "Verbleibende Zeit: 1 Minuten und 1 Sekunden"},
        {80, "Verbleibende Zeit: 1 Minuten und 20 Sekunden"},
        {3725, "Verbleibende Zeit: 62 Minuten und 5 Sekunden"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProgressEstimate::RemainingTimeText(c.remaining), c.text) << c.remaining;
}

TEST(ProgressEstimate, EstimatesFromTheElapsedWholeSecondsAndTheShareDone)
{
    struct Case
    {
        int maximum, done;
        std::uint32_t startTicks, elapsedMs;
        const char *text;
    };
    // Whole seconds elapsed * steps left / steps done: 20 * 30 / 10 = 60, and with a maximum of
    // 50, 20 * 40 / 10 = 80.
    const Case cases[] = {
        {40, 10, 5000, 20000, "Verbleibende Zeit: 60 Sekunden"},
        {50, 10, 5000, 20000, "Verbleibende Zeit: 1 Minuten und 20 Sekunden"},
        {40, 10, 5000, 999, "Verbleibende Zeit: ?"}, // the first second
        {40, 10, 5000, 20999, "Verbleibende Zeit: 60 Sekunden"}, // whole seconds only
        {40, 40, 5000, 20000, "Verbleibende Zeit: 0 Sekunden"},
        {40, 10, 0xFFFFF000u, 20000, "Verbleibende Zeit: 60 Sekunden"}, // the tick count wraps
    };
    for (const auto &c : cases) {
        ManualClock clock {c.startTicks};
        ProgressEstimate estimate(c.maximum, 0, clock.Clock());
        estimate.Start();
        // Unsigned sum that may wrap: 0xFFFFF000 + 20000 gives 15904, yet subtracting the start
        // still gives 20000.
        clock.now = c.startTicks + c.elapsedMs;
        EXPECT_EQ(estimate.Step(c.done), std::optional<std::string>(c.text))
            << c.maximum << "/" << c.done << " after " << c.elapsedMs;
    }
}

TEST(ProgressEstimate, RefreshesEveryFiftiethOfTheMaximumOrEveryStep)
{
    struct Case
    {
        int maximum;
        int refreshEvery;
    };
    // The interval is maximum / 50 in whole numbers, but at least 1: 120 gives 2 and 99 gives 1.
    for (const Case c : {Case {120, 2}, Case {99, 1}, Case {1, 1}, Case {500, 10}}) {
        ManualClock clock;
        ProgressEstimate estimate(c.maximum, 0, clock.Clock());
        estimate.Start();
        for (int step = 1; step <= 20 && step <= c.maximum; ++step)
            EXPECT_EQ(estimate.Step(1).has_value(), step % c.refreshEvery == 0)
                << "maximum " << c.maximum << ", step " << step;
    }
}

TEST(ProgressEstimate, ThePositionStopsAtTheMaximum)
{
    ProgressEstimate estimate(3, 2, [] { return 0u; });
    estimate.Start();
    // 2 + 5 would pass the maximum, so the position stays at 3.
    estimate.Step(5);
    EXPECT_EQ(estimate.Position(), 3);
    EXPECT_EQ(ProgressEstimate(3, 7).Position(), 3);
}

} // namespace
