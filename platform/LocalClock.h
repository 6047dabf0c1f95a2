#pragma once

#include "platform/DateTime.h"

#include <cstdint>

namespace platform {

// The local clock now.
DateTime LocalNow();

// A moment given as seconds (and nanoseconds) since 1970-01-01 UTC, in local time.
DateTime LocalDateTimeOf(std::int64_t unixSeconds, long nanoseconds = 0);

} // namespace platform
