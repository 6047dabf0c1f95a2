#include "platform/Writeback.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::chrono::milliseconds kInterval(250);

// The file at the path, opened for as long as it is the same file; -1 while there is none.
class WatchedFile
{
public:
    explicit WatchedFile(std::string path) : m_path(std::move(path)) { }
    ~WatchedFile() { closeFile(); }

    int Descriptor()
    {
        struct stat atPath
        {
        };
        if (::stat(m_path.c_str(), &atPath) != 0) {
            closeFile();
            return -1;
        }
        struct stat opened
        {
        };
        if (m_descriptor >= 0
            && (::fstat(m_descriptor, &opened) != 0 || opened.st_ino != atPath.st_ino
                || opened.st_dev != atPath.st_dev))
            closeFile();
        if (m_descriptor < 0)
            m_descriptor = ::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        return m_descriptor;
    }

private:
    void closeFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

    std::string m_path;
    int m_descriptor = -1;
};

} // namespace

struct BackgroundWriteback::Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

BackgroundWriteback::BackgroundWriteback(std::string path) : m_worker(std::make_unique<Worker>())
{
    Worker &worker = *m_worker;
    worker.thread = std::thread([&worker, path = std::move(path)] {
        WatchedFile file(path);
        std::unique_lock<std::mutex> lock(worker.mutex);
        while (!worker.wake.wait_for(lock, kInterval, [&worker] { return worker.stop; })) {
            lock.unlock();
            const int descriptor = file.Descriptor();
            if (descriptor >= 0)
                ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
            lock.lock();
        }
    });
}

BackgroundWriteback::~BackgroundWriteback()
{
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->stop = true;
    }
    m_worker->wake.notify_all();
    m_worker->thread.join();
}

} // namespace platform
