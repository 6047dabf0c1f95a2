#include "runs/ProgressEstimate.h"

#include "platform/TickCount.h"

#include <algorithm>

ProgressEstimate::ProgressEstimate(int maximum, int startPosition, Clock clock)
    : m_maximum(maximum),
      m_position(std::clamp(startPosition, 0, std::max(maximum, 0))),
      m_clock(clock ? std::move(clock) : Clock(platform::TickCount))
{
}

void ProgressEstimate::Start()
{
    m_startTicks = m_clock();
    m_started = true;
}

std::optional<double> ProgressEstimate::ExpectedShare() const
{
    if (!m_started || m_expectedMilliseconds == 0)
        return std::nullopt;
    const std::uint32_t elapsed = m_clock() - m_startTicks; // wraps like the tick count
    if (elapsed >= m_expectedMilliseconds)
        return std::nullopt;
    return static_cast<double>(elapsed) / m_expectedMilliseconds;
}

std::string ProgressEstimate::ExpectedRemainingText() const
{
    const std::uint32_t elapsed = m_clock() - m_startTicks;
    if (!ExpectedShare())
        return kUnknownText;
    // In whole seconds, rounded up.
    return RemainingTimeText((m_expectedMilliseconds - elapsed + 999) / 1000);
}

std::optional<std::string> ProgressEstimate::Step(int steps)
{
    m_position = std::clamp(m_position + steps, 0, m_maximum);
    m_stepsSinceRefresh += steps;
    // Long lists refresh the label about 50 times in all, short ones after every step.
    if (m_stepsSinceRefresh < m_maximum / 50)
        return std::nullopt;
    m_stepsSinceRefresh = 0;
    const double remaining = remainingSeconds();
    m_remainingTimeKnown = remaining >= 0;
    return RemainingTimeText(remaining);
}

double ProgressEstimate::remainingSeconds() const
{
    const std::uint32_t elapsedTicks = m_clock() - m_startTicks; // wraps like the tick count
    const std::uint32_t elapsed = elapsedTicks / 1000;
    if (elapsed == 0 || m_position <= 0)
        return -1;
    // The time spent so far, scaled by the share of the work still to do.
    return static_cast<double>(m_maximum) / m_position * elapsed - elapsed;
}

std::string ProgressEstimate::RemainingTimeText(double remainingSeconds)
{
    if (remainingSeconds < 0)
        return "Verbleibende Zeit: ?";
    const auto seconds = static_cast<long long>(remainingSeconds);
    if (seconds <= 60)
        return "Verbleibende Zeit: " + std::to_string(seconds) + " Sekunden";
    return "Verbleibende Zeit: " + std::to_string(seconds / 60) + " Minuten und "
           + std::to_string(seconds % 60) + " Sekunden";
}
