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
// shows without a reset; so are its title and plates, captured again on
// the new display. The run's tick sums are the pinned
// ones (drawing changes no logic), and its exit finds no leak. The same
// holds off screen and in a window (Xvfb); in a window the toggle shows the
// game window full screen at the screen's size, and the toggle after it
// brings the window back at its own size. A value that is no tick list
// stops the run before it starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kToggleTick = 600;
constexpr uint32_t kPictureTick = 900;
constexpr const char* kPicture = "Tick000900.png";
constexpr const char* kFollowLine = "After the display reset the game window is shown ";

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The pixels of rows [uTop, uBottom) (counted from the top) that differ
// from the other picture's by more than the tolerance in a channel, but for
// the uLeftOut x uLeftOut pixels of the bottom-left corner.
size_t CountDifferingInRows(const goldentest::Picture& a, const goldentest::Picture& b, unsigned uTop,
                            unsigned uBottom, int iTolerance, unsigned uLeftOut = 0) {
  size_t uDiffering = 0;
  for (unsigned y = uTop; y < uBottom && y < a.uHeight && y < b.uHeight; ++y)
    for (unsigned x = 0; x < a.uWidth && x < b.uWidth; ++x) {
      if (x < uLeftOut && y + uLeftOut >= a.uHeight) continue;
      const unsigned uA = a.RGB(x, y), uB = b.RGB(x, y);
      for (unsigned uShift : {16u, 8u, 0u})
        if (std::abs(static_cast<int>((uA >> uShift) & 0xFF) - static_cast<int>((uB >> uShift) & 0xFF)) > iTolerance) {
          ++uDiffering;
          break;
        }
    }
  return uDiffering;
}

std::string TickList(const std::vector<uint32_t>& ticks) {
  std::string strList;
  for (uint32_t uTick : ticks) strList += (strList.empty() ? "" : ",") + std::to_string(uTick);
  return strList;
}

// Where a window goes between two toggles: the tick of a picture taken
// there (0: none) and the size it shows, the screen's. A window that comes
// back from the full screen stands elsewhere under the X server's pointer,
// whose tip the frame without a toggle shows in its bottom-left corner: the
// pointer's corner is then left out of the comparisons.
struct FullScreenPicture {
  uint32_t uTick = 0;
  unsigned uWidth = 0, uHeight = 0;
  unsigned uPointerCorner = 0;
};

