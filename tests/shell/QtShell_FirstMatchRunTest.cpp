// The suite's shared play of the first match (FirstMatchRun.h): CTest runs
// this entry once, before the program tests that read the play, as their
// fixture. The live run and its playback end by themselves (the match's
// end, a clean exit, no leak at the exit of the live run, which checks),
// and the play leaves each file its readers need.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellLoadFactor.h"

namespace {

TEST(QtShellFirstMatchRun, TheFirstMatchIsPlayedOnceOnManyAndOneJobThreadsAndRecorded) {
  const std::string strError = shelltest::PlayFirstMatchRun();
  ASSERT_EQ(strError, "");
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  EXPECT_EQ(run.iManyExit, 0);
  EXPECT_EQ(run.iOneExit, 0);
  for (const std::filesystem::path& path : {run.manyTicks, run.oneTicks, run.replays / "first.pqxr"})
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_NE(run.strManyLog.find("QtShell_Main: Clean shutdown"), std::string::npos);
  EXPECT_NE(run.strOneLog.find("QtShell_Main: Clean shutdown"), std::string::npos);
  std::printf("load factor of this machine now: %.2f\n", shelltest::LoadFactor());
}

}  // namespace
