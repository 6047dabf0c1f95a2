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
// loaded). A signal that this process ignores (as nohup ignores SIGHUP) stays ignored.
void CatchStopSignals();

// Whether one of the three has arrived since CatchStopSignals; it stays so until the process ends.
bool StopSignalArrived();

// A descriptor that is readable from the moment one of the three has arrived (for a poll loop or a
// socket notifier); -1 before CatchStopSignals or where the system has none. Never read from it:
// that would take the signal away.
int StopSignalDescriptor();

} // namespace platform
