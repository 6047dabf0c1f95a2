#pragma once

#include <memory>
#include <string>

namespace platform {

// While it lives, what a tool writes into the file at `path` is handed to the disk every so often,
// in the background. The file may appear only after this is made, and may be written by another
// process. A large file that must reach the disk before it is used (SyncFile) then has little left
// to wait for at the end, since its writing overlapped with the tool's work. It only starts the
// writing and proves nothing; SyncFile still decides whether the content reached the disk.
class BackgroundWriteback
{
public:
    explicit BackgroundWriteback(std::string path);
    ~BackgroundWriteback(); // ends the background writing before it returns

    BackgroundWriteback(const BackgroundWriteback &) = delete;
    BackgroundWriteback &operator=(const BackgroundWriteback &) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace platform
