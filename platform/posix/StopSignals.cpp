#include "platform/StopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>

namespace platform {
namespace {

int g_descriptor = -1;

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

} // namespace

void CatchStopSignals()
{
    const sigset_t signals = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (g_descriptor < 0)
        g_descriptor = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

bool StopSignalArrived()
{
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0)
        return false;
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1
           || sigismember(&pending, SIGHUP) == 1;
}

int StopSignalDescriptor()
{
    return g_descriptor;
}

} // namespace platform
