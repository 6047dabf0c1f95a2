#include "platform/StopSignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

int g_descriptor = -1;
// The signals this process catches: the three, less those it was started with ignored.
sigset_t g_caught;
bool g_catching = false;
std::atomic<bool> g_stopRequested {false};

bool ignoredAtStart(int number)
{
    struct sigaction current = {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

void CatchStopSignals()
{
    if (!g_catching) {
        sigemptyset(&g_caught);
        // A signal the process was started with ignored (nohup ignores SIGHUP) is neither
        // blocked nor looked for: blocked, it would stay pending and end the run after all.
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            if (!ignoredAtStart(number))
                sigaddset(&g_caught, number);
        g_catching = true;
    }
    ::pthread_sigmask(SIG_BLOCK, &g_caught, nullptr);
    if (g_descriptor < 0)
        g_descriptor = ::signalfd(-1, &g_caught, SFD_CLOEXEC | SFD_NONBLOCK);
}

bool StopSignalArrived()
{
    if (g_stopRequested.load())
        return true;
    if (!g_catching)
        return false;
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0)
        return false;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        if (sigismember(&g_caught, number) == 1 && sigismember(&pending, number) == 1)
            return true;
    return false;
}

void RequestStopAsBySignal()
{
    g_stopRequested.store(true);
}

int StopSignalDescriptor()
{
    return g_descriptor;
}

void IgnoreBrokenPipe()
{
    ::signal(SIGPIPE, SIG_IGN);
}

bool ReaderGone(int descriptor, int error)
{
    if (error == EPIPE)
        return true;
    pollfd look = {descriptor, POLLOUT, 0};
    return ::poll(&look, 1, 0) == 1 && (look.revents & (POLLERR | POLLHUP)) != 0;
}

} // namespace platform
