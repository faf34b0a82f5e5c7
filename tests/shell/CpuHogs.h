// A busy small machine for the runs a test starts: while a CpuHogs lives,
// this process (and so every run it starts) is held to two of its cores,
// and processes that only spin keep both of those cores busy. Runs that
// must give the same frames whatever the load are started inside one.
// The spinning processes go, and the process's own cores come back, when
// it ends.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace shelltest {

class CpuHogs {
 public:
  explicit CpuHogs(int iHogs = 2) {
    m_bPinned = ::sched_getaffinity(0, sizeof(m_Before), &m_Before) == 0;
    if (m_bPinned) {
      cpu_set_t two;
      CPU_ZERO(&two);
      int iChosen = 0;
      for (int i = 0; i < CPU_SETSIZE && iChosen < 2; ++i) {
        if (!CPU_ISSET(i, &m_Before)) continue;
        CPU_SET(i, &two);
        ++iChosen;
      }
      m_bPinned = ::sched_setaffinity(0, sizeof(two), &two) == 0;
    }
    for (int i = 0; i < iHogs; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        volatile unsigned long uSpins = 0;
        for (;;) uSpins = uSpins + 1;
      }
      if (pid > 0) m_Hogs.push_back(pid);
    }
  }
  ~CpuHogs() {
    for (const pid_t pid : m_Hogs) ::kill(pid, SIGKILL);
    for (const pid_t pid : m_Hogs) ::waitpid(pid, nullptr, 0);
    if (m_bPinned) ::sched_setaffinity(0, sizeof(m_Before), &m_Before);
  }
  CpuHogs(const CpuHogs&) = delete;
  CpuHogs& operator=(const CpuHogs&) = delete;

  // How many spinning processes were started.
  size_t Count() const { return m_Hogs.size(); }

 private:
  cpu_set_t m_Before{};
  bool m_bPinned = false;
  std::vector<pid_t> m_Hogs;
};

}  // namespace shelltest
