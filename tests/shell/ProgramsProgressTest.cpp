// The wait for programs run at once ends on their progress, not on the
// clock: logs that keep reaching steps are waited for past the quiet time,
// logs that stop reaching steps (however much else they log) end it as
// stalled, a failure line ends it at once, and the ceiling ends logs that
// step on for ever; the report names each program's last step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/shell/ProgramsProgress.h"

namespace programs_progress_test {
namespace {

using shelltest::ProgramsWait;
using shelltest::ProgramsWaitEnd;

TEST(ProgramsProgressTest, TheWaitEndsOnTheLogsProgressNotOnTheClock) {
  // Two programs' logs as the n-th read of them finds them.
  struct Row {
    const char* pszName;
    std::function<std::string(size_t uProgram, int iRead)> log;
    bool bAll, bFailed, bStalled, bCeiling;
    double dAtLeast;  // seconds the wait took at least
  };
  const auto steps = [](int iCount) {
    std::string s;
    for (int i = 0; i < iCount; ++i) s += "[20] NetSetup: step " + std::to_string(i) + "\n";
    return s;
  };
  const Row rows[] = {
      // A step every read for three seconds at least, three times the
      // quiet time, then the wanted line: waited for.
      {"steps until the end",
       [&](size_t, int iRead) { return steps(iRead) + (iRead > 300 ? "the end\n" : ""); }, true, false, false,
       false, 3.0},
      // One program waits for ever at its step while logging other lines:
      // stalled after the quiet time.
      {"lines but no step",
       [&](size_t u, int iRead) {
         return steps(u == 0 ? 3 : 2) + std::string(static_cast<size_t>(iRead), '.') + "\n";
       },
       false, false, true, false, 1.0},
      {"a failure line",
       [&](size_t u, int iRead) { return steps(iRead) + (u == 1 ? "the search failed\n" : ""); }, false, true,
       false, false, 0.0},
      // Steps for ever: the ceiling.
      {"steps for ever", [&](size_t, int iRead) { return steps(iRead); }, false, false, false, true, 4.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pszName);
    ProgramsWait wait;
    wait.steps = {"NetSetup: step"};
    wait.strWanted = "the end";
    wait.failures = {"the search failed"};
    wait.dQuietSeconds = 1.0;
    wait.dCeilingSeconds = row.bAll ? 60.0 : 4.0;
    wait.dPollSeconds = 0.01;
    int aiReads[2] = {0, 0};
    const ProgramsWaitEnd end = shelltest::WaitForPrograms(
        2, [&](size_t i) { return row.log(i, ++aiReads[i]); }, wait);
    EXPECT_EQ(end.bAll, row.bAll);
    EXPECT_EQ(end.bFailed, row.bFailed);
    EXPECT_EQ(end.bStalled, row.bStalled);
    EXPECT_EQ(end.bCeiling, row.bCeiling);
    EXPECT_GE(end.dSeconds, row.dAtLeast);
    ASSERT_EQ(end.logs.size(), 2u);
    EXPECT_EQ(end.logs[1], row.log(1, aiReads[1]));
  }
}

TEST(ProgramsProgressTest, TheReportNamesEachProgramsLastStepAndItsLastLines) {
  ProgramsWait wait;
  wait.steps = {"NetSetup: in the lobby with", "TurnLogic: turn "};
  wait.strWanted = "TurnLogic: turn 2,";
  const std::vector<std::string> logs = {
      "[10] QtShell_UI: Flow scene 'Front End' entered\n[20] NetSetup: in the lobby with 4 players\n"
      "[20] Match: TurnLogic: turn 1, team 1\nline a\nline b\n",
      "[10] QtShell_UI: Flow scene 'Front End' entered\n[10] QtShell_UI: Flow scene 'Free For All Search' "
      "entered\n"
      "waiting\n",
      "",
  };
  const std::string strReport = shelltest::HowFarEach(logs, wait.steps, 2);
  EXPECT_NE(strReport.find("program 0: the last step: [20] Match: TurnLogic: turn 1, team 1\n"),
            std::string::npos)
      << strReport;
  EXPECT_NE(strReport.find("steps logged: NetSetup: in the lobby with, TurnLogic: turn \n"),
            std::string::npos)
      << strReport;
  EXPECT_NE(strReport.find("    line a\n    line b\nprogram 1"), std::string::npos) << strReport;
  EXPECT_EQ(strReport.find("TurnLogic: turn 1, team 1\n    line a"), std::string::npos) << strReport;
  EXPECT_NE(
      strReport.find("program 1: the last step: [10] QtShell_UI: Flow scene 'Free For All Search' entered\n"
                     "  steps logged: none\n"),
      std::string::npos)
      << strReport;
  EXPECT_NE(strReport.find("program 2: no step reached\n"), std::string::npos) << strReport;

  ProgramsWaitEnd end;
  end.bStalled = true;
  end.dSeconds = 250.4;
  wait.dQuietSeconds = 120.0;
  EXPECT_EQ(end.Why(wait), "no program reached a new step for 120 s after 250 s");
  end = ProgramsWaitEnd{};
  end.bAll = true;
  end.dSeconds = 14.0;
  EXPECT_EQ(end.Why(wait), "every program logged \"TurnLogic: turn 2,\" after 14 s");
}

}  // namespace
}  // namespace programs_progress_test
