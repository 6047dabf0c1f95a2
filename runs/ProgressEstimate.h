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

    // The label text for a remaining time in seconds; below 0 means unknown yet.
    static std::string RemainingTimeText(double remainingSeconds);

private:
    double remainingSeconds() const;

    int m_maximum;
    int m_position;
    int m_stepsSinceRefresh = 0;
    Clock m_clock;
    std::uint32_t m_startTicks = 0;
};
