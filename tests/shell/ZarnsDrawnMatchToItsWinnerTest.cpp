// The drawn match from its start to its winner, as a person starts it in a
// window: `zarns /WIN /SCREENSHOTTICKS:600,1800,3000` under an X server of
// 1280 x 720 plays the first match to its end, leaves the pictures of the
// three ticks in the user's "Screenshots" folder and exits 0. Drawing
// changes no logic over the whole match: every pinned tick sum of the first
// match, to its last tick, is the run's. The pictures, each held to its
// golden picture (3 a channel, 0.5 % of the pixels), and where the log puts
// them: tick 600 while the round's opening still runs (the tank's crate
// falling over the island's title, the pointers to the creatures below with
// their distances, the turn timer, the team bars and the wind bar); tick
// 1800 in the first turn, before its shot (both teams on the land under
// their plates, the computer's creature in the tank with its aim box, the
// chimney's smoke); tick 3000 in the second turn (the other team's creature
// under its turn arrow, its turn's caption). The run draws only the frames
// of the two ticks up to each picture and none after the last one
// ("/DRAWNBEFORESHOTS:2 /UNDRAWNAFTERSHOTS"), which are the same pictures
// as a run that draws every frame (DrawnTicksRun.h): a whole match drawn
// frame by frame on llvmpipe would take a quarter of an hour. The same
// command off screen (EGL, no X server) at the same size plays the same
// match and leaves the same pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using shelltest::TickPictureName;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr uint32_t kTicks[] = {600, 1800, 3000};

struct PlayedMatch {
  zarnstest::RunResult run;
  fs::path pictures, tickSums;
};

// The command's run on its own data copy, with the arguments and the
// environment besides, waited for while its log grows.
PlayedMatch PlayToTheWinner(const ScratchData& data, const std::vector<std::string>& extraArgs,
                            std::vector<std::string> env) {
  // The shipped configuration's time limit would end the match early.
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(3600.0) + "\n");
  PlayedMatch played;
  const fs::path user = data.Root() / "user";
  played.pictures = user / "zarns" / "Screenshots";
  played.tickSums = data.Root() / "ticksums.txt";
  std::vector<std::string> args = {"/SCREENSHOTTICKS:600,1800,3000", "/DRAWNBEFORESHOTS:2", "/UNDRAWNAFTERSHOTS",
                                   "/TICKSUMS:" + played.tickSums.string()};
  args.insert(args.begin(), extraArgs.begin(), extraArgs.end());
  env.push_back("XDG_DATA_HOME=" + user.string());
  env.push_back("LP_NUM_THREADS=2");
  played.run = data.WaitWhileLogging(data.Start(args, env), 300.0, 3600.0);
  return played;
}

