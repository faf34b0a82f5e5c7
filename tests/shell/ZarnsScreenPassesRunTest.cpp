// The screen blur and the bloom as `zarns` draws them, off screen, in the
// first match. The background blur ("/BackgroundBlur", on unless told
// otherwise) blurs the theme's background before the land is drawn over
// it: against a run with "/BackgroundBlur:0", the frame of tick 900
// differs only where the background shows, and there the blurred one is
// the smoother; the land, the creatures and the HUD stand the same, sharp,
// in both. Bloom ("/PostProcessingBloom", also on unless told otherwise)
// adds the glow of the frame's light above its threshold: against a run
// with "/PostProcessingBloom:0", the frame of the first bazooka's blast
// (tick 3415) gets no darker anywhere and brighter around the blast's
// fireball and the brightest letters of the island's title, and nowhere
// else. The runs with both on draw the tick-screenshot test's pictures;
// the runs with one off have golden pictures of their own. Drawing changes
// no logic: each run's tick sums up to its pictures are the first match's
// pinned ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace screenpassestest {

using shelltest::DrawnTicksRun;
using shelltest::TickPictureName;
using zarnstest::ScratchData;

// The first turn, and the first bazooka's blast (ZarnsTickScreenshotTest
// pictures both).
constexpr uint32_t kTick = 900;
constexpr uint32_t kBlastTick = 3415;

// A run that drew the tick's picture without changing the match.
void ExpectTheRun(const DrawnTicksRun& run, uint32_t uTick, goldentest::Picture& rPicture) {
  ASSERT_FALSE(run.run.bHung) << run.run.strOutput;
  ASSERT_TRUE(goldentest::ReadPicture(run.pictures / TickPictureName(uTick), rPicture)) << run.run.strOutput;
  shelltest::ExpectTheFirstMatchsTickSumsUpTo(run.tickSums, uTick);
}

int Channel(const goldentest::Picture& p, unsigned x, unsigned y, unsigned c) {
  return p.rgba[(static_cast<size_t>(y) * p.uWidth + x) * 4 + c];
}

// Whether a pixel differs from the other picture's by more than the
// tolerance in a channel.
bool Differs(const goldentest::Picture& a, const goldentest::Picture& b, unsigned x, unsigned y, int iTolerance) {
  for (unsigned c = 0; c < 3; ++c)
    if (std::abs(Channel(a, x, y, c) - Channel(b, x, y, c)) > iTolerance) return true;
  return false;
}

// The picture's edge energy at a pixel: the squares of the differences to
// its right and lower neighbours, summed over the channels. A blur spreads
// a step over several pixels; the sum of the steps stays, the sum of their
// squares drops.
int EdgeEnergy(const goldentest::Picture& p, unsigned x, unsigned y) {
  int iSum = 0;
  for (unsigned c = 0; c < 3; ++c) {
    const int iRight = Channel(p, x, y, c) - Channel(p, x + 1, y, c);
    const int iDown = Channel(p, x, y, c) - Channel(p, x, y + 1, c);
    iSum += iRight * iRight + iDown * iDown;
  }
  return iSum;
}

int BrightestChannel(const goldentest::Picture& p, unsigned x, unsigned y) {
  return std::max({Channel(p, x, y, 0), Channel(p, x, y, 1), Channel(p, x, y, 2)});
}

int Luminance(const goldentest::Picture& p, unsigned x, unsigned y) {
  return (Channel(p, x, y, 0) * 3 + Channel(p, x, y, 1) * 6 + Channel(p, x, y, 2)) / 10;
}

