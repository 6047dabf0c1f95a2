#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point, wrapping around in 32 bits like the system tick
// count.
std::uint32_t TickCount();

} // namespace platform
