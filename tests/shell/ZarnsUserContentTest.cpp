// The program as `zarns` starts headless with a workshop level installed in
// its user-levels folder: the level's group description is read at boot,
// through the user-content alias, and the first match runs as before.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using shelltest::CountIn;
using zarnstest::RunResult;
using zarnstest::ScratchData;

TEST(ZarnsUserContentTest, AnInstalledLevelJoinsTheGroupsAtBootAndTheFirstMatchStillRuns) {
  ScratchData data("user_content");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
  data.MakeFolder("WorkshopLevels");
  data.MakeFolder("WorkshopLevels/123");
  data.Write("WorkshopLevels/123.ugc", "package");
  data.Write("WorkshopLevels/123/CustomUGC.udf",
             "D = { Header = { Version = 9; AssetGID = \"UGC_123\"; } UGC_123 = { Type = \"UGCMission\"; "
             "Mission = { Name = \"Hill\"; MappedPath = \"\"; } } }\n");
  // A folder without a description is no content.
  data.MakeFolder("WorkshopLevels/456");
  bool bSent = false;
  const RunResult run = zarnstest::RunToTheFirstRound(data, bSent);
  ASSERT_TRUE(bSent) << "the first round never ran\n" << run.strOutput;
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_EQ(CountIn(run.strOutput, "currentUGC:/CustomUGC.udf: 1 groups listed"), 1u) << run.strOutput;
  EXPECT_EQ(CountIn(run.strOutput, "UGCManager: the store is offline: subscribed items are not listed"), 1u);
}

}  // namespace
