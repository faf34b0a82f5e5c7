// Pictures of logic ticks as `zarns` takes them: "/SCREENSHOTTICKS:<ticks>"
// writes the frame that reaches each listed tick of the first match as
// "Tick%06u.png" in the user's "Screenshots" folder. The frame is the same
// on every run, off screen and in a window (Xvfb) alike, so one golden
// picture a tick (tests/shell/golden/FirstMatchTick%06u.png) serves both:
// at tick 900 the sky, the land, the chimney and its smoke as the frame's
// cull and draw put them there, with the HUD over them (the plates of both
// teams, names and health in their team's colour, and the island's welcome
// label); the bazooka first held in the creature's hand, then the
// creature in the middle of its walk (the run's log says what the current
// creature shows in each); the first bazooka's blast (a little before tick
// 3410) washes the screen in its screen effects' vivid flash and warm
// sepia, at their height at tick 3415 and on their way out at 3425, almost
// gone at 3450, where its smoke trail hangs across the sky (at 3400 the
// rocket flies at the head of that trail; at 4000 the next team's creature
// stands under its turn arrow) (the particle
// library's random source is
// seeded at start-up, so the particles are the same on every run). Drawing
// changes no logic: the run's tick sums up to the pictures are the first
// match's pinned ones. The runs that take the pictures, off screen and in
// a window, draw only the frames just before them, which are the same
// pictures (DrawnTicksRun.h); a small window beside them draws every frame
// up to tick 4000, as a player's window does, and keeps the same sums. A
// value that is no tick list stops the run before it starts.
// (GoldenPicture.h says how a golden picture is refreshed.)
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
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/AntiAliasedFrame.h"
#include "tests/shell/CpuHogs.h"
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

// The ticks pictured: the first turn; the first bazooka held at the hand,
// before its creature walks (it is put away while it walks), and the middle
// of that walk, as the first match's log gives them ("holds its Bazooka ...
// from tick", "walks from tick", "stops walking at tick", "lets its Bazooka
// go at tick"); the first blast's screen effects at their height and
// fading; the first shot's trail.
// The rocket in flight, its smoke trail behind it; the first bazooka's
// blast; after that turn, the next team's creature under its turn arrow.
constexpr uint32_t kHoldTick = 3048;
constexpr uint32_t kWalkTick = 3120;
constexpr uint32_t kFlightTick = 3400;
constexpr uint32_t kFlashTick = 3415;
constexpr uint32_t kFadingTick = 3425;
constexpr uint32_t kNextTurnTick = 4000;
const std::vector<uint32_t> kTicks = {900, kHoldTick, kWalkTick, kFlightTick, kFlashTick, kFadingTick, 3450, kNextTurnTick};
constexpr uint32_t kLastTick = kNextTurnTick;

// Per channel, and the share of pixels that may differ by more (text
// edges differ a little between rasterisers).
constexpr int kChannelTolerance = 3;
constexpr double kMostDifferingShare = 0.005;
// The sky's red over its blue: the mean of red - blue over the picture's
// top 40 rows (sky and nothing else at these ticks).
double SkyWarmth(const goldentest::Picture& picture) {
  double dSum = 0.0;
  size_t uCount = 0;
  for (unsigned y = 0; y < 40 && y < picture.uHeight; ++y)
    for (unsigned x = 0; x < picture.uWidth; ++x, ++uCount) {
      const unsigned c = picture.RGB(x, y);
      dSum += static_cast<double>(static_cast<int>(c >> 16) - static_cast<int>(c & 0xFF));
    }
  return uCount != 0 ? dSum / static_cast<double>(uCount) : 0.0;
}

// The turn arrow over the next team's creature at tick 4000 (800 x 600):
// it bobs by its own clip, which steps by the frames' time on repeatable
// frames, so within its box the picture is the golden one as closely as
// the rest (a clip stepped by how long frames took put the arrow a few
// pixels up or down from run to run, too few to fail the whole picture).
struct PixelBox {
  unsigned uLeft, uTop, uRight, uBottom;
};
constexpr PixelBox kNextTurnArrowBox = {100, 180, 160, 250};
constexpr double kMostDifferingInArrowBox = 0.01;

