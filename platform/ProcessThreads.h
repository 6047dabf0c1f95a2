#pragma once

#include <chrono>
#include <vector>

namespace platform {

// The ids of the threads this process runs now, ascending; empty where the system does not tell.
std::vector<long> ThreadsOfThisProcess();

// The ids in `after` that are not in `before` (both ascending).
std::vector<long> ThreadsStartedBetween(const std::vector<long> &before,
                                        const std::vector<long> &after);

// Waits until none of the given threads runs any more, at most `limit`; true when all have ended.
bool WaitForThreadsToEnd(const std::vector<long> &threads, std::chrono::milliseconds limit);

} // namespace platform