TEST(ZarnsScreenPassesRunTest, TheBackgroundBlursBehindSharpLandAndBloomSpreadsTheBrightestLight) {
  ScratchData onData("screen_passes_on");
  ScratchData sharpData("screen_passes_sharp");
  ScratchData noBloomData("screen_passes_no_bloom");
  DrawnTicksRun sharp, noBloom;
  std::thread sharpThread(
      [&] { sharp = shelltest::RunDrawnToTicks(sharpData, {}, {"/AA:None", "/BackgroundBlur:0"}, {kTick}); });
  std::thread noBloomThread([&] {
    noBloom = shelltest::RunDrawnToTicks(noBloomData, {}, {"/AA:None", "/PostProcessingBloom:0"}, {kBlastTick});
  });
  const DrawnTicksRun on = shelltest::RunDrawnToTicks(
      onData, {}, {"/AA:None", "/BackgroundBlur:1", "/PostProcessingBloom:1"}, {kTick, kBlastTick});
  sharpThread.join();
  noBloomThread.join();
  goldentest::Picture blurred, plain, bloomed, unbloomed;
  {
    SCOPED_TRACE("blur and bloom on");
    ExpectTheRun(on, kTick, blurred);
    ExpectTheRun(on, kBlastTick, bloomed);
  }
  {
    SCOPED_TRACE("blur off");
    ExpectTheRun(sharp, kTick, plain);
  }
  {
    SCOPED_TRACE("bloom off");
    ExpectTheRun(noBloom, kBlastTick, unbloomed);
  }
  if (HasFatalFailure()) return;
  ASSERT_EQ(blurred.uWidth, plain.uWidth);
  ASSERT_EQ(blurred.uHeight, plain.uHeight);
  ASSERT_EQ(bloomed.uWidth, unbloomed.uWidth);
  ASSERT_EQ(bloomed.uHeight, unbloomed.uHeight);
  const unsigned w = plain.uWidth, h = plain.uHeight;
  const size_t uAll = static_cast<size_t>(w) * h;

  // The blur: the background changes and loses detail; the rest stands.
  size_t uChanged = 0;
  long long iEnergySharp = 0, iEnergyBlurred = 0;
  for (unsigned y = 0; y + 1 < h; ++y)
    for (unsigned x = 0; x + 1 < w; ++x) {
      if (!Differs(blurred, plain, x, y, 4)) continue;
      ++uChanged;
      iEnergySharp += EdgeEnergy(plain, x, y);
      iEnergyBlurred += EdgeEnergy(blurred, x, y);
    }
  EXPECT_GT(uChanged, uAll / 100) << "the background's edges are blurred";
  EXPECT_LT(uChanged, uAll * 9 / 10) << "the land and the HUD stand as they were";
  EXPECT_LT(iEnergyBlurred * 2, iEnergySharp) << "where the pictures differ, the blurred one is the smoother";

  // Bloom adds light and takes none; the light spreads from the frame's
  // brightest parts.
  size_t uDarker = 0, uBrighter = 0, uBrighterNearLight = 0;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const int iGain = Luminance(bloomed, x, y) - Luminance(unbloomed, x, y);
      if (iGain < -3) ++uDarker;
      if (iGain <= 6) continue;
      ++uBrighter;
      // A pixel of the frame without bloom within 24 pixels, with a channel
      // above the bloom's threshold (0.95).
      bool bNear = false;
      for (unsigned v = y > 24 ? y - 24 : 0; !bNear && v < h && v <= y + 24; v += 2)
        for (unsigned u = x > 24 ? x - 24 : 0; !bNear && u < w && u <= x + 24; u += 2)
          bNear = BrightestChannel(unbloomed, u, v) >= 243;
      uBrighterNearLight += bNear ? 1u : 0u;
    }
  EXPECT_LT(uDarker, uAll / 200) << "bloom darkens nothing";
  EXPECT_GT(uBrighter, 200u) << "the brightest light glows";
  EXPECT_GT(uBrighterNearLight * 10, uBrighter * 9) << "the glow lies around the brightest light";
  EXPECT_LT(uBrighter, uAll / 2) << "the frame's darker parts stay as they were";
  // With bloom on the effects pass and the composite's pass are left out
  // and the screen's combination draws the composite itself, with the
  // screen effects applied (the golden pictures below stay as they were).
  // Without bloom the composite's pass never is.
  const char* const pszLeftOut = "the pass \"EffectsPass\" is left out of frames";
  const char* const pszCompositeLeftOut = "the pass \"BloomCompositePass\" is left out of frames";
  EXPECT_NE(on.run.strOutput.find(pszLeftOut), std::string::npos) << on.run.strOutput;
  EXPECT_NE(on.run.strOutput.find(pszCompositeLeftOut), std::string::npos) << on.run.strOutput;
  EXPECT_EQ(noBloom.run.strOutput.find(pszCompositeLeftOut), std::string::npos) << noBloom.run.strOutput;

  // Blur and bloom are the program's defaults: the run that names them
  // draws the tick-screenshot test's golden pictures (read here, never
  // written).
  for (const goldentest::Picture* pPicture : {&blurred, &bloomed}) {
    const uint32_t uTick = pPicture == &blurred ? kTick : kBlastTick;
    goldentest::Picture golden;
    ASSERT_TRUE(goldentest::ReadPicture(goldentest::GoldenFolder() / ("FirstMatch" + TickPictureName(uTick)), golden));
    ASSERT_EQ(golden.uWidth, w);
    ASSERT_EQ(golden.uHeight, h);
    EXPECT_LE(goldentest::CountDifferingPixels(*pPicture, golden, 8), uAll / 100) << "tick " << uTick;
  }
  goldentest::ExpectGoldenPicture(sharp.pictures / TickPictureName(kTick), "FirstMatchNoBlurTick000900.png",
                                  "blur off", 8, 0.01);
  goldentest::ExpectGoldenPicture(noBloom.pictures / TickPictureName(kBlastTick), "FirstMatchNoBloomTick003415.png",
                                  "bloom off", 8, 0.01);
}

