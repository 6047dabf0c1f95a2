#include "platform/Process.h"
#include "platform/CommandLine.h"
#include "platform/FileModes.h"
#include "platform/ProcessLocale.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

extern char **environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitingCallMilliseconds = 40;
constexpr size_t kReadPieceSize = 65536;
// Where execvp looks when PATH is not set.
constexpr const char *kDefaultSearchPath = "/bin:/usr/bin";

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

// The files to try for the program: a path as it stands, a bare name in each folder of PATH (an
// empty entry is the current folder), as execvp looks.
std::vector<std::string> programCandidates(const std::string &program)
{
    if (program.find('/') != std::string::npos)
        return {program};
    const char *variable = std::getenv("PATH");
    const std::string path = variable ? variable : kDefaultSearchPath;
    std::vector<std::string> candidates;
    size_t from = 0;
    for (;;) {
        const size_t colon = path.find(':', from);
        const std::string folder = path.substr(from, colon - from);
        candidates.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    return candidates;
}

// Everything the child needs, made before it exists: between fork and exec it may only make
// system calls, since another thread of this process may have held a lock at the fork.
struct Launch
{
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<std::string> candidates;
    std::vector<char *> argv;
    std::vector<char *> envp;
    std::vector<char *> files;
    mode_t mask = 077;
};

bool prepare(const ProcessRequest &request, Launch &launch)
{
    launch.arguments = SplitCommandLine(request.commandLine);
    if (launch.arguments.empty() || launch.arguments.front().empty())
        return false;
    launch.environment = childEnvironment(request);
    launch.candidates = programCandidates(launch.arguments.front());
    launch.argv = pointersTo(launch.arguments);
    launch.envp = pointersTo(launch.environment);
    launch.files = pointersTo(launch.candidates);
    launch.mask = static_cast<mode_t>(ToolFileMask());
    return true;
}

// A pipe whose ends are both above the standard descriptors (so that setting up 0, 1 and 2 in the
// child can never close or replace one of them) and closed on exec.
bool highPipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] > STDERR_FILENO)
            continue;
        const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(ends[i]);
        ends[i] = moved;
    }
    if (ends[0] >= 0 && ends[1] >= 0)
        return true;
    for (int i = 0; i < 2; ++i)
        if (ends[i] >= 0)
            ::close(ends[i]);
    return false;
}

// The child between fork and exec; only system calls. Tells the parent why it could not start
// through `failure` and ends.
[[noreturn]] void becomeProgram(const Launch &launch, int output, int failure)
{
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int number = 1; number < NSIG; ++number)
        if (number != SIGKILL && number != SIGSTOP)
            ::sigaction(number, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setpgid(0, 0);
    ::umask(launch.mask);

    // Nobody can answer a tool's question: it stands in the output, unseen until the tool has
    // ended. A tool that asks (gbak on a full disk asks for the next volume) reads the end of its
    // input and gives up, instead of waiting for good on a terminal this program was started from.
    const int empty = ::open("/dev/null", O_RDONLY);
    bool ready = empty >= 0;
    if (ready && empty != STDIN_FILENO)
        ready = ::dup2(empty, STDIN_FILENO) == STDIN_FILENO;
    ready = ready && ::dup2(output, STDOUT_FILENO) == STDOUT_FILENO
            && ::dup2(output, STDERR_FILENO) == STDERR_FILENO;
    if (empty > STDERR_FILENO)
        ::close(empty);

    int error = ready ? ENOENT : errno;
    if (ready) {
        // As execvp: a file that is missing or may not be run is skipped, and refused access is
        // reported when no later folder has the program.
        bool refused = false;
        for (char *const *file = launch.files.data(); *file; ++file) {
            ::execve(*file, launch.argv.data(), launch.envp.data());
            if (errno == EACCES)
                refused = true;
            else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV
                     && errno != ETIMEDOUT)
                break;
        }
        error = refused && (errno == ENOENT || errno == ENOTDIR) ? EACCES : errno;
    }
    [[maybe_unused]] const ssize_t told = ::write(failure, &error, sizeof error);
    ::_exit(127);
}

