// Pictures of logic ticks as `zarns` takes them: "/SCREENSHOTTICKS:<ticks>"
// writes the frame that reaches each listed tick of the first match as
// "Tick%06u.png" in the user's "Screenshots" folder. The frame is the same
// on every run, off screen and in a window (Xvfb) alike, so one golden
// picture a tick (tests/shell/golden/FirstMatchTick%06u.png) serves both:
// at tick 900 the sky, the land, the chimney and its smoke as the frame's
// cull and draw put them there, with the HUD over them (the plates of both
// teams, names and health in their team's colour, and the island's welcome
// label); at tick 3450 the first bazooka's smoke trail across the sky,
// densest where the shell flies (the particle library's random source is
// seeded at start-up, so the particles are the same on every run). Drawing
// changes no logic: the run's tick sums up to the pictures are the first
// match's pinned ones. A value that is no tick list stops the run before it
// starts. (GoldenPicture.h says how a golden picture is refreshed.)
// The off-screen run asks for no anti-aliasing ("/AA:None") and is the
// plain frame the anti-aliasing option's FXAA frame of tick 900 is held
// against (ZarnsAntiAliasRunTest.cpp says what that frame is).
#include <gtest/gtest.h>
#include <lodepng.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/AntiAliasedFrame.h"
#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace {

using shelltest::DrawnTicksRun;
using shelltest::TickPictureName;
using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

const std::vector<uint32_t> kTicks = {900, 3450};
constexpr uint32_t kLastTick = 3450;

// Per channel, and the share of pixels that may differ by more (text
// edges differ a little between rasterisers).
constexpr int kChannelTolerance = 8;
constexpr double kMostDifferingShare = 0.01;
// The first two teams' colours (red, green, blue), in which their plates'
// names and health are written.
constexpr unsigned char kTeamColours[2][3] = {{0xE1, 0x6A, 0x61}, {0x3E, 0x9A, 0xE0}};

// Pixels within a few steps of the colour: text in that colour.
size_t CountColour(const goldentest::Picture& picture, const unsigned char aColour[3]) {
  size_t uCount = 0;
  for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    bool bNear = true;
    for (size_t c = 0; c < 3; ++c) bNear &= std::abs(static_cast<int>(picture.rgba[i + c]) - aColour[c]) <= 12;
    uCount += bNear ? 1u : 0u;
  }
  return uCount;
}

// Checks one run's pictures against the golden ones (or writes the golden
// pictures when asked), and its tick sums against the first match's.
void ExpectTheGoldenFrame(const DrawnTicksRun& tick, const char* pszHow) {
  SCOPED_TRACE(pszHow);
  ASSERT_FALSE(tick.run.bHung) << tick.run.strOutput;
  for (uint32_t uTick : kTicks) ASSERT_TRUE(fs::is_regular_file(tick.pictures / TickPictureName(uTick))) << tick.run.strOutput;
  // The cull-and-sort action reported nothing while the match was drawn.
  EXPECT_EQ(tick.run.strOutput.find("XCullSortAction.cpp"), std::string::npos) << tick.run.strOutput;

  // Drawing every frame changed no logic up to the picture.
  shelltest::ExpectTheFirstMatchsTickSumsUpTo(tick.tickSums, kLastTick);

  for (uint32_t uTick : kTicks) {
    SCOPED_TRACE(TickPictureName(uTick));
    const fs::path taken = tick.pictures / TickPictureName(uTick);
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(taken, picture)) << taken;
    // Whatever the golden picture says: at the first turn both teams'
    // plates are written.
    for (const auto& colour : kTeamColours) {
      if (uTick != kTicks[0]) break;
      EXPECT_GT(CountColour(picture, colour), 200u)
          << "no plate text in team colour " << static_cast<int>(colour[0]) << "," << static_cast<int>(colour[1])
          << "," << static_cast<int>(colour[2]);
    }
    goldentest::ExpectGoldenPicture(taken, ("FirstMatch" + TickPictureName(uTick)).c_str(), pszHow, kChannelTolerance,
                                    kMostDifferingShare);
  }
}

// Off screen (EGL) and in a window (Xvfb) the frame of the tick is the
// golden one; the off-screen run is also the plain frame against which the
// FXAA frame of tick 900 (a run of its own to that tick) changes only its
// edges. The runs play side by side.
TEST(ZarnsTickScreenshotTest, TheFrameOfATickIsTheGoldenPictureOffScreenAndInAWindowAndFxaaChangesItsEdges) {
  ScratchData headless("tick_screenshot");
  ScratchData window("tick_screenshot_window");
  ScratchData fxaaData("aa_fxaa");
  test_support::XvfbServer server;
  // The window's and the FXAA runs start first and are waited for after
  // the plain one: all run at once.
  std::unique_ptr<DrawnTicksRun> pWindowRun;
  DrawnTicksRun fxaa;
  std::thread fxaaThread([&] { fxaa = shelltest::RunDrawnToTicks(fxaaData, {}, {"/AA:Fxaa"}, {shelltest::kAntiAliasTick}); });
  std::thread windowThread;
  if (server.IsRunning())
    windowThread = std::thread([&] {
      pWindowRun = std::make_unique<DrawnTicksRun>(shelltest::RunDrawnToTicks(
          window, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, {"/WIN", "/W:800", "/H:600"},
          kTicks));
    });
  const DrawnTicksRun headlessRun = shelltest::RunDrawnToTicks(headless, {}, {"/AA:None"}, kTicks);
  fxaaThread.join();
  if (windowThread.joinable()) windowThread.join();
  ExpectTheGoldenFrame(headlessRun, "off screen");
  {
    SCOPED_TRACE("fxaa off screen, against the plain frame off screen");
    shelltest::ExpectTheAntiAliasedFrame(fxaa, headlessRun);
  }
  if (!pWindowRun) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's frame is not compared";
  EXPECT_NE(pWindowRun->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos)
      << pWindowRun->run.strOutput;
  ExpectTheGoldenFrame(*pWindowRun, "in a window");
}

// A value that is no list of ticks stops the run before it starts: a
// picture asked for must not silently never come.
TEST(ZarnsTickScreenshotTest, ATickListThatIsNoListStopsTheRunWithExitTwo) {
  ScratchData data("tick_screenshot_bad");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:8\n");
  const fs::path user = data.Root() / "user";
  std::string strTooMany;
  for (int i = 1; i <= 65; ++i) strTooMany += (i > 1 ? "," : "") + std::to_string(i);
  for (const std::string& strValue : std::vector<std::string>{"", "0", "-5", "+5", "5,", ",5", "5,,6", "5;6",
                                                                "100000001", "99999999999999999999", "1e3", "0x10",
                                                                "soon", strTooMany}) {
    const std::string strArg = "/SCREENSHOTTICKS:" + strValue;
    const RunResult run = data.Run({strArg}, {"XDG_DATA_HOME=" + user.string()}, 120.0);
    ASSERT_FALSE(run.bHung) << strArg << "\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 2) << strArg << "\n" << run.strOutput;
    EXPECT_NE(run.strOutput.find("The argument \"" + strArg +
                                 "\" cannot be used: its value must be logic ticks of the match from 1 to 100000000"),
              std::string::npos)
        << strArg << "\n" << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Qt started"), std::string::npos) << strArg << "\n" << run.strOutput;
    EXPECT_FALSE(fs::exists(user / "zarns" / "Screenshots")) << strArg;
  }
}

}  // namespace
