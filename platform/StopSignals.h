#pragma once

// The requests to end the program that a terminal, a service manager or a shutdown sends: SIGTERM,
// SIGINT and SIGHUP. Once caught, they are blocked in the whole process, so neither their default
// action nor a handler that a library installs (the Firebird client library installs its own for
// SIGTERM and SIGINT) ever runs; one that arrives stays pending, and the program asks here whether
// one came and ends its work the orderly way. Programs started through platform/Process.h get them
// unblocked again.
namespace platform {

// Blocks the three signals in the calling thread; every thread started afterwards inherits that.
// Call it before any other thread exists (at the start of main, before the client library is
// loaded). A signal that this process was started with ignored (as nohup ignores SIGHUP) stays
// ignored: it is neither blocked nor looked for, and never ends a run.
void CatchStopSignals();

// Whether one of the caught signals has arrived since CatchStopSignals, or the program asked for
// the same end itself (RequestStopAsBySignal); it stays so until the process ends.
bool StopSignalArrived();

// The program ends its run as if a signal to end had arrived (its reader went away).
void RequestStopAsBySignal();

// A descriptor that is readable from the moment one of the caught signals has arrived (for a poll
// loop or a socket notifier); -1 before CatchStopSignals or where the system has none. Never read
// from it: that would take the signal away.
int StopSignalDescriptor();

// A reader that goes away (a closed pipe, a dropped connection) no longer ends the process with
// SIGPIPE: a write to it fails with EPIPE instead, and the program decides what follows. Programs
// started through platform/Process.h get the signal's default action back.
void IgnoreBrokenPipe();

// True when error is the answer of a write whose reader has gone away, or when the descriptor is
// the writing end of a pipe or socket that nobody reads any more.
bool ReaderGone(int descriptor, int error);

} // namespace platform
