#include "sys/base/SysSignal.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace sys {

namespace {

volatile std::sig_atomic_t g_iSysStopSignal = 0;

extern "C" void SysStopSignalHandler(int iSignal) {
  if (g_iSysStopSignal != 0) {
    // Asked twice: the normal shutdown is not wanted any more.
    ::_exit(128 + iSignal);
  }
  g_iSysStopSignal = iSignal;
}

void SysSetSignalAction(int iSignal, void (*pfnHandler)(int)) {
  struct sigaction action = {};
  action.sa_handler = pfnHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(iSignal, &action, nullptr);
}

}  // namespace

void InstallStopSignalHandlers() {
  g_iSysStopSignal = 0;
  SysSetSignalAction(SIGINT, &SysStopSignalHandler);
  SysSetSignalAction(SIGTERM, &SysStopSignalHandler);
}

void RemoveStopSignalHandlers() {
  SysSetSignalAction(SIGINT, SIG_DFL);
  SysSetSignalAction(SIGTERM, SIG_DFL);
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
