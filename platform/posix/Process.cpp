#include "platform/Process.h"
#include "platform/CommandLine.h"
#include "platform/ProcessLocale.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

extern char **environ;

namespace platform {
namespace {

constexpr int kWaitingCallMilliseconds = 40;
constexpr mode_t kToolFileMask = 077;

// This process's environment with the request's variables replacing any of the same name, and the
// character type this process uses where the environment's own is not UTF-8
// (platform/ProcessLocale.h).
std::vector<std::string> childEnvironment(const ProcessRequest &request)
{
    std::vector<std::pair<std::string, std::string>> variables = request.environment;
    const auto named = [&](const std::string &name) {
        return std::any_of(variables.begin(), variables.end(),
                           [&](const auto &variable) { return variable.first == name; });
    };
    if (const auto locale = ChildLocaleVariable(); locale && !named(locale->first))
        variables.push_back(*locale);
    std::vector<std::string> entries;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        if (!named(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    for (const auto &[name, value] : variables)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char *> pointersTo(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (auto &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void sleepMilliseconds(long milliseconds)
{
    timespec pause {milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
}

// Starts the program with both output streams on outputFd; returns its id, or -1.
pid_t spawn(const ProcessRequest &request, int outputFd)
{
    std::vector<std::string> arguments = SplitCommandLine(request.commandLine);
    if (arguments.empty() || arguments.front().empty())
        return -1;
    std::vector<std::string> environment = childEnvironment(request);
    std::vector<char *> argv = pointersTo(arguments);
    std::vector<char *> envp = pointersTo(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nobody can answer a tool's question: it stands in the output file, unseen until the tool has
    // ended. A tool that asks (gbak on a full disk asks for the next volume) reads the end of its
    // input and gives up, instead of waiting for good on a terminal this program was started from.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);

    // The tool starts with default signal handling and nothing blocked, whatever this program set
    // up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // A path is started as it stands; a bare program name is looked for on PATH.
    const bool bareName = arguments.front().find('/') == std::string::npos;
    pid_t pid = -1;
    // The files a tool creates (backup files, restored databases) are the user's own: the tool
    // inherits a mask that withholds every right from group and others.
    const mode_t ownMask = ::umask(kToolFileMask);
    ::umask(ownMask | kToolFileMask);
    const int error
        = bareName ? ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
                   : ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    ::umask(ownMask);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// The process's end as waitpid reports it; Lost when the status cannot be had (the child was
// reaped elsewhere).
ProcessOutcome reap(pid_t pid)
{
    int status = 0;
    pid_t ended;
    do
        ended = ::waitpid(pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    if (ended != pid)
        return {ProcessOutcome::Kind::Lost, 0};
    if (WIFSIGNALED(status))
        return {ProcessOutcome::Kind::Signalled, WTERMSIG(status)};
    return {ProcessOutcome::Kind::Exited, WEXITSTATUS(status)};
}

// A descriptor that becomes readable when the process ends, or -1 where the kernel has none.
int processDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Learns of the end at once: poll wakes up when the process's descriptor becomes readable, and
// otherwise every kWaitingCallMilliseconds for whileWaiting.
ProcessOutcome waitOnDescriptor(int descriptor, pid_t pid, const ProcessRequest &request)
{
    pollfd entry {descriptor, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, request.whileWaiting ? kWaitingCallMilliseconds : -1);
        if (ready > 0)
            break;
        if (ready < 0 && errno != EINTR)
            break; // reap() still waits for the end
        if (ready == 0 && request.whileWaiting)
            request.whileWaiting();
    }
    ::close(descriptor);
    return reap(pid);
}

// Without a process descriptor: looks with growing pauses, short runs end after a few
// milliseconds.
ProcessOutcome waitByPolling(pid_t pid, const ProcessRequest &request)
{
    int pause = 1;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            return {ProcessOutcome::Kind::Lost, 0};
        if (request.whileWaiting)
            request.whileWaiting();
        sleepMilliseconds(pause);
        pause = std::min(pause * 2, kWaitingCallMilliseconds);
    }
    if (WIFSIGNALED(status))
        return {ProcessOutcome::Kind::Signalled, WTERMSIG(status)};
    return {ProcessOutcome::Kind::Exited, WEXITSTATUS(status)};
}

ProcessOutcome waitForEnd(pid_t pid, const ProcessRequest &request)
{
    const int descriptor = processDescriptor(pid);
    return descriptor >= 0 ? waitOnDescriptor(descriptor, pid, request)
                           : waitByPolling(pid, request);
}

} // namespace

void RestoreChildStatus()
{
    struct sigaction current = {};
    if (::sigaction(SIGCHLD, nullptr, &current) != 0)
        return;
    const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
    if (ignored) {
        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        ::sigaction(SIGCHLD, &standard, nullptr);
    } else if (current.sa_flags & SA_NOCLDWAIT) {
        current.sa_flags &= ~SA_NOCLDWAIT; // keeps the handler, drops the automatic reaping
        ::sigaction(SIGCHLD, &current, nullptr);
    }
}

ProcessOutcome RunProcess(const ProcessRequest &request)
{
    RestoreChildStatus();
    const int outputFd
        = ::open(request.outputFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (outputFd < 0)
        return {ProcessOutcome::Kind::OutputFileNotOpened, 0};

    const pid_t pid = spawn(request, outputFd);
    if (pid < 0) {
        ::close(outputFd);
        return {ProcessOutcome::Kind::NotStarted, 0};
    }
    if (request.afterStart)
        request.afterStart();
    const ProcessOutcome outcome = waitForEnd(pid, request);
    ::close(outputFd);
    return outcome;
}

} // namespace platform
