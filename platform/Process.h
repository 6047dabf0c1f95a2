#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Starting one of the server's console tools (or any other program) with its standard output and
// standard error in a file, and waiting for it to end. The POSIX implementation splits the command
// line into words itself (see CommandLine.h) and never involves a shell.
namespace platform {

struct ProcessRequest
{
    // The program and its arguments as one text; double quotes group words.
    std::string commandLine;
    // Created (mode 600) or emptied, then receives standard output and standard error in the order
    // written.
    std::string outputFile;
    // Variables set for the program on top of this process's own environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // Called once right after the program has started.
    std::function<void()> afterStart;
    // Called again and again (at most 50 ms apart) until the program has ended. The end itself is
    // noticed at once, not at the next call.
    std::function<void()> whileWaiting;
};

struct ProcessOutcome
{
    // Lost: the program ran, but its end could not be learnt (it was reaped elsewhere).
    enum class Kind { OutputFileNotOpened, NotStarted, Exited, Signalled, Lost };
    Kind kind = Kind::NotStarted;
    int code = 0; // the exit code (Exited) or the signal's number (Signalled)
};

// Runs the program to its end, without a time limit. Its standard input is empty (/dev/null), as a
// program without a console gives it on Windows: a question the tool asks ends in its refusal,
// never in a wait for an answer nobody sees. The program starts with a file mask that withholds
// every right from group and others, so the files it creates are the user's alone (mode 600).
// Calls RestoreChildStatus first.
ProcessOutcome RunProcess(const ProcessRequest &request);

// A process started with SIGCHLD ignored (some schedulers and service managers start jobs so) has
// its children reaped by the kernel, and their exit status is lost. This sets SIGCHLD back to its
// default where it is ignored, and drops SA_NOCLDWAIT from a handler; a handler of its own stays.
void RestoreChildStatus();

} // namespace platform