// How warm the top of a picture is: the mean of red less blue over its top
// fifth, where the sky lies.
double TopWarmth(const goldentest::Picture& p) {
  long long iSum = 0;
  const unsigned uRows = p.uHeight / 5;
  for (unsigned y = 0; y < uRows; ++y)
    for (unsigned x = 0; x < p.uWidth; ++x) iSum += Channel(p, x, y, 0) - Channel(p, x, y, 2);
  return uRows == 0 ? 0.0 : static_cast<double>(iSum) / (static_cast<double>(uRows) * p.uWidth);
}

// The first match at 1280 x 720, in a window under Xvfb and off screen
// ("/W:1280 /H:720": the off-screen surface takes the size the command
// line gives), with the whole chain (screen blur, bloom, the blast's
// screen effects): the first turn (both teams, their plates and bars, the
// turn timer and the wind bar); the second turn's creature walking; then
// holding the bazooka at its hand, aimed along its shot; its rocket in
// flight with its smoke trail; the blast's flash and sepia, which warm the
// sky most at the blast and less ten ticks later as they ramp down; and the
// next team's creature under its turn arrow. The log places each picture
// among the turn's moments. Both runs' frames match one golden picture a
// tick, to 3 a channel and 0.5 % of the pixels, and keep the match's tick
// sums. The runs draw only the frames just before their pictures, which are
// the same pictures (DrawnTicksRun.h): the tick-screenshot test's small
// window draws every frame of the match up to tick 4000.
TEST(ZarnsScreenPassesRunTest, TheFirstMatchsMomentsAt1280x720OffScreenAndInAWindowAreOneGoldenSet) {
  constexpr uint32_t kWalkTick = 3120;
  constexpr uint32_t kAimTick = 3350;
  constexpr uint32_t kFlightTick = 3400;
  constexpr uint32_t kRampTick = kBlastTick + 10;
  constexpr uint32_t kNextTurnTick = 4000;
  const std::vector<uint32_t> ticks = {kTick, kWalkTick, kAimTick, kFlightTick, kBlastTick, kRampTick, kNextTurnTick};
  const std::vector<std::string> wide = {"/WIN", "/W:1280", "/H:720", "/AA:None"};
  ScratchData headlessData("screen_passes_wide");
  ScratchData windowData("screen_passes_wide_window");
  test_support::XvfbServer server;
  std::unique_ptr<DrawnTicksRun> pWindowRun;
  std::thread windowThread;
  if (server.IsRunning())
    windowThread = std::thread([&] {
      pWindowRun = std::make_unique<DrawnTicksRun>(shelltest::RunDrawnToTicks(
          windowData, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, wide, ticks));
    });
  const DrawnTicksRun headless = shelltest::RunDrawnToTicks(headlessData, {}, wide, ticks);
  if (windowThread.joinable()) windowThread.join();
  auto expectTheWideRun = [&](const DrawnTicksRun& run, const char* pszHow) {
    SCOPED_TRACE(pszHow);
    goldentest::Picture last, blast, ramp;
    ExpectTheRun(run, kNextTurnTick, last);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(goldentest::ReadPicture(run.pictures / TickPictureName(kBlastTick), blast)) << run.run.strOutput;
    ASSERT_TRUE(goldentest::ReadPicture(run.pictures / TickPictureName(kRampTick), ramp)) << run.run.strOutput;
    EXPECT_EQ(blast.uWidth, 1280u);
    EXPECT_EQ(blast.uHeight, 720u);
    EXPECT_GT(TopWarmth(blast), TopWarmth(ramp) + 2.0) << "the sepia ramps down after the blast";
    const std::string& strLog = run.run.strOutput;
    shelltest::ExpectThePictureShows(strLog, kWalkTick, " walks, ");
    // Drawn up and held, the launcher is turned by its aim: above level, as
    // the shot rises towards the other team.
    shelltest::ExpectThePictureShows(strLog, kAimTick, ", holding its Bazooka at Hand_R, held, aimed at ");
    EXPECT_GT(shelltest::AimInThePicture(strLog, kAimTick), 0.55);
    shelltest::ExpectThePicturesAroundTheFirstBazookaShot(strLog, kAimTick, kFlightTick, kNextTurnTick);
    for (const uint32_t uTick : ticks)
      goldentest::ExpectGoldenPicture(run.pictures / TickPictureName(uTick),
                                      ("FirstMatchWide" + TickPictureName(uTick)).c_str(), pszHow, 3, 0.005);
  };
  expectTheWideRun(headless, "off screen");
  {
    const std::string& strLog = headless.run.strOutput;
    const size_t uAt = strLog.find("The game display draws off screen: ");
    ASSERT_NE(uAt, std::string::npos) << strLog;
    const std::string strLine = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
    EXPECT_NE(strLine.find(", 1280 x 720"), std::string::npos) << strLine;
  }
  if (!pWindowRun) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's frames are not compared";
  EXPECT_NE(pWindowRun->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos)
      << pWindowRun->run.strOutput;
  expectTheWideRun(*pWindowRun, "in a window");
}

}  // namespace screenpassestest
