// The start screen's clip as `zarns` plays it: the normal start comes to the
// start screen, whose "MOV_Splash" plays the title card the build made
// ("Splash", from data/Movies/Splash.txt) for its three seconds; the scene
// takes no start press while the clip's event runs, and the key script's
// wait for the start screen is met only once the clip has played and the
// scene takes input, so its Return is the press that signs the player in.
// The clip's middle frame, decoded from the file the build wrote, is the
// golden picture tests/shell/golden/SplashClipFrame045.png: the game's name
// in gold, the rule and the maker's line on the start screen's navy.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sys/movie/SysMovieDecoder.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr const char* kSplashClipPlayed =
    "UICB_Scene_SplashScreen: the clip has played (it held the scene for ";
constexpr const char* kSplashPressed = "UICB_Scene_SplashScreen: peep 1 pressed start";
constexpr const char* kSplashHomeEntered = "UICB_Scene_Home: entered";

// The updates the clip's event holds the scene: the update of the tick the
// scene comes up on, then the event's 181 ticks (its stop at 180 and the
// stop's own tick).
constexpr int kSplashHeldUpdates = 182;

TEST(ZarnsSplashClipTest, TheStartScreenPlaysItsClipThenTakesTheReturnThatSignsThePlayerIn) {
  ScratchData data("splash_clip_headless");
  shelltest::PrepareNormalStart(data, "# tick key state\n" ZARNS_START_SCREEN_KEYS);
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const int iSeconds = static_cast<int>(45.0 * shelltest::LoadFactor());
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    return strOutput.find(kSplashHomeEntered) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& log = run.strOutput;
  // The clip's event ran its whole length, however the frames were drawn.
  EXPECT_NE(log.find(kSplashClipPlayed + std::to_string(kSplashHeldUpdates) + " updates)"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("movie 'uidata:/video/Splash' cannot be played"), std::string::npos) << log;
  // On fixed steps the clip is decoded by the frames' own time: each of its
  // 90 frames is shown once, on every run, and it ends with its event.
  const size_t uStopped = log.find("movie 'uidata:/video/Splash' stopped: ");
  ASSERT_NE(uStopped, std::string::npos) << log;
  unsigned uTaken = 0, uUploaded = 0;
  ASSERT_EQ(
      std::sscanf(log.c_str() + uStopped,
                  "movie 'uidata:/video/Splash' stopped: %u frames taken, %u uploaded", &uTaken, &uUploaded),
      2)
      << log.substr(uStopped, 120);
  EXPECT_EQ(uTaken, 90u) << log.substr(uStopped, 120);
  EXPECT_EQ(uUploaded, uTaken);
  // In order: the start screen entered, the clip played out, the wait met
  // (the scene takes input), the Return taken, the home menu.
  shelltest::ExpectInOrder(log, {"Flow scene 'Splash' entered", kSplashClipPlayed,
                                 "Key script: the scene \"Splash\" is shown at tick ", kSplashPressed,
                                 "handed to the save manager", kSplashHomeEntered});
  // The wait is met no earlier than its frame, the Return 60 frames later.
  const long lMet = shelltest::WaitMetAt(log, "Splash");
  ASSERT_GE(lMet, shelltest::kStartScreenWaitFrame) << log;
  EXPECT_NE(log.find("Key script: key 28 down at tick " + std::to_string(lMet + 60) + " of the front end"),
            std::string::npos)
      << log;
  // No press came before the clip had played: a single start press signed
  // the player in.
  EXPECT_EQ(log.find(kSplashPressed), log.rfind(kSplashPressed)) << log;
}

// In a window, on fixed steps: the clip is drawn over the whole start
// screen, decoded by the frames' own time, so a frame of its still middle
// (1.2 to 2.4 s in) is the same picture on every run: the golden picture
// tests/shell/golden/SplashClipWindow.png. The start screen comes after a
// boot that waits on threads, so pictures are taken every 20 frames; the
// key script's wait for the start screen, met when the scene takes input,
// tells the frame the clip's event ended (one tick a frame: it began
// kSplashHeldUpdates frames before), and the picture taken 95 to 135 frames
// into the event (the clip's first draw may come up to the 18 undrawn
// frames between two pictures later) is compared.
TEST(ZarnsSplashClipTest, InAWindowTheClipIsDrawnOverTheStartScreenAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("splash_clip_window");
  shelltest::PrepareNormalStart(data, "# the start screen takes input\nui 0 wait Splash\n");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:900 /FRONTENDKEYS:" +
                                (data.Data() / "keys.txt").string() + "\n");
  constexpr int kFirst = 460, kLast = 1200, kEvery = 20;
  std::string strFrames;
  for (int iFrame = kFirst; iFrame <= kLast; iFrame += kEvery)
    strFrames += (strFrames.empty() ? "" : ",") + std::to_string(iFrame);
  char szLast[32];
  std::snprintf(szLast, sizeof szLast, "Frame%06d.png", kLast);
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), strFrames, szLast, bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  const std::string& log = run.strOutput;
  EXPECT_NE(log.find("movie 'uidata:/video/Splash' opened 640x360"), std::string::npos) << log;
  const long lReady = shelltest::WaitMetAt(log, "Splash");
  ASSERT_GT(lReady, kSplashHeldUpdates) << log;
  const long lEventStart = lReady - kSplashHeldUpdates;
  int iShot = -1;
  for (int iFrame = kFirst; iFrame <= kLast && iShot < 0; iFrame += kEvery)
    if (iFrame >= lEventStart + 95 && iFrame <= lEventStart + 135) iShot = iFrame;
  ASSERT_NE(iShot, -1) << "no picture of the clip's middle: the start screen took input at frame " << lReady;
  char szShot[32];
  std::snprintf(szShot, sizeof szShot, "Frame%06d.png", iShot);
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  // Codec rounding and the letters' edges scaled to the window.
  goldentest::ExpectGoldenPicture(shots / szShot, "SplashClipWindow.png", "in_a_window", 8, 0.005);
}