// Starts the program with both output streams on `output`; returns its id, or -1 when it could not
// be started (then it has been reaped already).
pid_t start(const Launch &launch, int output)
{
    int failure[2];
    if (!highPipe(failure))
        return -1;
    const pid_t pid = ::_Fork();
    if (pid == 0)
        becomeProgram(launch, output, failure[1]);
    ::close(failure[1]);
    if (pid < 0) {
        ::close(failure[0]);
        return -1;
    }
    int error = 0;
    ssize_t count;
    do
        count = ::read(failure[0], &error, sizeof error);
    while (count < 0 && errno == EINTR);
    ::close(failure[0]);
    if (count == 0)
        return pid; // the descriptor closed with the exec
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return -1;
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

ProcessOutcome outcomeOf(int status)
{
    if (WIFSIGNALED(status))
        return {ProcessOutcome::Kind::Signalled, WTERMSIG(status)};
    return {ProcessOutcome::Kind::Exited, WEXITSTATUS(status)};
}

// One run of the program from its start to its end: reads the output pipe as it fills, learns of
// the end, calls the request's hooks and stops the program when asked.
class Watch
{
public:
    Watch(const ProcessRequest &request, pid_t pid, int output)
        : m_request(request), m_pid(pid), m_output(output), m_end(processDescriptor(pid))
    {
    }
    ~Watch()
    {
        if (m_end >= 0)
            ::close(m_end);
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    ProcessOutcome Run()
    {
        int pause = 1; // without a process descriptor: growing pauses between looks
        const auto interval = std::chrono::milliseconds(kWaitingCallMilliseconds);
        Clock::time_point lastCall = Clock::now() - interval; // the first call comes at once
        while (!m_ended) {
            if (m_request.whileWaiting && Clock::now() - lastCall >= interval) {
                lastCall = Clock::now();
                m_request.whileWaiting();
            }
            stopIfAsked();
            pollOnce(m_end >= 0 ? kWaitingCallMilliseconds : pause);
            pause = std::min(pause * 2, kWaitingCallMilliseconds);
            if (!m_ended)
                lookForEnd();
        }
        drainOutput();
        m_outcome.stopped = m_stopping;
        return m_outcome;
    }

private:
    void pollOnce(int milliseconds)
    {
        pollfd entries[2];
        nfds_t count = 0;
        if (m_output >= 0)
            entries[count++] = {m_output, POLLIN, 0};
        if (m_end >= 0)
            entries[count++] = {m_end, POLLIN, 0};
        if (::poll(entries, count, milliseconds) <= 0)
            return;
        for (nfds_t i = 0; i < count; ++i) {
            if (entries[i].fd == m_output && entries[i].revents != 0)
                readOutput();
            else if (entries[i].fd == m_end && entries[i].revents != 0)
                reap(0);
        }
    }

    // Reads one piece; the end of the pipe (every writer gone) stops the reading.
    bool readOutput()
    {
        char buffer[kReadPieceSize];
        ssize_t count;
        do
            count = ::read(m_output, buffer, sizeof buffer);
        while (count < 0 && errno == EINTR);
        if (count > 0) {
            if (m_request.output)
                m_request.output(std::string_view(buffer, static_cast<size_t>(count)));
            return true;
        }
        if (count == 0 || errno != EAGAIN)
            m_output = -1; // closed by the caller
        return false;
    }

    // What the program wrote before it ended is in the pipe already; a child it left behind that
    // holds the pipe open must not keep this run waiting.
    void drainOutput()
    {
        if (m_output < 0)
            return;
        ::fcntl(m_output, F_SETFL, ::fcntl(m_output, F_GETFL) | O_NONBLOCK);
        while (m_output >= 0 && readOutput()) { }
    }

    void lookForEnd()
    {
        if (m_end < 0)
            reap(WNOHANG);
    }

    void reap(int options)
    {
        int status = 0;
        pid_t ended;
        do
            ended = ::waitpid(m_pid, &status, options);
        while (ended < 0 && errno == EINTR);
        if (ended == 0)
            return;
        m_ended = true;
        m_outcome
            = ended == m_pid ? outcomeOf(status) : ProcessOutcome {ProcessOutcome::Kind::Lost, 0};
    }

    void stopIfAsked()
    {
        if (!m_stopping) {
            if (!m_request.stopRequested || !m_request.stopRequested())
                return;
            m_stopping = true;
            m_stopDeadline = Clock::now() + std::chrono::milliseconds(kStopGraceMilliseconds);
            signalProgram(SIGTERM);
        } else if (!m_killed && !m_request.awaitOwnEndAfterStop && Clock::now() >= m_stopDeadline) {
            m_killed = true;
            signalProgram(SIGKILL);
        }
    }

    // The program and whatever it started in its group.
    void signalProgram(int signal)
    {
        if (::kill(-m_pid, signal) != 0)
            ::kill(m_pid, signal);
    }

    const ProcessRequest &m_request;
    pid_t m_pid;
    int m_output; // -1 once the pipe has ended
    int m_end; // the process descriptor, or -1
    bool m_ended = false;
    bool m_stopping = false;
    bool m_killed = false;
    Clock::time_point m_stopDeadline;
    ProcessOutcome m_outcome;
};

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
    Launch launch;
    int output[2];
    if (!prepare(request, launch) || !highPipe(output))
        return {ProcessOutcome::Kind::NotStarted, 0};
    const pid_t pid = start(launch, output[1]);
    ::close(output[1]);
    if (pid < 0) {
        ::close(output[0]);
        return {ProcessOutcome::Kind::NotStarted, 0};
    }
    if (request.afterStart)
        request.afterStart();
    ProcessOutcome outcome;
    {
        Watch watch(request, pid, output[0]);
        outcome = watch.Run();
    }
    ::close(output[0]);
    return outcome;
}

} // namespace platform
