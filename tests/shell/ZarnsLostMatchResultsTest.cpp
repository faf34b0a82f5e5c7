// A single-player match the player loses, as `zarns` plays it off screen:
// the first match made a single-player one (its type 3) whose first team
// is the player's (its computer character taken out, the level baked again
// with that set-up), and nobody plays it, so the computer team wins. The
// match is left for the round results, which stay up (their scene without
// its callback, as results waiting for the player's click do): the HUD
// scene is torn down at once by the UI's logic step, on the logic thread,
// in the frame whose graphical pass had its wind indicator (an engine-object
// item) capture its object again. That frame's capture batch still reads
// the item's capture node; the run goes on to its end and exits cleanly,
// with nothing for the address sanitizer to report.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// The first team a person's and the match a single-player one. False when
// the match file is not as expected.
bool MakeTheFirstTeamAPersonsInASinglePlayerMatch(std::string& s) {
  if (shelltest::TakeOutTheComputerCharacter(s, "Earthzarn") == std::string::npos) return false;
  const std::string kName = "        PlayerName = XString\n";
  const size_t uName = s.find(kName);
  if (uName == std::string::npos) return false;
  s.insert(uName, shelltest::MatchLeaf("        ", "Type", "eMatchType", "0x00000003"));
  return true;
}

TEST(ZarnsLostMatchResultsTest, TheLostMatchEntersItsResultsWhileItsHudSceneIsTornDownAndEndsCleanly) {
  ScratchData data("lost_match_results");
  ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(data.Data(), MakeTheFirstTeamAPersonsInASinglePlayerMatch))
      << "the level could not be baked with a person's team";
  const std::string strCallback = ",\n   \"m_GlobalCallbackID\": 721289291\n";
  std::string strFlow = data.Read("UIData/system/system.flw");
  const size_t uResults = strFlow.find("\"m_MenuFilename\": \"PQX_RoundResults.scn\"");
  const size_t uCallback = strFlow.find(strCallback, uResults);
  ASSERT_NE(uCallback, std::string::npos) << "the round results' callback is not where it was";
  strFlow.replace(uCallback, strCallback.size(), "\n");
  data.Write("UIData/system/system.flw", strFlow);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(300.0) + "\n");
  const RunResult run = data.Run({}, {"LP_NUM_THREADS=2"}, 180.0);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
  EXPECT_EQ(run.iExitCode, 0) << run.HowFar();
  // The computer team won; the HUD left for the results, which held.
  EXPECT_EQ(shelltest::FirstOutOfOrder(strLog, {"BaseRoundLogic: round over (round ender 3, winning alliance 1)",
                                                "Triggering OnLeave for scene: Main Game",
                                                "Flow scene 'Round Results' entered",
                                                "the front end did not leave the match within", "Clean shutdown"}),
            "")
      << strLog;
}

}  // namespace
