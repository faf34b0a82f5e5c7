// The program as `zarns` runs it, headless, on the data folder's first match
// (two computer teams firing bazookas, whose rockets throw giblets and
// splash into the sea): each turn starts from the same logical state, block
// for block, in two runs, and in a run with "/NOSOUND" and "/NORENDER".
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

std::vector<std::string> HeadlessDeterminismRun(const char* pszTag, const char* pszOptions) {
  const std::string strData = std::string("determinism_") + pszTag;
  const std::string strOut = strData + ".txt";
  const std::string strDone = std::string(pszTag) + "-OK";
  EXPECT_EXIT(shelltest::RunProgramKeepingLines(strData.c_str(), "50", "TurnLogic: turn ", strOut.c_str(),
                                                pszTag, pszOptions),
              ::testing::ExitedWithCode(0), strDone);
  std::vector<std::string> lines;
  std::ifstream in(strOut);
  for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
  return lines;
}

TEST(QtShellHeadlessDeterminismTest, TurnsStartFromTheSameBlocksWithAndWithoutSoundAndDrawing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::string> first = HeadlessDeterminismRun("DET-A", nullptr);
  const std::vector<std::string> second = HeadlessDeterminismRun("DET-B", nullptr);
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
