// Stopping the program from outside: SIGINT and SIGTERM (and SIGPIPE,
// which does not stop it).
#pragma once

namespace sys {

// How long the normal shutdown may take after a first stop signal.
inline constexpr unsigned kStopGraceSeconds = 60;

// Installs handlers for SIGINT and SIGTERM. The first signal only records
// its number, for the program to poll and stop through its normal shutdown;
// a second one ends the process at once with 128 + its number, and so does
// the end of the grace time when the shutdown has not ended the process by
// then (a program stuck where it never polls). Call from the main thread;
// the handlers are async-signal-safe. The grace time uses the process's
// alarm clock (SIGALRM), which nothing else in the program may use.
// SIGPIPE is ignored meanwhile: a write to a pipe or socket whose other end
// went (the X server's connection, when the server goes under a window)
// fails with EPIPE, for the writer to notice and report, instead of ending
// the process without a word.
void InstallStopSignalHandlers(unsigned uGraceSeconds = kStopGraceSeconds);
// Puts the default actions back (SIGPIPE's too) and forgets a recorded
// signal.
void RemoveStopSignalHandlers();
// The number of the first stop signal received since installation, or 0.
int GetStopSignal();
// "SIGINT", "SIGTERM", or "signal <n>" for another number (a static text
// for the two stop signals, a per-thread buffer otherwise).
const char* StopSignalName(int iSignal);

}  // namespace sys
