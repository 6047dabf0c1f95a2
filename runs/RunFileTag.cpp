/*
 * Joins the process id and a process-wide count.
 */
#include "runs/RunFileTag.h"

#include "platform/ProcessId.h"

#include <atomic>

std::string NewRunFileTag()
{
    // Atomic, so concurrent threads draw different numbers; the first is 1.
    static std::atomic<unsigned long> counter {0};
    return std::to_string(platform::CurrentProcessId()) + "-" + std::to_string(++counter);
}
