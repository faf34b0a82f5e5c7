// The full-screen toggle inside a running `zarns`, asked for by
// "/TOGGLEFULLSCREENTICKS:<ticks>" as Alt+Enter would ask: at tick 600 of
// the first match the render manager makes its display again and the
// game's render-event handler rebuilds what the frames draw with (the scene
// script, the cameras, the post-processing chain, the FXAA passes and their
// frame constants). The HUD lets go of its captured pictures before the old
// display goes and draws them again after it; the frame of tick 900, after
// the reset, is drawn with the creatures' plates in their teams' colours,
// and its world (the sky and the land, which the reset's rebuilt targets,
// damage pass, post-processing and sky box draw) is the one the same tick
// shows without a reset; so, within a pixel, are its title and plates,
// captured again on the new display. The run's tick sums are the pinned
// ones (drawing changes no logic), and its exit finds no leak. The same
// holds off screen and in a window (Xvfb). A value that is no tick list
// stops the run before it starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kToggleTick = 600;
constexpr uint32_t kPictureTick = 900;
constexpr const char* kPicture = "Tick000900.png";

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The pixels of rows [uTop, uBottom) (counted from the top) that differ
// from the other picture's by more than the tolerance in a channel.
size_t CountDifferingInRows(const goldentest::Picture& a, const goldentest::Picture& b, unsigned uTop,
                            unsigned uBottom, int iTolerance) {
  size_t uDiffering = 0;
  for (unsigned y = uTop; y < uBottom && y < a.uHeight && y < b.uHeight; ++y)
    for (unsigned x = 0; x < a.uWidth && x < b.uWidth; ++x) {
      const unsigned uA = a.RGB(x, y), uB = b.RGB(x, y);
      for (unsigned uShift : {16u, 8u, 0u})
        if (std::abs(static_cast<int>((uA >> uShift) & 0xFF) - static_cast<int>((uB >> uShift) & 0xFF)) > iTolerance) {
          ++uDiffering;
          break;
        }
    }
  return uDiffering;
}

size_t Count(const std::string& strText, const std::string& strWhat) {
  size_t n = 0;
  for (size_t uAt = strText.find(strWhat); uAt != std::string::npos; uAt = strText.find(strWhat, uAt + 1)) ++n;
  return n;
}

