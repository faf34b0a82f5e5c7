// The program as `zarns` runs it, headless, on the data folder's first match
// (two computer teams firing bazookas, whose rockets throw giblets and
// splash into the sea): each turn starts from the same logical state, block
// for block, in a run on four job threads, one on a single job thread
// (ZARNS_JOB_THREADS=1), one with "/NOSOUND" and "/NORENDER", and one where
// no OpenGL can be had at all (EGL finds no driver), whose land damage
// comes from the CPU passes alone. The first two are the suite's shared
// play of the first match (FirstMatchRun.h), run as processes to the
// match's end; the other two run in this program's process and end after a
// stretch of the match's ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// The in-process runs play this many ticks of the match, then end: a few
// turns, however slow the machine.
constexpr uint32_t kHeadlessDeterminismTicks = 60 * 90;

// The checks of one run's log; its turn lines, the job pool's thread count
// to pThreads. pbGpuPasses tells whether the run's land state took the GPU
// passes' read-back.
std::vector<std::string> HeadlessDeterminismLines(const char* pszTag, const std::string& strLog,
                                                  std::string* pThreads = nullptr, bool* pbGpuPasses = nullptr,
                                                  bool* pbScriptPass = nullptr) {
  std::vector<std::string> lines;
  std::istringstream in(strLog);
  for (std::string strLine; std::getline(in, strLine);) {
    const size_t uTurn = strLine.find("TurnLogic: turn ");
    if (uTurn != std::string::npos) lines.push_back(strLine.substr(uTurn));
    const size_t uPool = strLine.find("The game job pool runs ");
    if (uPool != std::string::npos && pThreads != nullptr) *pThreads = strLine.substr(uPool);
    // The GPU's read-back reached the land state (equal to the CPU pass's),
    // and no read-back differed from it.
    if (pbGpuPasses != nullptr &&
        strLine.find("the land state takes the collision pass's GPU read-back") != std::string::npos)
      *pbGpuPasses = true;
    // The collision pass was drawn through the scene script's pass.
    if (pbScriptPass != nullptr &&
        strLine.find("the collision pass is drawn from the scene script's \"CollisionPass\"") != std::string::npos)
      *pbScriptPass = true;
    EXPECT_EQ(strLine.find("differs from the CPU pass"), std::string::npos) << pszTag << ": " << strLine;
    // Every run enters its match: a run that draws nothing keeps its land
    // through the CPU passes and sets up no pass that could fail.
    EXPECT_EQ(strLine.find("Not entering game due to"), std::string::npos) << pszTag << ": " << strLine;
    EXPECT_EQ(strLine.find("cannot be set up"), std::string::npos) << pszTag << ": " << strLine;
    // No job's logic (an AI simulation, a physics step) drew from the
    // match's random stream: its draws would race between job threads.
    EXPECT_EQ(strLine.find("A job drew from the match's random stream"), std::string::npos) << pszTag << ": " << strLine;
  }
  return lines;
}

// A run in this program's process (its own child: the engine starts once
// per process) for kHeadlessDeterminismTicks of the match; with bNoGl the program finds
// no OpenGL driver.
std::vector<std::string> HeadlessDeterminismRun(const char* pszTag, const char* pszOptions,
                                                bool bNoGl = false, bool* pbGpuPasses = nullptr,
                                                bool* pbScriptPass = nullptr,
                                                uint32_t uTicks = kHeadlessDeterminismTicks,
                                                std::string* pLog = nullptr) {
  const std::string strData = std::string("determinism_") + pszTag;
  const std::string strOut = strData + ".txt";
  const std::string strDone = std::string(pszTag) + "-OK";
  EXPECT_EXIT(
      {
        if (bNoGl) setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        // Without the suite's rasteriser count the program chooses its own.
        if (pLog != nullptr) unsetenv("LP_NUM_THREADS");
        shelltest::InstallExitAfterMatchTicks(uTicks);
        // The time limit stops only a run that hangs.
        shelltest::RunProgramKeepingLines(strData.c_str(), "600", "", strOut.c_str(), pszTag, pszOptions);
      },
      ::testing::ExitedWithCode(0), strDone);
  std::ifstream in(strOut);
  std::ostringstream text;
  text << in.rdbuf();
  // It ended after its ticks, not at the time limit.
  EXPECT_EQ(text.str().find("The run's time limit is up"), std::string::npos) << pszTag;
  if (pLog != nullptr) *pLog = text.str();
  return HeadlessDeterminismLines(pszTag, text.str(), nullptr, pbGpuPasses, pbScriptPass);
}

