#pragma once

namespace platform {

// The operating system's number of this process, unique among the processes running now.
long CurrentProcessId();

} // namespace platform