// Runs the first match with the toggle at its tick and the picture after it,
// in the environment and with the options given beside the toggle's, and
// checks the run, the reset, the frame and the sums. The leak check at exit
// is the off-screen run's: a window's platform plug-in is not ours to check.
void ExpectTheToggledRunAsBefore(const std::string& strName, const std::vector<std::string>& extraEnv,
                                 const std::vector<std::string>& extraArgs, const char* pszPlatform,
                                 bool bCheckLeaks) {
  zarnstest::ScratchData data(strName, zarnstest::ScratchData::Copy::kHardLinks);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  const fs::path user = data.Root() / "user";
  const fs::path sums = data.Root() / "ticksums.txt";
  const fs::path picture = user / "zarns" / "Screenshots" / kPicture;
  const char* pszAsan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> env = {"XDG_DATA_HOME=" + user.string(), "LP_NUM_THREADS=2"};
  if (bCheckLeaks) env.push_back(std::string("ASAN_OPTIONS=") + (pszAsan ? pszAsan : "") + ":detect_leaks=1");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> args = extraArgs;
  for (const std::string& strArg : {std::string("/AA:Fxaa"), "/TOGGLEFULLSCREENTICKS:" + std::to_string(kToggleTick),
                                    "/SCREENSHOTTICKS:" + std::to_string(kPictureTick), "/TICKSUMS:" + sums.string()})
    args.push_back(strArg);
  const std::string strTickLine = "\n1 " + std::to_string(kPictureTick) + " ";
  const zarnstest::RunResult run = data.RunUntil(args, env, 900.0, [&](const std::string& strOutput) {
    return strOutput.find(std::string("as ") + kPicture) != std::string::npos &&
           ReadText(sums).find(strTickLine) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("LeakSanitizer"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find(std::string("Qt started on platform \"") + pszPlatform + "\""), std::string::npos)
      << run.strOutput;

  // One toggle, at its tick, and one reset that went through every step to
  // the FXAA pass switched on again.
  EXPECT_EQ(Count(run.strOutput, "Full-screen toggle asked at tick 600 of the match (listed for tick 600)"), 1u)
      << run.strOutput;
  EXPECT_EQ(Count(run.strOutput, "Full-screen toggle asked"), 1u) << run.strOutput;
  EXPECT_EQ(Count(run.strOutput, "OglGameRenderEventHandler: display reset "), 1u) << run.strOutput;
  EXPECT_NE(run.strOutput.find("OglGameRenderEventHandler: display reset 1 done ("), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("anti-aliasing mode 1 applied again (the FXAA pass on)"), std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find("could not be made again after a full-screen switch"), std::string::npos)
      << run.strOutput;
  // The land's damage pass is set up on the new script's target.
  EXPECT_EQ(run.strOutput.find("the damage pass cannot be set up"), std::string::npos) << run.strOutput;

  // A frame after the reset, of the display's size, with the plates drawn
  // again from new captures: names and health in both teams' colours.
  ASSERT_TRUE(fs::is_regular_file(picture)) << run.strOutput;
  goldentest::Picture frame;
  ASSERT_TRUE(goldentest::ReadPicture(picture, frame));
  EXPECT_EQ(frame.uWidth, 800u);
  EXPECT_EQ(frame.uHeight, 600u);
  for (const auto& colour : goldentest::kFirstMatchTeamColours)
    EXPECT_GT(goldentest::CountColour(frame, colour), 200u)
        << "no plate text in team colour " << static_cast<int>(colour[0]) << "," << static_cast<int>(colour[1]) << ","
        << static_cast<int>(colour[2]);
  // The world as the FXAA run without a reset draws the same tick: the sky
  // above the island's title and the land along the bottom, where no label,
  // plate or creature stands, match its golden frame (tolerance 2). Before
  // the reset rebuilt what the world draws with, these rows showed a
  // stretched water-bump texture, or the bare clear colour without the sky.
  goldentest::Picture golden;
  ASSERT_TRUE(goldentest::ReadPicture(goldentest::GoldenFolder() / "FirstMatchFxaaTick000900.png", golden));
  ASSERT_EQ(golden.uWidth, frame.uWidth);
  ASSERT_EQ(golden.uHeight, frame.uHeight);
  EXPECT_EQ(CountDifferingInRows(frame, golden, 0, 150, 2), 0u) << "the sky";
  EXPECT_EQ(CountDifferingInRows(frame, golden, 540, 600, 2), 0u) << "the land";
  // The whole frame: the title and the plates are captured again after the
  // reset, and a plate may stand a pixel off where it was captured first;
  // the rest is the same picture. (Drawn straight, without captures, the
  // plates stood their health above their names, a tenth of the frame.)
  EXPECT_LE(CountDifferingInRows(frame, golden, 0, frame.uHeight, 2), frame.uWidth * frame.uHeight / 100u);

  // The first match's pinned sums, tick for tick, up to the picture.
  shelltest::ExpectTheFirstMatchsTickSumsUpTo(sums, kPictureTick);
}

// Off screen, only the frames just before the picture are drawn: the reset
// at tick 600 comes in an undrawn frame, and what it rebuilt must still
// draw the frame of tick 900 as before. (The window's run draws every
// frame, the reset's own among them.)
TEST(ZarnsFullScreenToggleTest, ATickedToggleResetsTheDisplayWholeAndTheRunGoesOnAsBefore) {
  ExpectTheToggledRunAsBefore("fullscreen_toggle", {},
                              {"/DRAWNBEFORESHOTS:" + std::to_string(shelltest::kDrawnBeforePictures)}, "offscreen",
                              true);
}

// In a window (Xvfb) the toggle asks for the full screen; the game's display
// is the host's window, which keeps its size, and the frame after the reset
// is the same.
TEST(ZarnsFullScreenToggleTest, InAWindowTheToggledRunGoesOnAsBefore) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ExpectTheToggledRunAsBefore("fullscreen_toggle_window",
                              {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"},
                              {"/WIN", "/W:800", "/H:600"}, "xcb", false);
}

TEST(ZarnsFullScreenToggleTest, AToggleListThatIsNoListStopsTheRunWithExitTwo) {
  zarnstest::ScratchData data("fullscreen_toggle_bad", zarnstest::ScratchData::Copy::kHardLinks);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(60.0) + "\n");
  // The list is read as the screenshot ticks' list is (that test goes
  // through its forms): here, that the option is refused before start-up.
  for (const char* pszValue : {"", "0", "600,"}) {
    const zarnstest::RunResult run = data.Run({std::string("/TOGGLEFULLSCREENTICKS:") + pszValue}, {}, 120.0);
    ASSERT_FALSE(run.bHung) << pszValue;
    EXPECT_EQ(run.iExitCode, 2) << pszValue << "\n" << run.strOutput;
    EXPECT_NE(run.strOutput.find("/TOGGLEFULLSCREENTICKS:" + std::string(pszValue) + "\" cannot be used"),
              std::string::npos)
        << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Qt started"), std::string::npos) << pszValue << "\n" << run.strOutput;
  }
}

}  // namespace
