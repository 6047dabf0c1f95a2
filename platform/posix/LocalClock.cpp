/*
 * Breaks a moment, given or current, down into calendar fields of the local time zone.
 */
#include "platform/LocalClock.h"

#include <ctime>

namespace platform {

DateTime LocalDateTimeOf(std::int64_t unixSeconds, long nanoseconds)
{
    const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
    std::tm local {};
    // Fails when the year does not fit into tm; the caller then gets a default DateTime.
    if (!localtime_r(&seconds, &local))
        return {};
    DateTime value;
    value.year = local.tm_year + 1900;
    value.month = local.tm_mon + 1;
    value.day = local.tm_mday;
    value.hour = local.tm_hour;
    value.minute = local.tm_min;
    // A leap second, reported as 60, becomes 59.
    value.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    value.millisecond = static_cast<int>(nanoseconds / 1000000);
    return value;
}

DateTime LocalNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalDateTimeOf(now.tv_sec, now.tv_nsec);
}

} // namespace platform
