// The drawn match from its start to its winner, as a person starts it in a
// window: `zarns /WIN /SCREENSHOTTICKS:600,1800,3000,3400,3425,12860,54600
// /RESOURCELOG:<file>` under an X server of 1280 x 720 plays the first
// match to its end, leaves the pictures of the seven ticks in the user's
// "Screenshots" folder and exits 0. Drawing
// changes no logic over the whole match: every pinned tick sum of the first
// match, to its last tick, is the run's. The pictures, each held to its
// golden picture (3 a channel, 0.5 % of the pixels), and where the log puts
// them: tick 600 while the round's opening still runs (the tank's crate
// falling over the island's title, the pointers to the creatures below with
// their distances, the turn timer, the team bars and the wind bar); tick
// 1800 in the first turn, before its shot (both teams on the land under
// their plates, the computer's creature in the tank with its aim box, the
// chimney's smoke); tick 3000 in the second turn (the other team's creature
// under its turn arrow, its turn's caption); tick 12860, after the second
// creature to die has left its gravestone (the farewell caption, the
// gravestones of both dead creatures standing where they died, the last
// blast's debris); tick 54600, near the match's end, when sudden death's
// water has risen to the island's foot (the island's land and rock down to
// its shore, the sea across the picture below it with its ripples). The
// run draws only the frames
// of the two ticks up to each picture and none after the last one
// ("/DRAWNBEFORESHOTS:2 /UNDRAWNAFTERSHOTS"), which are the same pictures
// as a run that draws every frame (DrawnTicksRun.h): a whole match drawn
// frame by frame on llvmpipe would take a quarter of an hour. The same
// command off screen (EGL, no X server) at the same size plays the same
// match and leaves the same pictures. Each run also takes the pictures of
// the first bazooka's rocket in flight at the head of its smoke trail (tick
// 3400) and of its blast's fire, smoke and debris over China's hills and the
// textured land (tick 3425), which are the 1280 x 720 pictures of those ticks
// the screen-passes test holds (FirstMatchWideTick*.png), and writes its
// resource log ("/RESOURCELOG:<file>"): every resource the match asked for,
// the blast's effects, the rocket's giblets, the hills, the gravestone and
// the water's maps among them, is found, none missing nor a placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ResourceLogFile.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace drawn_match_to_its_winner_test {

using shelltest::TickPictureName;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr uint32_t kTicks[] = {600, 1800, 3000};
// The rocket in flight, and its blast ten ticks after the flash.
constexpr uint32_t kFlightTick = 3400;
constexpr uint32_t kBlastTick = 3425;
constexpr uint32_t kWideTicks[] = {kFlightTick, kBlastTick};
// Both gravestones of the match stand, the second one just shown.
constexpr uint32_t kGraveTick = 12860;
// Sudden death's water at the island's foot.
constexpr uint32_t kSeaTick = 54600;
constexpr uint32_t kShoreRow = 604;

