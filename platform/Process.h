#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Starting one of the server's console tools (or any other program) with its standard output and
// standard error going to this process, and waiting for it to end. The POSIX implementation splits
// the command line into words itself (see CommandLine.h) and never involves a shell.
namespace platform {

struct ProcessRequest
{
    // The program and its arguments as one text; double quotes group words.
    std::string commandLine;
    // Variables set for the program on top of this process's own environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // Receives what the program writes to its standard output and standard error, in the order
    // written, piece by piece while it runs. Both streams are one pipe that only this run reads, so
    // nothing another program does to a file can change what arrives here.
    std::function<void(std::string_view piece)> output;
    // Called once right after the program has started.
    std::function<void()> afterStart;
    // Called right after afterStart and then again and again (at most 50 ms apart) until the
    // program has ended. The end itself is noticed at once, not at the next call.
    std::function<void()> whileWaiting;
    // Asked again and again (at most 50 ms apart) while the program runs. Once it answers true, the
    // program (with its process group) is asked to end with SIGTERM, and killed with SIGKILL when
    // it has not ended kStopGraceMilliseconds later.
    std::function<bool()> stopRequested;
    // Once stopRequested answered true: SIGTERM only, and then the program's own end is awaited,
    // however long it takes; it is never killed. For a tool whose stop must finish its own work
    // (nbackup unlocks the database on SIGTERM; SIGKILL would leave it locked).
    bool awaitOwnEndAfterStop = false;
};

inline constexpr int kStopGraceMilliseconds = 3000;

struct ProcessOutcome
{
    // Lost: the program ran, but its end could not be learnt (it was reaped elsewhere).
    enum class Kind { NotStarted, Exited, Signalled, Lost };
    Kind kind = Kind::NotStarted;
    int code = 0; // the exit code (Exited) or the signal's number (Signalled)
    bool stopped = false; // stopRequested answered true while the program ran
};

// Runs the program to its end, without a time limit unless stopped. Whatever descriptors this
// process has or lacks (a closed standard input included), the program gets exactly three: its
// standard input is empty (/dev/null), as a program without a console gives it on Windows, so a
// question the tool asks ends in its refusal, never in a wait for an answer nobody sees; its
// standard output and standard error are the one pipe of `output`. It starts in a process group
// of its own (a terminal's Ctrl-C reaches only this program, which decides), with default signal
// handling, nothing blocked, and a file mask that adds to this process's own one every right of
// group and others, so the files it creates are the user's alone (mode 600). This process's own
// mask is never changed. Calls RestoreChildStatus first.
ProcessOutcome RunProcess(const ProcessRequest &request);

// A process started with SIGCHLD ignored (some schedulers and service managers start jobs so) has
// its children reaped by the kernel, and their exit status is lost. This sets SIGCHLD back to its
// default where it is ignored, and drops SA_NOCLDWAIT from a handler; a handler of its own stays.
void RestoreChildStatus();

} // namespace platform
