// The program itself in a window: an X server of the test's own (Xvfb with
// Mesa's software OpenGL), the Qt platform of X, and the first match of the
// build's data folder. A windowed run plays in real time, so it is ended
// once the match has run a while (its second turn and the frame rate): it
// boots with every boot
// bundle, draws into its own window's context, enters the match, plays
// turns and shuts down cleanly. Its land and play do not depend on the
// display: the turns it reaches start from the same logical blocks and the
// same land state (its hash on each turn line) as the same turns of a
// headless run.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace {

// The run's "TurnLogic: turn N, team T, unit U, blocks H, land L" lines, in
// order.
std::vector<std::string> WindowRunTurnLines(const std::string& strOutput) {
  std::vector<std::string> lines;
  for (size_t uAt = strOutput.find("TurnLogic: turn "); uAt != std::string::npos;
       uAt = strOutput.find("TurnLogic: turn ", uAt + 1))
    lines.push_back(strOutput.substr(uAt, strOutput.find('\n', uAt) - uAt));
  return lines;
}

constexpr const char* kDamagePassLine = "WS_DestructionManager: the damage pass draws from the scene script";

TEST(ZarnsWindowRunTest, TheFirstMatchPlaysInAWindowUnderAnXServer) {
  // No picture is looked at: a small screen, whose full-screen view the
  // processor draws in a fraction of a large one's time.
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  zarnstest::ScratchData data("window_run");
  // The run is asked to stop (SIGTERM, through the clean shutdown) once it
  // has shown its frame rate and started turn 2, however long that takes: a
  // quit time of the program's own, stretched once by the load measured at
  // the suite's start, cut runs short when the machine grew busier later.
  // The wait's own limit (which goes on while the log grows) ends a run
  // that hangs.
  bool bSent = false;
  const zarnstest::RunResult run = data.Run(
      {}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, 240.0,
      [&bSent](pid_t pid, const std::string& strOutput) {
        if (bSent || strOutput.find("QtSystem_GameView: Window: ") == std::string::npos ||
            strOutput.find("TurnLogic: turn 2,") == std::string::npos)
          return;
        ::kill(pid, SIGTERM);
        bSent = true;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bSent) << "turn 2 or the frame rate never came\n" << run.strOutput;
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszText :
       {"Qt started on platform \"xcb\"",
        "The shader program library WSBundles:/ShaderProgLibrary.qeb loaded: 32 programs",
        "The render context is on display", "The boot bundle bootBundles:/Startup.bdl loaded",
        "The boot bundle bootBundles:/SuperBundle.bdl loaded", "baked level 'level:/FirstWorld.bkw' loaded",
        "TurnLogic: turn 1,", "Clean shutdown"}) {
    const size_t uFound = run.strOutput.find(pszText, uAt);
    ASSERT_NE(uFound, std::string::npos) << "missing, or out of order: " << pszText << "\n" << run.strOutput;
    uAt = uFound;
  }
  // The flow's answers come through another stream of the log: present,
  // their order with the lines above is not fixed.
  EXPECT_NE(run.strOutput.find("Flow question 42 (Can Enter Match) answered 1"), std::string::npos);
  EXPECT_EQ(run.strOutput.find("did not load"), std::string::npos);
  // The land's damage is drawn by the scene script's damage pass.
  EXPECT_NE(run.strOutput.find(kDamagePassLine), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Headless"), std::string::npos);
  // A minute into its frames the window says how many it drew, how many
  // logic ticks each ran (the view counts the frames it paints) and how
  // many 3-D captures they drew.
  const std::string strRate = "QtSystem_GameView: Window: ";
  const size_t uRate = run.strOutput.find(strRate);
  ASSERT_NE(uRate, std::string::npos) << run.strOutput;
  unsigned uFrames = 0, uCaptures = 0;
  double dSeconds = 0.0, dRate = 0.0, dTicks = 0.0;
  ASSERT_EQ(std::sscanf(run.strOutput.c_str() + uRate + strRate.size(),
                        "%u frames in the last %lf s (%lf frames per second), %lf logic ticks per frame, %u 3-D "
                        "captures drawn",
                        &uFrames, &dSeconds, &dRate, &dTicks, &uCaptures),
            5)
      << run.strOutput.substr(uRate, 200);
  EXPECT_GT(uFrames, 0u);
  EXPECT_GE(dSeconds, 60.0);
  EXPECT_GT(dTicks, 0.0);
  // The match's only 3-D item, the wind indicator, plays the calm wind's
  // clip, which poses it the same at every time: it is captured when its
  // clip starts, not in each frame.
  EXPECT_LT(uCaptures, uFrames / 10u + 1u) << run.strOutput.substr(uRate, 200);
  // On the wall clock the frames keep to the logic ticks' rate, however
  // fast the small screen draws: a frame in each 1/60 s at most, so none
  // draws the last tick's picture again.
  EXPECT_LE(uFrames, static_cast<unsigned>(dSeconds * 60.0) + 1u) << run.strOutput.substr(uRate, 200);
  EXPECT_LE(dRate, 60.1) << run.strOutput.substr(uRate, 200);
  // The background and the sky box are drawn off screen and copied to the
  // screen (and into the water's reflection).
  EXPECT_NE(run.strOutput.find("the screen shows a copy of the background pass's"), std::string::npos);
  // The land state's collision pass is the scene script's, drawn by the
  // render manager into its single-channel canvas; the match entered on it.
  EXPECT_NE(run.strOutput.find("the collision pass is drawn from the scene script's \"CollisionPass\" into its "
                               "canvas \"DRC_LandState\""),
            std::string::npos);
  EXPECT_EQ(run.strOutput.find("the collision pass cannot be set up"), std::string::npos);
  // The frames draw the enabled passes of the game's scene script, in the
  // script's order.
  std::ifstream script(test_support::DataFolder() + "/Scripts/SceneScript.xss");
  ASSERT_TRUE(script.good());
  std::string strLine, strPasses;
  uint32_t uPasses = 0;
  while (std::getline(script, strLine)) {
    if (strLine.rfind("Define Pass '", 0) != 0 || strLine.find(" Disabled") != std::string::npos) continue;
    const size_t uStart = std::strlen("Define Pass '");
    strPasses += (strPasses.empty() ? "" : ", ") + strLine.substr(uStart, strLine.find('\'', uStart) - uStart);
    ++uPasses;
  }
  ASSERT_GE(uPasses, 2u);
  // The same match headless, on EGL's surfaceless platform: every turn the
  // windowed run reached starts from the same blocks (the land a tick sees
  // comes from passes drawn at fixed points of the ticks, not of the
  // display's frames). The suite's shared play is that match, whole: its
  // single-thread run (the recording played back, the computer teams
  // thinking again) is the windowed run's set-up but for the display, and
  // its run on every job thread exits under the leak checker, whose list
  // passes over none of our own frames: the sky box the world's load makes
  // from its bundle is let go in full at exit.
  const shelltest::FirstMatchRun shared = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(shared.strError, "");
  EXPECT_EQ(shared.iManyExit, 0) << shared.strManyLog;
  EXPECT_EQ(shared.iOneExit, 0) << shared.strOneLog;
  const std::string& strHeadless = shared.strOneLog;
  for (const std::string* pLog : {&shared.strManyLog, &shared.strOneLog}) {
    EXPECT_NE(pLog->find("the sky box \"Skybox\" is drawn in DRL_RenderGeometry_GameBG"), std::string::npos);
    EXPECT_NE(pLog->find(kDamagePassLine), std::string::npos);
  }
  const std::vector<std::string> windowTurns = WindowRunTurnLines(run.strOutput);
  const std::vector<std::string> headlessTurns = WindowRunTurnLines(strHeadless);
  // Turn 2 starts after the first shot's damage (about a minute of play in
  // real time); a machine too loaded to reach it compares turn 1 alone.
  ASSERT_GE(windowTurns.size(), 1u) << run.strOutput;
  if (windowTurns.size() < 2) std::printf("the windowed run reached turn 1 only\n");
  ASSERT_GE(headlessTurns.size(), windowTurns.size()) << strHeadless;
  for (size_t i = 0; i < windowTurns.size(); ++i) {
    EXPECT_NE(windowTurns[i].find(", blocks "), std::string::npos) << windowTurns[i];
    EXPECT_NE(windowTurns[i].find(", land "), std::string::npos) << windowTurns[i];
    EXPECT_EQ(windowTurns[i], headlessTurns[i]) << "turn " << i + 1;
  }
  EXPECT_NE(run.strOutput.find("the first frame drew " + std::to_string(uPasses) +
                               " passes of the scene script: " + strPasses + "\n"),
            std::string::npos)
      << strPasses << "\n"
      << run.strOutput;
}

}  // namespace
