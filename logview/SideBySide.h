#pragma once

#include <cstddef>
#include <functional>

// Runs work(part) for the parts 0 to count - 1 side by side: part 0 on the calling thread, each
// other on a thread of its own (where the system gives no further thread, on the calling thread
// after part 0, so that the result is the same, only later). While other parts still run, the
// calling thread calls whileWaiting about every 20 ms. Returns when every part has ended; then
// throws the first part's failure, if one failed.
void RunSideBySide(std::size_t count, const std::function<void(std::size_t part)> &work,
                   const std::function<void()> &whileWaiting = {});
