#include "platform/ProcessThreads.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

namespace platform {

namespace {

const char *const kTaskFolder = "/proc/self/task/";

bool threadRuns(long thread)
{
    std::error_code error;
    return std::filesystem::exists(kTaskFolder + std::to_string(thread), error);
}

} // namespace

std::vector<long> ThreadsOfThisProcess()
{
    std::vector<long> threads;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(kTaskFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
                return c >= '0' && c <= '9';
            }))
            threads.push_back(std::stol(name));
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

std::vector<long> ThreadsStartedBetween(const std::vector<long> &before,
                                        const std::vector<long> &after)
{
    std::vector<long> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    return started;
}

bool WaitForThreadsToEnd(const std::vector<long> &threads, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (std::none_of(threads.begin(), threads.end(), threadRuns))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace platform