size_t CountDifferingPixelsIn(const goldentest::Picture& a, const goldentest::Picture& b, const PixelBox& box,
                              int iChannelTolerance) {
  size_t uDiffering = 0;
  for (unsigned y = box.uTop; y < box.uBottom && y < a.uHeight && y < b.uHeight; ++y)
    for (unsigned x = box.uLeft; x < box.uRight && x < a.uWidth && x < b.uWidth; ++x) {
      const unsigned ca = a.RGB(x, y), cb = b.RGB(x, y);
      for (unsigned uShift : {0u, 8u, 16u})
        if (std::abs(static_cast<int>((ca >> uShift) & 0xFF) - static_cast<int>((cb >> uShift) & 0xFF)) >
            iChannelTolerance) {
          ++uDiffering;
          break;
        }
    }
  return uDiffering;
}

// Checks one run's pictures against the golden ones (or writes the golden
// pictures when asked), and its tick sums against the first match's.
void ExpectTheGoldenFrame(const DrawnTicksRun& tick, const char* pszHow) {
  SCOPED_TRACE(pszHow);
  ASSERT_FALSE(tick.run.bHung) << tick.run.strOutput;
  for (uint32_t uTick : kTicks) ASSERT_TRUE(fs::is_regular_file(tick.pictures / TickPictureName(uTick))) << tick.run.strOutput;
  // The cull-and-sort action reported nothing while the match was drawn.
  EXPECT_EQ(tick.run.strOutput.find("XCullSortAction.cpp"), std::string::npos) << tick.run.strOutput;

  // Drawing changed no logic up to the picture.
  shelltest::ExpectTheFirstMatchsTickSumsUpTo(tick.tickSums, kLastTick);
  // The world's ambient map lights the drawn land: bound at start, and again
  // (once) for the loaded world, after its information was read.
  const std::string strAmbient =
      "WS_WorldInfo: the ambient map 'AmbientMapDefault' lights the world from (-4096, -2048), 8192 x 4096";
  const size_t uInfo = tick.run.strOutput.find("chunk 3 (world information) of 'level:/FirstWorld.bkw'");
  ASSERT_NE(uInfo, std::string::npos) << tick.run.strOutput;
  const size_t uAmbient = tick.run.strOutput.find(strAmbient, uInfo);
  EXPECT_NE(uAmbient, std::string::npos) << "the loaded world's ambient map was not bound";
  if (uAmbient != std::string::npos) {
    EXPECT_EQ(tick.run.strOutput.find(strAmbient, uAmbient + 1), std::string::npos)
        << "the loaded world's ambient map was bound more than once";
  }

  // The run's own log says what the current creature shows in the
  // pictures of the walk and the hold (the launcher still being drawn up);
  // the hold comes before the shot, the
  // rocket is in flight in its picture, and the next team's turn has begun
  // before the last one.
  shelltest::ExpectThePictureShows(tick.run.strOutput, kWalkTick, " walks, ");
  shelltest::ExpectThePictureShows(tick.run.strOutput, kHoldTick, ", holding its Bazooka at Hand_R, drawing");
  shelltest::ExpectThePicturesAroundTheFirstBazookaShot(tick.run.strOutput, kHoldTick, kFlightTick, kNextTurnTick);

  for (uint32_t uTick : kTicks) {
    SCOPED_TRACE(TickPictureName(uTick));
    const fs::path taken = tick.pictures / TickPictureName(uTick);
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(taken, picture)) << taken;
    // Whatever the golden picture says: at the first turn both teams'
    // plates are written.
    for (const auto& colour : goldentest::kFirstMatchTeamColours) {
      if (uTick != kTicks[0]) break;
      EXPECT_GT(goldentest::CountColour(picture, colour), 200u)
          << "no plate text in team colour " << static_cast<int>(colour[0]) << "," << static_cast<int>(colour[1])
          << "," << static_cast<int>(colour[2]);
    }
    goldentest::ExpectGoldenPicture(taken, ("FirstMatch" + TickPictureName(uTick)).c_str(), pszHow, kChannelTolerance,
                                    kMostDifferingShare);
  }

  // The arrow's bob is the golden one's (the whole picture was compared
  // above, so a golden being written skipped the test before this).
  {
    goldentest::Picture taken, golden;
    ASSERT_TRUE(goldentest::ReadPicture(tick.pictures / TickPictureName(kNextTurnTick), taken));
    ASSERT_TRUE(goldentest::ReadPicture(
        goldentest::GoldenFolder() / ("FirstMatch" + TickPictureName(kNextTurnTick)), golden));
    const PixelBox& box = kNextTurnArrowBox;
    const size_t uInBox = size_t{box.uRight - box.uLeft} * (box.uBottom - box.uTop);
    EXPECT_LE(static_cast<double>(CountDifferingPixelsIn(taken, golden, box, kChannelTolerance)),
              kMostDifferingInArrowBox * static_cast<double>(uInBox))
        << "the turn arrow at tick " << kNextTurnTick << " is not where its bob puts it in the golden picture";
  }

  // Whatever the golden pictures say: the blast's sepia warms the sky most
  // at its height and less and less after it.
  auto warmthAt = [&tick](uint32_t uTick) {
    goldentest::Picture picture;
    EXPECT_TRUE(goldentest::ReadPicture(tick.pictures / TickPictureName(uTick), picture));
    return SkyWarmth(picture);
  };
  const double fBefore = warmthAt(900), fHeight = warmthAt(kFlashTick), fFading = warmthAt(kFadingTick),
               fAlmostGone = warmthAt(3450);
  EXPECT_GT(fHeight, fFading + 10.0) << "the flash at its height, then fading";
  EXPECT_GT(fFading, fAlmostGone + 10.0) << "fading";
  EXPECT_GT(fAlmostGone, fBefore) << "almost gone, not yet";
  EXPECT_GT(fHeight, fBefore + 100.0) << "the sky washed in sepia";
}

