#include "logview/SideBySide.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void RunSideBySide(std::size_t count, const std::function<void(std::size_t part)> &work,
                   const std::function<void()> &whileWaiting)
{
    if (count == 0)
        return;
    std::vector<std::exception_ptr> failures(count);
    auto run = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::mutex finishing;
    std::condition_variable finished;
    std::size_t running = 0; // under finishing
    std::vector<std::thread> threads;
    threads.reserve(count);
    std::vector<std::size_t> leftOver; // parts no thread could be had for
    for (std::size_t part = 1; part < count; ++part) {
        try {
            {
                const std::lock_guard<std::mutex> lock(finishing);
                ++running;
            }
            threads.emplace_back([&, part] {
                run(part);
                const std::lock_guard<std::mutex> lock(finishing);
                --running;
                finished.notify_one();
            });
        } catch (const std::system_error &) {
            const std::lock_guard<std::mutex> lock(finishing);
            --running;
            leftOver.push_back(part);
        }
    }
    run(0);
    for (const std::size_t part : leftOver)
        run(part);
    for (std::unique_lock<std::mutex> lock(finishing);
         !finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return running == 0; });) {
        lock.unlock();
        if (whileWaiting)
            whileWaiting();
        lock.lock();
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
