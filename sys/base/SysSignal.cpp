#include "sys/base/SysSignal.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace sys {

namespace {

volatile std::sig_atomic_t g_iSysStopSignal = 0;
unsigned g_uSysStopGraceSeconds = kStopGraceSeconds;

extern "C" void SysStopSignalHandler(int iSignal) {
  if (g_iSysStopSignal != 0) {
    // Asked twice: the normal shutdown is not wanted any more.
    ::_exit(128 + iSignal);
  }
  g_iSysStopSignal = iSignal;
  if (g_uSysStopGraceSeconds != 0) ::alarm(g_uSysStopGraceSeconds);
}

// The grace time after a first stop signal is over and the process still
// runs: its shutdown is stuck, so it ends as a second signal would end it.
extern "C" void SysStopGraceHandler(int) {
  static const char kLine[] = "The program did not end within its grace time after a stop signal: it ends now\n";
  const ssize_t iWritten = ::write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
  (void)iWritten;
  ::_exit(128 + (g_iSysStopSignal != 0 ? static_cast<int>(g_iSysStopSignal) : SIGTERM));
}

void SysSetSignalAction(int iSignal, void (*pfnHandler)(int)) {
  struct sigaction action = {};
  action.sa_handler = pfnHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(iSignal, &action, nullptr);
}

}  // namespace

void InstallStopSignalHandlers(unsigned uGraceSeconds) {
  g_iSysStopSignal = 0;
  g_uSysStopGraceSeconds = uGraceSeconds;
  SysSetSignalAction(SIGALRM, &SysStopGraceHandler);
  SysSetSignalAction(SIGINT, &SysStopSignalHandler);
  SysSetSignalAction(SIGTERM, &SysStopSignalHandler);
  SysSetSignalAction(SIGPIPE, SIG_IGN);
}

void RemoveStopSignalHandlers() {
  SysSetSignalAction(SIGINT, SIG_DFL);
  SysSetSignalAction(SIGTERM, SIG_DFL);
  SysSetSignalAction(SIGPIPE, SIG_DFL);
  ::alarm(0);
  SysSetSignalAction(SIGALRM, SIG_DFL);
  g_iSysStopSignal = 0;
}

int GetStopSignal() { return static_cast<int>(g_iSysStopSignal); }

const char* StopSignalName(int iSignal) {
  if (iSignal == SIGINT) return "SIGINT";
  if (iSignal == SIGTERM) return "SIGTERM";
  thread_local char szName[24];
  std::snprintf(szName, sizeof(szName), "signal %d", iSignal);
  return szName;
}

}  // namespace sys