struct PlayedMatch {
  zarnstest::RunResult run;
  fs::path pictures, tickSums, resourceLog;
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
  played.resourceLog = data.Root() / "resources.txt";
  std::vector<std::string> args = {"/SCREENSHOTTICKS:600,1800,3000,3400,3425," + std::to_string(kGraveTick) +
                                       "," + std::to_string(kSeaTick),
                                   "/DRAWNBEFORESHOTS:2", "/UNDRAWNAFTERSHOTS",
                                   "/TICKSUMS:" + played.tickSums.string(),
                                   "/RESOURCELOG:" + played.resourceLog.string()};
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
    EXPECT_EQ(strLog.find(strWritten, uAt + 1), std::string::npos)
        << "taken twice: " << TickPictureName(moment.uTick);
    EXPECT_GT(uAt, moment.uAfter) << TickPictureName(moment.uTick);
    EXPECT_LT(uAt, moment.uBefore) << TickPictureName(moment.uTick);
  }
  size_t uFiles = 0;
  for (const auto& entry : fs::directory_iterator(played.pictures))
    uFiles += entry.is_regular_file() ? 1u : 0u;
  EXPECT_EQ(uFiles, std::size(kTicks) + std::size(kWideTicks) + 2u);
  // The rocket was fired before its picture in flight and burst after it,
  // before the picture of its blast.
  const size_t uShot = strLog.find("BaseGadget: creature 0 (team 0) uses Bazooka");
  const size_t uFlight = strLog.find("as " + TickPictureName(kFlightTick));
  const size_t uBurst = strLog.find("ExplosionMan: team 0's launcher payload (Bazooka) landed and exploded");
  const size_t uBlast = strLog.find("as " + TickPictureName(kBlastTick));
  ASSERT_NE(uShot, std::string::npos) << strLog;
  ASSERT_NE(uBurst, std::string::npos) << strLog;
  EXPECT_LT(uShot, uFlight) << "the rocket is fired before its picture in flight";
  EXPECT_LT(uFlight, uBurst) << "the rocket bursts after its picture in flight";
  EXPECT_LT(uBurst, uBlast) << "the blast's picture comes after the burst";
  EXPECT_NE(uBlast, std::string::npos) << strLog;
  // The gravestones' picture comes after the second one is shown, before
  // the match's end.
  const size_t uFirstGrave = strLog.find("ZarnPoser: creature 3's gravestone 'Gravestone' shows at");
  const size_t uSecondGrave = strLog.find("ZarnPoser: creature 2's gravestone 'Gravestone' shows at");
  const size_t uGraves = strLog.find("as " + TickPictureName(kGraveTick));
  ASSERT_NE(uFirstGrave, std::string::npos) << strLog;
  ASSERT_NE(uSecondGrave, std::string::npos) << strLog;
  ASSERT_NE(uGraves, std::string::npos) << strLog;
  EXPECT_LT(uFirstGrave, uSecondGrave);
  EXPECT_LT(uSecondGrave, uGraves) << "the gravestones' picture comes after the second one is shown";
  EXPECT_LT(uGraves, uEnd) << "the gravestones' picture comes before the match's end";
  // The sea's picture comes once the water rises, before the match's end.
  const size_t uSuddenDeath = strLog.find("TurnLogic: sudden death");
  const size_t uSea = strLog.find("as " + TickPictureName(kSeaTick));
  ASSERT_NE(uSuddenDeath, std::string::npos) << strLog;
  ASSERT_NE(uSea, std::string::npos) << strLog;
  EXPECT_LT(uSuddenDeath, uSea) << "the sea's picture comes after sudden death began";
  EXPECT_LT(uSea, uEnd) << "the sea's picture comes before the match's end";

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

  for (const uint32_t uTick : {kTicks[0], kTicks[1], kTicks[2], kGraveTick, kSeaTick}) {
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(played.pictures / TickPictureName(uTick), picture))
        << TickPictureName(uTick);
    EXPECT_EQ(picture.uWidth, 1280u);
    EXPECT_EQ(picture.uHeight, 720u);
    goldentest::ExpectGoldenPicture(played.pictures / TickPictureName(uTick),
                                    ("DrawnMatch" + TickPictureName(uTick)).c_str(), "", 3, 0.005);
  }
  // The sea: land down to the shore's row in columns clear of the HUD, the
  // sea's blue from there to the bottom.
  {
    goldentest::Picture sea;
    ASSERT_TRUE(goldentest::ReadPicture(played.pictures / TickPictureName(kSeaTick), sea));
    const auto isSeaBlue = [&](uint32_t x, uint32_t y) {
      const uint8_t* p = &sea.rgba[(static_cast<size_t>(y) * sea.uWidth + x) * 4];
      return p[2] > 150 && p[2] > p[0] + 40 && p[2] > p[1] + 30;
    };
    for (const uint32_t x : {450u, 640u, 900u}) {
      uint32_t uSeaPixels = 0, uAbove = 0;
      for (uint32_t y = kShoreRow - 100; y < kShoreRow - 2; ++y) uAbove += isSeaBlue(x, y) ? 1u : 0u;
      for (uint32_t y = kShoreRow + 2; y < sea.uHeight; ++y) uSeaPixels += isSeaBlue(x, y) ? 1u : 0u;
      EXPECT_EQ(uAbove, 0u) << "sea above the shore in column " << x;
      EXPECT_GE(uSeaPixels + 4, sea.uHeight - kShoreRow - 2) << "the sea below the shore in column " << x;
    }
  }
  for (const uint32_t uTick : kWideTicks)
    goldentest::ExpectGoldenPicture(played.pictures / TickPictureName(uTick),
                                    ("FirstMatchWide" + TickPictureName(uTick)).c_str(), "", 3, 0.005);

  // Everything the match asked for was found: the blast's fire, sparks,
  // smoke and debris and the rocket's trail, the rocket's giblets, China's
  // hills, the gravestone of the first creature to die, the land and the
  // sea's maps among them.
  std::vector<shelltest::ResourceLogEntry> entries;
  ASSERT_NO_FATAL_FAILURE(shelltest::ReadResourceLog(played.resourceLog, run, entries));
  for (const auto& [pszAsker, pszName] : {std::pair{"particles", "Explosion_Medium"},
                                          {"particles", "Trail_Smoke"},
                                          {"particles", "PS_Spark_FireBall"},
                                          {"particles", "PS_Spark_SparkGlow"},
                                          {"particles", "PS_Smoke_SmokePuff"},
                                          {"particles", "PS_Smoke_Debris"},
                                          {"grm", "IO_Bazooka_01"},
                                          {"grm", "Giblet_Bazooka_Casing"},
                                          {"grm", "Giblet_Bazooka_Fin"},
                                          {"grm", "ChinaHills1"},
                                          {"grm", "Gravestone"},
                                          {"grm", "DamagedLand"},
                                          {"world", "WaterBump"},
                                          {"world", "WaterNMB"},
                                          {"world", "Water Fresnel_RGB"}}) {
    const std::string strAsker = pszAsker, strName = pszName;
    EXPECT_NE(std::find_if(entries.begin(), entries.end(),
                           [&](const shelltest::ResourceLogEntry& e) {
                             return e.strAsker == strAsker && e.strName == strName;
                           }),
              entries.end())
        << strAsker << " " << strName << " was not asked for";
  }
  shelltest::ExpectAllFound(entries);
}

