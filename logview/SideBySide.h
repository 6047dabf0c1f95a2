#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace logview {

// Runs work on a thread of its own, kept in threads for the caller to join; where the system
// gives no further thread, runs it here and now, so that the result is the same, only later.
// threads must have room reserved, so that keeping the thread cannot fail.
template<class Work>
void RunBeside(std::vector<std::thread> &threads, const Work &work)
{
    try {
        threads.emplace_back(work);
        return;
    } catch (const std::system_error &) {
    }
    work();
}

} // namespace logview