TEST(QtShellHeadlessDeterminismTest,
     TurnsStartFromTheSameBlocksOnOneOrManyJobThreadsAndWithoutSoundAndDrawing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  bool bFirstOnGpu = false, bNoGlOnGpu = false, bFirstScriptPass = false, bNoGlScriptPass = false;
  const shelltest::FirstMatchRun shared = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(shared.strError, "");
  const std::vector<std::string> first =
      HeadlessDeterminismLines("DET-A", shared.strManyLog, nullptr, &bFirstOnGpu, &bFirstScriptPass);
  std::string strOneThread;
  const std::vector<std::string> second = HeadlessDeterminismLines("DET-B", shared.strOneLog, &strOneThread);
  EXPECT_EQ(strOneThread, "The game job pool runs 1 thread(s)");
  const std::vector<std::string> quiet = HeadlessDeterminismRun("DET-QUIET", "/NOSOUND /NORENDER");
  const std::vector<std::string> noGl =
      HeadlessDeterminismRun("DET-NOGL", nullptr, true, &bNoGlOnGpu, &bNoGlScriptPass);
  EXPECT_TRUE(bFirstOnGpu);
  EXPECT_FALSE(bNoGlOnGpu);
  EXPECT_TRUE(bFirstScriptPass);
  EXPECT_FALSE(bNoGlScriptPass);
  // The shared runs play the whole match, the others a stretch of it: the
  // turns that all of them reached must agree.
  const size_t uCommon = std::min({first.size(), second.size(), quiet.size(), noGl.size()});
  ASSERT_GE(uCommon, 2u) << "too few turns to compare";
  for (size_t i = 0; i < uCommon; ++i) {
    EXPECT_NE(first[i].find(", blocks "), std::string::npos) << first[i];
    // The turn line carries the hash of the land the turn starts on (the
    // baked world's, carved by the shots before it; never an empty one).
    EXPECT_NE(first[i].find(", land "), std::string::npos) << first[i];
    EXPECT_EQ(first[i].find(", land 0000000000000000"), std::string::npos) << first[i];
    EXPECT_EQ(second[i], first[i]);
    EXPECT_EQ(quiet[i], first[i]);
    EXPECT_EQ(noGl[i], first[i]);
  }
  // Turns after the first carry the state of the shots before them.
  EXPECT_NE(first[1].substr(first[1].find(", blocks ")), first[0].substr(first[0].find(", blocks ")));
}

// A headless run that draws nothing anyone looks at has llvmpipe rasterise
// on the drawing thread (the suite's own count, LP_NUM_THREADS=2, left
// out): the land passes still draw and read back on the GPU, and the turns
// start from the same blocks and land as the shared run's.
TEST(QtShellHeadlessDeterminismTest, TheLandPassesRasterisedOnTheDrawingThreadGiveTheSameTurns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const shelltest::FirstMatchRun shared = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(shared.strError, "");
  const std::vector<std::string> first = HeadlessDeterminismLines("DET-A", shared.strManyLog);
  EXPECT_EQ(shared.strManyLog.find("llvmpipe rasterises the land passes on the drawing thread"),
            std::string::npos)
      << "a count set already is kept";
  bool bOnGpu = false, bScriptPass = false;
  std::string strLog;
  const std::vector<std::string> land = HeadlessDeterminismRun(
      "DET-LAND", nullptr, false, &bOnGpu, &bScriptPass, kHeadlessDeterminismTicks, &strLog);
  EXPECT_NE(strLog.find("Headless and nothing drawn is looked at: llvmpipe rasterises the land passes on the "
                        "drawing thread (LP_NUM_THREADS=0)"),
            std::string::npos)
      << strLog;
  EXPECT_TRUE(bOnGpu);
  EXPECT_TRUE(bScriptPass);
  ASSERT_GE(land.size(), 2u) << "too few turns to compare";
  ASSERT_GE(first.size(), land.size());
  for (size_t i = 0; i < land.size(); ++i) EXPECT_EQ(land[i], first[i]);
}

}  // namespace