// Off screen (EGL) and in a window (Xvfb) the frame of the tick is the
// golden one; the off-screen run is also the plain frame against which the
// FXAA frame of tick 900 (a run of its own to that tick) changes only its
// edges. Every frame drawn in a window changes no logic either: a window of
// 320 x 240, whose frames the processor draws in a fraction of the
// pictures' time, draws each one up to the last picture's tick. The runs
// play side by side.
TEST(ZarnsTickScreenshotTest, TheFrameOfATickIsTheGoldenPictureOffScreenAndInAWindowAndFxaaChangesItsEdges) {
  ScratchData headless("tick_screenshot");
  ScratchData window("tick_screenshot_window");
  ScratchData fxaaData("aa_fxaa");
  ScratchData everyFrameData("tick_screenshot_every_frame");
  test_support::XvfbServer server;
  // The windows' and the FXAA runs start first and are waited for after
  // the plain one: all run at once.
  std::unique_ptr<DrawnTicksRun> pWindowRun, pEveryFrameRun;
  DrawnTicksRun fxaa;
  std::thread fxaaThread([&] { fxaa = shelltest::RunDrawnToTicks(fxaaData, {}, {"/AA:Fxaa"}, {shelltest::kAntiAliasTick}); });
  std::thread windowThread, everyFrameThread;
  const std::vector<std::string> windowEnv = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"};
  if (server.IsRunning()) {
    windowThread = std::thread([&] {
      pWindowRun = std::make_unique<DrawnTicksRun>(
          shelltest::RunDrawnToTicks(window, windowEnv, {"/WIN", "/W:800", "/H:600"}, kTicks));
    });
    everyFrameThread = std::thread([&] {
      pEveryFrameRun = std::make_unique<DrawnTicksRun>(shelltest::RunDrawnToTicks(
          everyFrameData, windowEnv, {"/WIN", "/W:320", "/H:240"}, {kLastTick}, "", nullptr,
          shelltest::DrawnFrames::kEvery));
    });
  }
  const DrawnTicksRun headlessRun = shelltest::RunDrawnToTicks(headless, {}, {"/AA:None"}, kTicks);
  fxaaThread.join();
  if (windowThread.joinable()) windowThread.join();
  if (everyFrameThread.joinable()) everyFrameThread.join();
  ExpectTheGoldenFrame(headlessRun, "off screen");
  {
    SCOPED_TRACE("fxaa off screen, against the plain frame off screen");
    shelltest::ExpectTheAntiAliasedFrame(fxaa, headlessRun);
  }
  if (!pWindowRun) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's frame is not compared";
  EXPECT_NE(pWindowRun->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos)
      << pWindowRun->run.strOutput;
  ExpectTheGoldenFrame(*pWindowRun, "in a window");
  {
    SCOPED_TRACE("every frame drawn in a small window");
    const DrawnTicksRun& every = *pEveryFrameRun;
    ASSERT_FALSE(every.run.bHung) << every.run.HowFar();
    EXPECT_NE(every.run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos) << every.run.strOutput;
    EXPECT_TRUE(fs::is_regular_file(every.pictures / TickPictureName(kLastTick))) << every.run.strOutput;
    EXPECT_EQ(every.run.strOutput.find("XCullSortAction.cpp"), std::string::npos) << every.run.strOutput;
    shelltest::ExpectTheFirstMatchsTickSumsUpTo(every.tickSums, kLastTick);
  }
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

// A tick the run never reaches (here a key script's quit at tick 240 ends
// it first, the same way out as the run's time limit, at the same tick on
// every run) ends it with exit 2 and says which picture never came; the
// pictures of the ticks it reached are written all the same.
TEST(ZarnsTickScreenshotTest, ATickTheRunNeverReachesEndsItWithExitTwo) {
  ScratchData data("tick_screenshot_unreached");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  data.Write("keys.txt", "240 quit\n");
  const fs::path user = data.Root() / "user";
  const RunResult run = data.Run({"/SCREENSHOTTICKS:60,99999999,100000000", "/DRAWNBEFORESHOTS:2",
                                  "/KEYSCRIPT:" + (data.Data() / "keys.txt").string()},
                                 {"XDG_DATA_HOME=" + user.string()}, 900.0);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 2) << run.strOutput;
  EXPECT_NE(run.strOutput.find("The picture of tick 99999999 and of 1 later tick (\"/SCREENSHOTTICKS:\") was never "
                               "taken: the run ended at tick "),
            std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("Key script: quit at tick 240 of the match"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(fs::is_regular_file(user / "zarns" / "Screenshots" / TickPictureName(60))) << run.strOutput;
}

}  // namespace

namespace {

// The tick of each "round tick ..." line of a tick-sums file, in order.
std::vector<uint32_t> TicksOfTheSums(const fs::path& path) {
  std::vector<uint32_t> ticks;
  for (const auto& [key, strLine] : shelltest::ReadTickSumLines(path)) ticks.push_back(key.second);
  return ticks;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// "/QUITAFTERSHOTS": the run ends by itself, cleanly, in the frame that
// writes its last listed picture, with nobody to stop it. Two runs started
// side by side, one of them on two cores that spinning processes keep busy
// (where the boot's threads, the random landscape's preload among them,
// take many frames' time), end at the same tick and in the same frame, with
// the same pictures byte for byte: their logs and tick sums end at the same
// place.
// Without a listed picture the option says it is ignored, and the run goes
// on to its time limit.
TEST(ZarnsTickScreenshotTest, QuitAfterShotsEndsTheRunInTheFrameOfItsLastPictureAtTheSameTickEachTime) {
  constexpr uint32_t kFirst = 60, kLast = 150;
  std::vector<uint32_t> lastTicks;
  std::vector<std::string> tails;
  std::vector<std::string> firstPictures, lastPictures;
  std::vector<std::unique_ptr<ScratchData>> runsData;
  std::vector<ScratchData::Started> started;
  const auto start = [&](const char* pszName) {
    runsData.push_back(std::make_unique<ScratchData>(pszName));
    ScratchData& data = *runsData.back();
    data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
    started.push_back(data.Start(
        {"/SCREENSHOTTICKS:" + std::to_string(kFirst) + "," + std::to_string(kLast), "/DRAWNBEFORESHOTS:2",
         "/QUITAFTERSHOTS", "/TICKSUMS:" + (data.Root() / "ticksums.txt").string()},
        {"LP_NUM_THREADS=2"}));
  };
  std::vector<RunResult> runs;
  // One run on the cores this process has; beside it, the other on two
  // cores that spinning processes keep busy.
  start("quit_after_shots_a");
  {
    const shelltest::CpuHogs hogs(4);
    ASSERT_EQ(hogs.Count(), 4u);
    start("quit_after_shots_b");
    for (size_t i = 0; i < started.size(); ++i) runs.push_back(runsData[i]->Wait(started[i], 900.0));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const ScratchData& data = *runsData[i];
    const RunResult& run = runs[i];
    SCOPED_TRACE(data.Root().filename().string());
    ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
    const std::string& strLog = run.strOutput;
    const size_t uPicture = strLog.find("as " + TickPictureName(kLast));
    const size_t uQuit = strLog.find("The last listed picture is written, at frame ");
    ASSERT_NE(uPicture, std::string::npos) << strLog;
    ASSERT_NE(uQuit, std::string::npos) << strLog;
    EXPECT_LT(uPicture, uQuit) << strLog;
    EXPECT_NE(strLog.find("asking the game to exit (/QUITAFTERSHOTS)", uQuit), std::string::npos) << strLog;
    // It was not stopped from outside, and no time limit ended it.
    EXPECT_EQ(strLog.find("received: asking the game to exit"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("The run's time limit is up"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("no longer waited for"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("Clean shutdown", uQuit), std::string::npos) << strLog;
    const fs::path shots = data.User() / "zarns" / "Screenshots";
    ASSERT_TRUE(fs::is_regular_file(shots / TickPictureName(kFirst)));
    ASSERT_TRUE(fs::is_regular_file(shots / TickPictureName(kLast)));
    firstPictures.push_back(FileBytes(shots / TickPictureName(kFirst)));
    lastPictures.push_back(FileBytes(shots / TickPictureName(kLast)));
    // The sums (of the round's ticks, which start a few ticks into the
    // match) end near the last picture's tick, not past it.
    const std::vector<uint32_t> ticks = TicksOfTheSums(data.Root() / "ticksums.txt");
    ASSERT_FALSE(ticks.empty()) << strLog;
    EXPECT_GE(ticks.back() + 30, kLast);
    EXPECT_LE(ticks.back(), kLast) << "the run went on past the frame of its last picture";
    lastTicks.push_back(ticks.back());
    tails.push_back(strLog.substr(uQuit, strLog.find('\n', uQuit) - uQuit));
  }
  EXPECT_EQ(lastTicks[0], lastTicks[1]);
  EXPECT_EQ(tails[0], tails[1]);
  EXPECT_TRUE(firstPictures[0] == firstPictures[1]) << "the pictures of tick " << kFirst << " differ";
  EXPECT_TRUE(lastPictures[0] == lastPictures[1]) << "the pictures of tick " << kLast << " differ";

  // Nothing listed: said, and the run is not cut short.
  ScratchData data("quit_after_shots_none");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:1\n");
  const RunResult run =
      data.Run({"/QUITAFTERSHOTS"}, {"XDG_DATA_HOME=" + (data.Root() / "user").string()}, 300.0);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  EXPECT_NE(run.strOutput.find("/QUITAFTERSHOTS is ignored: the run lists no picture"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("The run's time limit is up"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("(/QUITAFTERSHOTS)"), std::string::npos) << run.strOutput;
}