// The clip the build made: 640 x 360, 90 frames; its first and last frames
// are the start screen's navy (it comes and goes without a flash) and its
// middle holds the title card.
TEST(ZarnsSplashClipTest, TheBuiltClipsMiddleFrameIsTheTitleCardAsTheGoldenPictureShowsIt) {
  ScratchData data("splash_clip_frame", ScratchData::Copy::kHardLinks);
  SysMovieDecoder decoder;
  std::string strError;
  ASSERT_TRUE(decoder.OpenFile((data.Data() / "UIData" / "video" / "Splash.wmv").string(), &strError))
      << strError;
  EXPECT_EQ(decoder.GetWidth(), 640);
  EXPECT_EQ(decoder.GetHeight(), 360);
  EXPECT_FALSE(decoder.HasAudio());
  std::vector<std::vector<uint8_t>> frames;
  decoder.SetSinks([&frames](const uint8_t* pBgra, uint32_t uBytes, int32_t, int32_t,
                             double) { frames.emplace_back(pBgra, pBgra + uBytes); },
                   nullptr);
  while (decoder.Step()) {
  }
  ASSERT_EQ(frames.size(), 90u);
  // RGBA for the picture files.
  const auto rgba = [](const std::vector<uint8_t>& bgra) {
    std::vector<uint8_t> out(bgra.size());
    for (size_t u = 0; u < bgra.size(); u += 4) {
      out[u] = bgra[u + 2];
      out[u + 1] = bgra[u + 1];
      out[u + 2] = bgra[u];
      out[u + 3] = 255;
    }
    return out;
  };
  // Codec rounding: the flat navy within a few steps (a handful of pixels
  // of the codec's blocks may stray further).
  constexpr unsigned char kNavy[3] = {13, 23, 51};
  for (const std::vector<uint8_t>* pFrame : {&frames.front(), &frames.back()}) {
    goldentest::Picture picture;
    picture.uWidth = 640;
    picture.uHeight = 360;
    picture.rgba = rgba(*pFrame);
    EXPECT_GE(goldentest::CountColour(picture, kNavy), 640u * 360u * 999u / 1000u);
  }
  const fs::path picture = data.Root() / "SplashClipFrame045.png";
  ASSERT_EQ(lodepng::encode(picture.string(), rgba(frames[45]), 640, 360), 0u);
  // Codec rounding of the letters' edges: a channel may be off by 8.
  goldentest::ExpectGoldenPicture(picture, "SplashClipFrame045.png", "built_clip", 8, 0.005);
}

}  // namespace
