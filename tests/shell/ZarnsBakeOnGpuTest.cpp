// The bake as `zarns` runs it on the shipped "IslandWorld", baked at load
// from its world file ("AutoBakeWorld"): in a window (Xvfb, llvmpipe) its
// three layer pictures are drawn on the GPU through the bake pass, with
// "/NORENDER" on the CPU; the land state is drawn on the CPU in both, so
// both runs bake the same land, byte for byte (the land-state grid and the
// packed land state by their digest, the land pixels by count), then play
// the same match tick for tick.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::BakeIslandAtLoad;
using zarnstest::BakeLine;
using zarnstest::RunResult;
using zarnstest::ScratchData;

const char* const kSecondTurn = "TurnLogic: turn 2, ";
const char* const kShotFrames = "600";
const char* const kLastShot = "Frame000600.png";

}  // namespace

TEST(ZarnsBakeOnGpuTest, DrawnAndHeadlessRunsBakeTheIslandToTheSameLandAndPlayItAlike) {
  // No picture is looked at: a small screen, whose frames the processor
  // draws in a fraction of a large one's time (the bake's layer pictures
  // are drawn at their own size). The window draws only its first frames
  // (a picture of the second, then "/UNDRAWNAFTERSHOTS"): the bake pass
  // draws the layer pictures whether or not the frames around it are
  // shown, and the match's frames after it would only repeat what other
  // window tests draw (drawn to the second turn, the run took about 36
  // CPU-s; so, about 5).
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("bake_on_gpu");
  ASSERT_TRUE(BakeIslandAtLoad(data));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  const std::filesystem::path drawnSums = data.Root() / "drawn.txt", headlessSums = data.Root() / "headless.txt";
  const auto until = [](const std::string& strOutput) { return strOutput.find(kSecondTurn) != std::string::npos; };
  const RunResult drawn = data.RunUntil(
      {"/TICKSUMS:" + drawnSums.string(), "/SCREENSHOTFRAMES:2",
       "/DRAWNBEFORESHOTS:" + std::to_string(shelltest::kDrawnBeforePictures), "/UNDRAWNAFTERSHOTS"},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY", "LP_NUM_THREADS=2"}, 900.0,
      until);
  ASSERT_FALSE(drawn.bHung) << drawn.HowFar();
  const RunResult headless = data.RunUntil({"/NORENDER", "/TICKSUMS:" + headlessSums.string()}, {}, 900.0, until);
  ASSERT_FALSE(headless.bHung) << headless.HowFar();

  const auto [strDrawnLayers, strDrawnLand] = BakeLine(drawn.strOutput);
  const auto [strHeadlessLayers, strHeadlessLand] = BakeLine(headless.strOutput);
  EXPECT_NE(drawn.strOutput.find("Qt started on platform \"xcb\""), std::string::npos) << drawn.strOutput;
  EXPECT_NE(drawn.strOutput.find("as Frame000002.png"), std::string::npos) << drawn.strOutput;
  EXPECT_EQ(strDrawnLayers, "3") << drawn.strOutput;
  EXPECT_EQ(strHeadlessLayers, "0") << headless.strOutput;
  EXPECT_EQ(strDrawnLand, strHeadlessLand);
  EXPECT_NE(strDrawnLand.find("249760 land pixels"), std::string::npos) << strDrawnLand;
  EXPECT_EQ(shelltest::CountIn(drawn.strOutput,
                               "LoadingScreen: level 'IslandWorld' baked from its world file (249760 "
                               "land pixels, 1 building)"),
            1u)
      << drawn.strOutput;
  // The start-up line says where the bake draws.
  EXPECT_EQ(shelltest::CountIn(drawn.strOutput, "WS_Baker: the bake draws one division a frame; in a run that draws, the layer pictures are drawn on the GPU"), 1u);

  // The same match on the same land: every tick both runs summed agrees.
  const auto drawnTicks = shelltest::ReadTickSumLines(drawnSums);
  const auto headlessTicks = shelltest::ReadTickSumLines(headlessSums);
  size_t uCompared = 0;
  for (const auto& [key, strLine] : drawnTicks) {
    const auto it = headlessTicks.find(key);
    if (it == headlessTicks.end()) continue;
    EXPECT_EQ(it->second, strLine) << "the runs part at round " << key.first << ", tick " << key.second;
    ++uCompared;
  }
  EXPECT_GT(uCompared, 10u) << "drawn " << drawnTicks.size() << ", headless " << headlessTicks.size();
}

// The island baked at load in a window, its layers drawn on the GPU: the
// match, 600 frames in, looks as the golden picture shows it.
TEST(ZarnsBakeOnGpuTest, TheIslandBakedInAWindowIsDrawnAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("bake_on_gpu_window", ScratchData::Copy::kHardLinks);
  ASSERT_TRUE(BakeIslandAtLoad(data));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), kShotFrames, kLastShot, bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  EXPECT_EQ(BakeLine(run.strOutput).first, "3") << run.strOutput;
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / kLastShot, "BakedIslandOnGpu.png",
                                  "in_a_window", 3, 0.005);
}
