#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The position and remaining-time estimate behind the progress window: the window shows what this
// computes. The clock is the millisecond tick count unless a test hands in its own.
class ProgressEstimate
{
public:
    using Clock = std::function<std::uint32_t()>;

    static constexpr const char *kUnknownText = "Verbleibende Zeit: unbekannt";

    ProgressEstimate(int maximum, int startPosition, Clock clock = {});

    // Takes the start time; called once the window is shown.
    void Start();

    // Advances the position by steps (it stops at the maximum). Returns the new text of the
    // remaining-time label when the label is due for a refresh.
    std::optional<std::string> Step(int steps);

    int Maximum() const { return m_maximum; }
    int Position() const { return m_position; }
    // Whether the last refreshed label gave a remaining time.
    bool RemainingTimeKnown() const { return m_remainingTimeKnown; }

    // The time the last run of this action on this database took: until that time has passed, the
    // run's share and remaining time follow the clock against it.
    void ExpectDuration(std::uint32_t milliseconds) { m_expectedMilliseconds = milliseconds; }
    // The share of the expected duration that has passed since Start, below 1; none without an
    // expected duration, before Start and once it has passed.
    std::optional<double> ExpectedShare() const;
    // The label text for the rest of the expected duration.
    std::string ExpectedRemainingText() const;

    // The label text for a remaining time in seconds; below 0 means unknown yet.
    static std::string RemainingTimeText(double remainingSeconds);

private:
    double remainingSeconds() const;

    int m_maximum;
    int m_position;
    int m_stepsSinceRefresh = 0;
    Clock m_clock;
    std::uint32_t m_startTicks = 0;
    bool m_started = false;
    bool m_remainingTimeKnown = false;
    std::uint32_t m_expectedMilliseconds = 0;
};
