// The program as `zarns` runs it, headless, on the data folder's first match
// (two computer teams firing bazookas, whose rockets throw giblets and
// splash into the sea): each turn starts from the same logical state, block
// for block, in a run on every hardware thread, one on a single job thread
// (ZARNS_JOB_THREADS=1), and one with "/NOSOUND" and "/NORENDER".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

// The run's turn lines; the job pool's thread count goes to pThreads.
std::vector<std::string> HeadlessDeterminismRun(const char* pszTag, const char* pszOptions,
                                                const char* pszJobThreads = nullptr,
                                                std::string* pThreads = nullptr) {
  const std::string strData = std::string("determinism_") + pszTag;
  const std::string strOut = strData + ".txt";
  const std::string strDone = std::string(pszTag) + "-OK";
  EXPECT_EXIT(
      {
        if (pszJobThreads != nullptr) setenv("ZARNS_JOB_THREADS", pszJobThreads, 1);
        shelltest::RunProgramKeepingLines(strData.c_str(), "50", "", strOut.c_str(), pszTag, pszOptions);
      },
      ::testing::ExitedWithCode(0), strDone);
  std::vector<std::string> lines;
  std::ifstream in(strOut);
  for (std::string strLine; std::getline(in, strLine);) {
    const size_t uTurn = strLine.find("TurnLogic: turn ");
    if (uTurn != std::string::npos) lines.push_back(strLine.substr(uTurn));
    const size_t uPool = strLine.find("The game job pool runs ");
    if (uPool != std::string::npos && pThreads != nullptr) *pThreads = strLine.substr(uPool);
  }
  return lines;
}

TEST(QtShellHeadlessDeterminismTest,
     TurnsStartFromTheSameBlocksOnOneOrManyJobThreadsAndWithoutSoundAndDrawing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::string> first = HeadlessDeterminismRun("DET-A", nullptr);
  std::string strOneThread;
  const std::vector<std::string> second = HeadlessDeterminismRun("DET-B", nullptr, "1", &strOneThread);
  EXPECT_EQ(strOneThread, "The game job pool runs 1 thread(s)");
  const std::vector<std::string> quiet = HeadlessDeterminismRun("DET-QUIET", "/NOSOUND /NORENDER");
  // The runs end by the clock, so each reaches its own number of turns; the
  // turns that all of them reached must agree.
  const size_t uCommon = std::min({first.size(), second.size(), quiet.size()});
  ASSERT_GE(uCommon, 2u) << "too few turns to compare";
  for (size_t i = 0; i < uCommon; ++i) {
    EXPECT_NE(first[i].find(", blocks "), std::string::npos) << first[i];
    EXPECT_EQ(second[i], first[i]);
    EXPECT_EQ(quiet[i], first[i]);
  }
  // Turns after the first carry the state of the shots before them.
  EXPECT_NE(first[1].substr(first[1].find(", blocks ")), first[0].substr(first[0].find(", blocks ")));
}

}  // namespace