// Runs the first match with the toggles at their ticks (the first at
// kToggleTick; the last leaves the display as it started) and the picture
// after them, in the environment and with the options given beside the
// toggles', and checks the run, the resets, the frame and the sums; a
// picture between the toggles is of the full screen. The leak check at exit
// is the off-screen run's: a window's platform plug-in is not ours to check.
void ExpectTheToggledRunAsBefore(const std::string& strName, const std::vector<std::string>& extraEnv,
                                 const std::vector<std::string>& extraArgs, const char* pszPlatform,
                                 bool bCheckLeaks, const std::vector<uint32_t>& toggles,
                                 const FullScreenPicture& fullScreen, const std::vector<std::string>& followLines) {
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
  std::vector<uint32_t> shots = {kPictureTick};
  if (fullScreen.uTick != 0) shots.insert(shots.begin(), fullScreen.uTick);
  for (const std::string& strArg : {std::string("/AA:Fxaa"), "/TOGGLEFULLSCREENTICKS:" + TickList(toggles),
                                    "/SCREENSHOTTICKS:" + TickList(shots), "/TICKSUMS:" + sums.string()})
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

  // One toggle a listed tick, the first at its tick, and one reset each that
  // went through every step to the FXAA pass switched on again.
  EXPECT_EQ(shelltest::CountIn(run.strOutput, "Full-screen toggle asked at tick 600 of the match (listed for tick 600)"), 1u)
      << run.strOutput;
  for (uint32_t uTick : toggles)
    EXPECT_EQ(shelltest::CountIn(run.strOutput, "(listed for tick " + std::to_string(uTick) + ")"), 1u) << run.strOutput;
  EXPECT_EQ(shelltest::CountIn(run.strOutput, "Full-screen toggle asked"), toggles.size()) << run.strOutput;
  EXPECT_EQ(shelltest::CountIn(run.strOutput, "OglGameRenderEventHandler: display reset "), toggles.size()) << run.strOutput;
  EXPECT_NE(run.strOutput.find("OglGameRenderEventHandler: display reset " + std::to_string(toggles.size()) +
                               " done ("),
            std::string::npos)
      << run.strOutput;
  EXPECT_EQ(shelltest::CountIn(run.strOutput, "anti-aliasing mode 1 applied again (the FXAA pass on)"), toggles.size())
      << run.strOutput;
  // Where the game window went after each reset, in order (none for a
  // display no window shows).
  EXPECT_EQ(shelltest::CountIn(run.strOutput, kFollowLine), followLines.size()) << run.strOutput;
  size_t uFollow = 0;
  for (const std::string& strLine : followLines) {
    uFollow = run.strOutput.find(kFollowLine + strLine, uFollow);
    ASSERT_NE(uFollow, std::string::npos) << "missing, or out of order: " << strLine << "\n" << run.strOutput;
    ++uFollow;
  }
  EXPECT_EQ(run.strOutput.find("could not be made again after a full-screen switch"), std::string::npos)
      << run.strOutput;
  // The land's damage pass is set up on the new script's target.
  EXPECT_EQ(run.strOutput.find("the damage pass cannot be set up"), std::string::npos) << run.strOutput;

  // Between the toggles, the full screen: a frame of the screen's size,
  // plates and all.
  if (fullScreen.uTick != 0) {
    char szName[32];
    std::snprintf(szName, sizeof(szName), "Tick%06u.png", fullScreen.uTick);
    goldentest::Picture screen;
    ASSERT_TRUE(goldentest::ReadPicture(user / "zarns" / "Screenshots" / szName, screen)) << run.strOutput;
    EXPECT_EQ(screen.uWidth, fullScreen.uWidth);
    EXPECT_EQ(screen.uHeight, fullScreen.uHeight);
    for (const auto& colour : goldentest::kFirstMatchTeamColours)
      EXPECT_GT(goldentest::CountColour(screen, colour), 200u) << "full screen: no plate text in a team's colour";
  }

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
  const unsigned uPointer = fullScreen.uPointerCorner;
  EXPECT_EQ(CountDifferingInRows(frame, golden, 0, 150, 2, uPointer), 0u) << "the sky";
  EXPECT_EQ(CountDifferingInRows(frame, golden, 540, 600, 2, uPointer), 0u) << "the land";
  // The whole frame: the title and the plates, captured again after the
  // reset into other places of the capture surface, are drawn where and as
  // they were. (Drawn straight, without captures, the plates stood their
  // health above their names, a tenth of the frame; captured again, some
  // stood a pixel off.)
  EXPECT_EQ(CountDifferingInRows(frame, golden, 0, frame.uHeight, 2, uPointer), 0u) << "the title and the plates";

  // The first match's pinned sums, tick for tick, up to the picture.
  shelltest::ExpectTheFirstMatchsTickSumsUpTo(sums, kPictureTick);
}

// Off screen, only the frames just before the picture are drawn: the reset
// at tick 600 comes in an undrawn frame, and what it rebuilt must still
// draw the frame of tick 900 as before. (The window's run draws every
// frame from well before its first reset on, the resets' own among them.)
TEST(ZarnsFullScreenToggleTest, ATickedToggleResetsTheDisplayWholeAndTheRunGoesOnAsBefore) {
  // The off-screen display is the shell's own, of a fixed size: no window
  // follows it.
  ExpectTheToggledRunAsBefore("fullscreen_toggle", {},
                              {"/DRAWNBEFORESHOTS:" + std::to_string(shelltest::kDrawnBeforePictures)}, "offscreen",
                              true, {kToggleTick}, {}, {});
}

// In a window (Xvfb, a screen of 1280 x 1024) the toggle shows the game
// window full screen, and the game's display takes the screen's size; the
// toggle after it brings the window back at 800 x 600, and the frame after
// that is the same as the run without a toggle draws. The window draws
// every frame of the last kWindowDrawnTicks ticks up to each of its
// pictures (at ticks 650 and 900): each reset (at 600 and at 850) comes
// after ten drawn frames and is drawn, and so are the 50 frames after it;
// the frames between run undrawn, as the off-screen run's do. (Drawing on
// llvmpipe is nearly all of the run's time, and a full-screen frame has 2.7
// times a window's pixels.)
constexpr uint32_t kWindowDrawnTicks = 60;
constexpr uint32_t kBackToTheWindowTick = 850;
TEST(ZarnsFullScreenToggleTest, InAWindowTheToggleCoversTheScreenAndTheRunGoesOnAsBefore) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ExpectTheToggledRunAsBefore("fullscreen_toggle_window",
                              {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"},
                              {"/WIN", "/W:800", "/H:600", "/DRAWNBEFORESHOTS:" + std::to_string(kWindowDrawnTicks)},
                              "xcb", false, {kToggleTick, kBackToTheWindowTick}, {650, 1280, 1024, 16},
                              {"full screen at 1280 x 1024 (the game's display took that size)",
                               "as a window at 800 x 600 (the game's display took that size)"});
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
