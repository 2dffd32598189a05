// Ending the program from outside: SIGTERM, SIGINT and SIGHUP (`kill`,
// Ctrl+C in the terminal, a logout) end the run as the close box does,
// through the program's own end sequence (files written, temporary
// directory removed, exit status 0).
//
// The handler only records the signal and writes a byte to a pipe the
// desktop backend sleeps on; the backends notice it at their next queue or
// clock call and end the run there (ExitReason::kSignal, status 0). Once
// the end sequence has begun, a further signal ends the process at once.
#pragma once

namespace velq {

// Installs the handlers; main() calls it once, before the engine runs.
void InstallEndSignals();

// True while a signal has been received and not yet taken.
bool EndSignalPending();
// True once, for the first signal received: the run should end now.
bool TakeEndSignal();

// Throws EngineExit{kSignal} when TakeEndSignal says so. The backends call
// it on entry to their queue, wait and clock operations.
void StopRunOnEndSignal();

// The read end of the pipe that becomes readable when a signal arrives;
// -1 before InstallEndSignals. Draining it is the reader's job.
int EndSignalFd();
void DrainEndSignalFd();

// The end sequence has begun: nothing more is taken from the signals, and
// a signal from now on ends the process at once (the default action).
void EndSignalsEndAtOnce();

}  // namespace velq