void ExpectTheDrawnMatch(const PlayedMatch& played) {
  const zarnstest::RunResult& run = played.run;
  const std::string& strLog = run.strOutput;
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << strLog;
  EXPECT_EQ(run.iExitCode, 0) << run.HowFar() << "\n" << strLog;

  // The match ran to its end and someone won it.
  const size_t uEnd = strLog.find("winning alliance ");
  ASSERT_NE(uEnd, std::string::npos) << "the match never ended\n" << run.HowFar();
  EXPECT_EQ(strLog.find("winning alliance -1"), std::string::npos) << "the match ended without a winner";

  // Each picture was taken once, at its moment of the match.
  const size_t uFirstTurn = strLog.find("AIMan: turn started");
  const size_t uFirstShot = strLog.find("BaseGadget: creature 4 (team 1) uses TankGun");
  const size_t uSecondTurn = strLog.find("TurnLogic: turn 2, team 0,");
  const size_t uThirdTurn = strLog.find("TurnLogic: turn 3, team 1,");
  ASSERT_LT(uFirstTurn, uFirstShot) << strLog;
  ASSERT_LT(uFirstShot, uSecondTurn) << strLog;
  ASSERT_LT(uSecondTurn, uThirdTurn) << strLog;
  ASSERT_LT(uThirdTurn, uEnd) << strLog;
  const struct {
    uint32_t uTick;
    size_t uAfter, uBefore;
  } kMoments[] = {{600, 0, uFirstTurn}, {1800, uFirstTurn, uFirstShot}, {3000, uSecondTurn, uThirdTurn}};
  for (const auto& moment : kMoments) {
    const std::string strWritten =
        "written into '" + played.pictures.string() + "/' as " + TickPictureName(moment.uTick);
    const size_t uAt = strLog.find(strWritten);
    ASSERT_NE(uAt, std::string::npos) << strWritten << "\n" << strLog;
    EXPECT_EQ(strLog.find(strWritten, uAt + 1), std::string::npos) << "taken twice: " << TickPictureName(moment.uTick);
    EXPECT_GT(uAt, moment.uAfter) << TickPictureName(moment.uTick);
    EXPECT_LT(uAt, moment.uBefore) << TickPictureName(moment.uTick);
  }
  size_t uFiles = 0;
  for (const auto& entry : fs::directory_iterator(played.pictures)) uFiles += entry.is_regular_file() ? 1u : 0u;
  EXPECT_EQ(uFiles, std::size(kTicks));

  // Nothing drawn reached the logic: the whole match's pinned sums.
  const auto golden = shelltest::ReadTickSumLines(goldentest::GoldenFolder() / "FirstMatchTickSums.txt");
  const auto sums = shelltest::ReadTickSumLines(played.tickSums);
  ASSERT_FALSE(golden.empty());
  ASSERT_FALSE(sums.empty());
  for (const auto& [key, strLine] : golden) {
    const auto it = sums.find(key);
    ASSERT_NE(it, sums.end()) << "no tick sum for round " << key.first << " tick " << key.second;
    ASSERT_EQ(it->second, strLine) << "the drawn match parts from the first match at tick " << key.second;
  }
  EXPECT_EQ(sums.rbegin()->first, golden.rbegin()->first) << "the match's last tick";

  for (const uint32_t uTick : kTicks) {
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(played.pictures / TickPictureName(uTick), picture)) << TickPictureName(uTick);
    EXPECT_EQ(picture.uWidth, 1280u);
    EXPECT_EQ(picture.uHeight, 720u);
    goldentest::ExpectGoldenPicture(played.pictures / TickPictureName(uTick),
                                    ("DrawnMatch" + TickPictureName(uTick)).c_str(), "", 3, 0.005);
  }
}

// The command in a window as it stands (the window takes the X screen's
// 1280 x 720) and, beside it, off screen at the same size ("/W:1280
// /H:720", no X server): both play the match to its winner, and their
// pictures are one golden set.
TEST(ZarnsDrawnMatchToItsWinnerTest, TheDrawnMatchPlaysToItsWinnerInAWindowAndOffScreenLeavingOneSetOfThreePictures) {
  ScratchData windowData("drawn_match_to_its_winner_window");
  ScratchData offScreenData("drawn_match_to_its_winner_off_screen");
  test_support::XvfbServer server("1280x720x24");
  std::unique_ptr<PlayedMatch> pWindow;
  std::thread windowThread;
  if (server.IsRunning())
    windowThread = std::thread([&] {
      pWindow = std::make_unique<PlayedMatch>(PlayToTheWinner(
          windowData, {"/WIN"}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}));
    });
  const PlayedMatch offScreen = PlayToTheWinner(offScreenData, {"/W:1280", "/H:720"}, {});
  if (windowThread.joinable()) windowThread.join();
  {
    SCOPED_TRACE("off screen");
    ExpectTheDrawnMatch(offScreen);
  }
  if (!pWindow) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's run is not played";
  SCOPED_TRACE("in a window");
  EXPECT_NE(pWindow->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos)
      << pWindow->run.strOutput;
  ExpectTheDrawnMatch(*pWindow);
}

}  // namespace