// The command in a window as it stands (the window takes the X screen's
// 1280 x 720) and, beside it, off screen at the same size ("/W:1280
// /H:720", no X server): both play the match to its winner, and their
// pictures are one golden set.
TEST(ZarnsDrawnMatchToItsWinnerTest,
     TheDrawnMatchPlaysToItsWinnerInAWindowAndOffScreenLeavingOneSetOfPicturesAndFindingEveryResource) {
  ScratchData windowData("drawn_match_to_its_winner_window");
  ScratchData offScreenData("drawn_match_to_its_winner_off_screen");
  test_support::XvfbServer server("1280x720x24");
  std::unique_ptr<PlayedMatch> pWindow;
  std::thread windowThread;
  if (server.IsRunning())
    windowThread = std::thread([&] {
      pWindow = std::make_unique<PlayedMatch>(
          PlayToTheWinner(windowData, {"/WIN"},
                          {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}));
    });
  const PlayedMatch offScreen = PlayToTheWinner(offScreenData, {"/W:1280", "/H:720"}, {});
  if (windowThread.joinable()) windowThread.join();
  {
    SCOPED_TRACE("off screen");
    ExpectTheDrawnMatch(offScreen);
  }
  if (!pWindow)
    GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's run is not played";
  SCOPED_TRACE("in a window");
  EXPECT_NE(pWindow->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos)
      << pWindow->run.strOutput;
  ExpectTheDrawnMatch(*pWindow);
}

}  // namespace drawn_match_to_its_winner_test
