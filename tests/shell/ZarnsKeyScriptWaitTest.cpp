// A front-end key script that waits for its scenes instead of pressing at
// fixed frames: the normal start's menu and lobby are reached by keys given
// a few frames after each scene is shown, however long the threaded preload
// before the menu takes; and a wait for a scene that never comes holds the
// rest of the script while the run goes on to its own end.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

using shelltest::WaitMetAt;

// The normal start with the front end's keys given, ended by its own time
// limit (seconds stretched by the load).
RunResult RunTimedNormalStart(ScratchData& data, const char* pszKeys, double dQuitSeconds) {
  shelltest::PrepareNormalStart(data, pszKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + shelltest::ScaledSeconds(dQuitSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  return data.Run({}, {}, 3.0 * 60.0 * shelltest::LoadFactor());
}

TEST(ZarnsKeyScriptWaitTest, KeysAfterAWaitComeTheirFramesAfterTheSceneIsShownAndReachTheMatch) {
  ScratchData data("key_script_wait_lobby");
  shelltest::PrepareLocalMatchStart(data, shelltest::kLocalMatchKeys);
  const RunResult run = data.RunUntil({}, {}, 3.0 * 120.0 * shelltest::LoadFactor(), [](const std::string& s) {
    return s.find("Flow scene 'Main Game' entered") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strOut = run.strOutput;
  ASSERT_NE(strOut.find("Flow scene 'Main Game' entered"), std::string::npos) << strOut;
  // Each wait told once when it starts and once when it is met, in order;
  // the start screen's is told only if the scene was not shown by the
  // wait's own frame.
  for (const char* pszScene : {"Splash", "Front End", "Local Lobby"}) {
    SCOPED_TRACE(pszScene);
    const size_t uTold =
        shelltest::CountIn(strOut, std::string("it waits for the scene \"") + pszScene + "\"");
    if (std::string(pszScene) == "Splash")
      EXPECT_LE(uTold, 1u) << strOut;
    else
      EXPECT_EQ(uTold, 1u) << strOut;
    EXPECT_EQ(shelltest::CountIn(strOut, std::string("Key script: the scene \"") + pszScene + "\" is shown"), 1u);
  }
  const long lSplash = WaitMetAt(strOut, "Splash");
  const long lMenu = WaitMetAt(strOut, "Front End");
  const long lLobby = WaitMetAt(strOut, "Local Lobby");
  ASSERT_GE(lSplash, shelltest::kStartScreenWaitFrame) << strOut;  // not before the wait's own frame
  ASSERT_GT(lMenu, lSplash + 70) << strOut;  // the menu's wait starts after the start screen's Return
  ASSERT_GT(lLobby, lMenu + 110);   // the lobby only after the menu's Return
  // The lines after each wait at their frames from where it was met.
  const auto key = [](const char* pszWhat, long lTick) {
    return std::string("Key script: key ") + pszWhat + " at tick " + std::to_string(lTick) + " of the front end";
  };
  // (The menu's wait is told in the frame of the Return's release, before
  // the release is given.)
  EXPECT_NE(strOut.find(key("28 up", lSplash + 70)), std::string::npos) << strOut;
  shelltest::ExpectInOrder(
      strOut, {"Flow scene 'Splash' entered", key("28 down", lSplash + 60),
               "Key script: from tick " + std::to_string(lSplash + 70) +
                   " of the front end it waits for the scene \"Front End\"",
               "Flow scene 'Front End' entered", key("28 down", lMenu + 100), key("28 up", lMenu + 110),
               "Flow scene 'Local Lobby' entered", key("28 down", lLobby + 200), key("28 down", lLobby + 400),
               "Flow scene 'Main Game' entered"});
  // Nothing after a wait is pressed before its scene.
  EXPECT_LT(strOut.find("Flow scene 'Front End' entered"), strOut.find(key("28 down", lMenu + 100)));
}

// A scene that never comes: the script holds there (the quit behind the
// wait is never given), and the run's own time limit ends it, as it ends
// any run, with exit 0.
TEST(ZarnsKeyScriptWaitTest, AWaitForASceneThatNeverComesHoldsTheScriptAndTheTimeLimitEndsTheRun) {
  ScratchData data("key_script_wait_never");
  const RunResult run =
      RunTimedNormalStart(data, "ui 900 28 down\nui 910 28 up\nui 910 wait No Such Scene\nui 0 quit\n", 4.0);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const std::string& strOut = run.strOutput;
  shelltest::ExpectInOrder(strOut, {"Key script: key 28 down at tick 900 of the front end",
                                    "Key script: from tick 910 of the front end it waits for the scene \"No Such Scene\"",
                                    "Flow scene 'Front End' entered",
                                    "The run's time limit is up: asking the game to exit"});
  EXPECT_NE(strOut.find("Key script: key 28 up at tick 910 of the front end"), std::string::npos);
  EXPECT_EQ(shelltest::CountIn(strOut, "it waits for the scene"), 1u);
  EXPECT_EQ(strOut.find("is shown at tick"), std::string::npos);
  EXPECT_EQ(strOut.find("Key script: quit"), std::string::npos) << strOut;
}

// A bad wait line refuses the script at start-up with its line named.
TEST(ZarnsKeyScriptWaitTest, ABadWaitLineIsRefusedAtStartUpWithItsLine) {
  ScratchData data("key_script_wait_bad");
  const RunResult run = RunTimedNormalStart(data, "ui 900 28 down\n900 wait Front End\n", 30.0);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_NE(run.iExitCode, 0);
  EXPECT_NE(run.strOutput.find("cannot be used: line 2: a wait is timed by the UI frames"), std::string::npos)
      << run.strOutput;
}

}  // namespace
