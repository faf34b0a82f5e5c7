// Several programs run at once (players meeting through a store service)
// are waited for on their logical progress, not on a fixed wall-clock
// budget that a loaded machine can use up: the wait goes on while any
// program's log reaches another of the steps the case names (or any scene
// it enters), and ends when each log holds the wanted line, when one holds
// a failure line, when none has reached a new step for the quiet time, or
// at the ceiling that only stops a run that hangs while it still logs.
// Whatever ended it, HowFarEach says for each program the last step it
// reached and its last lines.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace shelltest {

// Lines every program logs on its way that count as progress whatever the
// case names: the flow's scenes.
inline constexpr const char* kFlowSceneStep = "Flow scene '";

struct ProgramsWait {
  std::vector<std::string> steps;     // progress lines, in the order a run logs them
  std::string strWanted;              // each log is to hold it
  std::vector<std::string> failures;  // a log holding one ends the wait
  double dQuietSeconds = 120.0;       // no new step in any log for this long: stalled
  double dCeilingSeconds = 1200.0;    // the wait ends here even while steps come
  double dPollSeconds = 0.3;
};

struct ProgramsWaitEnd {
  bool bAll = false;      // every log holds the wanted line
  bool bFailed = false;   // a log holds a failure line
  bool bStalled = false;  // no log reached a new step for the quiet time
  bool bCeiling = false;  // the ceiling came first
  double dSeconds = 0.0;
  std::vector<std::string> logs;  // the last read of each

  // Why the wait ended, and after how long.
  std::string Why(const ProgramsWait& wait) const {
    const std::string strAfter = " after " + std::to_string(static_cast<long>(dSeconds)) + " s";
    if (bAll) return "every program logged \"" + wait.strWanted + "\"" + strAfter;
    if (bFailed) return "a program logged a failure line" + strAfter;
    if (bStalled)
      return "no program reached a new step for " + std::to_string(static_cast<long>(wait.dQuietSeconds)) +
             " s" + strAfter;
    return "the ceiling of " + std::to_string(static_cast<long>(wait.dCeilingSeconds)) + " s came" + strAfter;
  }
};

// How many of the steps (and scene entries) the log holds, each counted as
// often as it is logged: a step that comes again (a search started over)
// is progress too.
inline size_t StepsReached(const std::string& strLog, const std::vector<std::string>& steps) {
  size_t uCount = 0;
  const auto count = [&](const std::string& strStep) {
    if (strStep.empty()) return;
    for (size_t uAt = strLog.find(strStep); uAt != std::string::npos; uAt = strLog.find(strStep, uAt + 1))
      ++uCount;
  };
  for (const std::string& strStep : steps) count(strStep);
  count(kFlowSceneStep);
  return uCount;
}

// Reads each program's log (pfnRead(i) for i below uPrograms) until the
// wait ends as ProgramsWait says.
inline ProgramsWaitEnd WaitForPrograms(size_t uPrograms, const std::function<std::string(size_t)>& pfnRead,
                                       const ProgramsWait& wait) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto lastStep = start;
  size_t uReached = 0;
  ProgramsWaitEnd end;
  end.logs.resize(uPrograms);
  for (;;) {
    size_t uNow = 0;
    end.bAll = uPrograms > 0;
    for (size_t i = 0; i < uPrograms; ++i) {
      end.logs[i] = pfnRead(i);
      const std::string& strLog = end.logs[i];
      uNow += StepsReached(strLog, wait.steps);
      end.bAll = end.bAll && strLog.find(wait.strWanted) != std::string::npos;
      for (const std::string& strFailure : wait.failures)
        end.bFailed = end.bFailed || strLog.find(strFailure) != std::string::npos;
    }
    const auto now = Clock::now();
    if (uNow != uReached) {
      uReached = uNow;
      lastStep = now;
    }
    end.dSeconds = std::chrono::duration<double>(now - start).count();
    end.bStalled = !end.bAll && !end.bFailed &&
                   std::chrono::duration<double>(now - lastStep).count() > wait.dQuietSeconds;
    end.bCeiling = !end.bAll && !end.bFailed && !end.bStalled && end.dSeconds > wait.dCeilingSeconds;
    if (end.bAll || end.bFailed || end.bStalled || end.bCeiling) return end;
    std::this_thread::sleep_for(std::chrono::duration<double>(wait.dPollSeconds));
  }
}

// The line of the log that holds the text at uAt.
inline std::string LineAt(const std::string& strLog, size_t uAt) {
  const size_t uStart = strLog.rfind('\n', uAt);
  const size_t uFrom = uStart == std::string::npos ? 0 : uStart + 1;
  const size_t uEnd = strLog.find('\n', uAt);
  return strLog.substr(uFrom, (uEnd == std::string::npos ? strLog.size() : uEnd) - uFrom);
}

// For each log: the last of the steps (or scene entries) it reached, the
// last line it logged of each step in the order given, and its last lines.
inline std::string HowFarEach(const std::vector<std::string>& logs, const std::vector<std::string>& steps,
                              size_t uLastLines = 6) {
  std::vector<std::string> all = steps;
  all.push_back(kFlowSceneStep);
  std::string strText;
  for (size_t i = 0; i < logs.size(); ++i) {
    const std::string& strLog = logs[i];
    size_t uLatest = std::string::npos;
    std::string strReached;
    for (const std::string& strStep : all) {
      if (strStep.empty()) continue;
      const size_t uAt = strLog.rfind(strStep);
      if (uAt == std::string::npos) continue;
      if (uLatest == std::string::npos || uAt > uLatest) uLatest = uAt;
      if (strStep != kFlowSceneStep) strReached += strReached.empty() ? strStep : ", " + strStep;
    }
    strText += "program " + std::to_string(i) + ": ";
    strText += uLatest == std::string::npos ? "no step reached" : "the last step: " + LineAt(strLog, uLatest);
    strText +=
        "\n  steps logged: " + (strReached.empty() ? std::string("none") : strReached) + "\n  last lines:\n";
    const std::vector<std::string> lines = LinesOf(strLog);
    for (size_t j = lines.size() > uLastLines ? lines.size() - uLastLines : 0; j < lines.size(); ++j)
      strText += "    " + lines[j] + "\n";
  }
  return strText;
}

}  // namespace shelltest
