// The start-up movie as `zarns` plays it ("/STARTUPMOVIE"): the boot's
// attract step shows the GUI's video item "StartUpMovie", which plays
// data:/Movies/TestPattern through the movie manager, and waits until the
// movie's own update has found it over. The run's copy of the data holds a
// longer take of the same test card (six seconds instead of one), so that
// the frame pictured lies inside the movie however fast the machine draws.
// In a window under Xvfb, the picture of frame 340 is compared with
// tests/shell/golden/StartUpMovieFrame000340.png; headless, the movie's
// frames are taken and uploaded, it ends and the flow goes on to the front
// end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TestClip.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

TEST(ZarnsStartUpMovieTest, TheMovieIsDrawnOverTheScreenInAWindow) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("startup_movie_window", ScratchData::Copy::kHardLinks);
  zarnstest::WriteTestClip(data, 6);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:600 /STARTUPMOVIE\n");
  const fs::path shot = data.Root() / "user" / "zarns" / "Screenshots" / "Frame000340.png";
  bool bSent = false;
  const RunResult run =
      zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "340", "Frame000340.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Start-up movie: the item \"StartUpMovie\" shows"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("movie 'data:/Movies/TestPattern' opened 64x48"), std::string::npos)
      << run.strOutput;
  // Still playing when pictured: it has not ended yet.
  EXPECT_EQ(run.strOutput.find("Start-up movie: ended"), std::string::npos) << run.strOutput;
  // Codec rounding: a channel may be off by 4.
  goldentest::ExpectGoldenPicture(shot, "StartUpMovieFrame000340.png", "in_a_window", 4, 0.005);
}

TEST(ZarnsStartUpMovieTest, HeadlessTheMovieEndsByItselfAndTheFlowGoesOn) {
  ScratchData data("startup_movie_headless", ScratchData::Copy::kHardLinks);
  zarnstest::WriteTestClip(data, 2);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:600 /STARTUPMOVIE\n");
  const RunResult run = data.RunUntil({}, {"LP_NUM_THREADS=2"}, 600.0, [](const std::string& strOutput) {
    return strOutput.find("Start-up movie: ended") != std::string::npos &&
           strOutput.find("GameFlow: the match enters through the front end's loading scene") !=
               std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& log = run.strOutput;
  const size_t uOpened = log.find("movie 'data:/Movies/TestPattern' opened 64x48");
  const size_t uStopped = log.find("movie 'data:/Movies/TestPattern' stopped: ");
  const size_t uEnded = log.find("Start-up movie: ended after ");
  ASSERT_NE(uOpened, std::string::npos) << log;
  ASSERT_NE(uStopped, std::string::npos) << log;
  ASSERT_NE(uEnded, std::string::npos) << log;
  EXPECT_LT(uOpened, uStopped);
  EXPECT_LT(uStopped, uEnded);
  // The movie keeps its own clock: a busy machine's slow frames pass over
  // some of its frames. Every frame taken reached the texture, and none
  // came that the two seconds do not hold.
  unsigned uTaken = 0, uUploaded = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + uStopped,
                        "movie 'data:/Movies/TestPattern' stopped: %u frames taken, %u uploaded", &uTaken,
                        &uUploaded),
            2)
      << log.substr(uStopped, 120);
  EXPECT_GE(uTaken, 1u);
  EXPECT_LE(uTaken, 20u);
  EXPECT_EQ(uUploaded, uTaken);
  // The movie's end, not a clock, let the flow on: the front end follows.
  EXPECT_NE(log.find("GameFlow: the match enters through the front end's loading scene", uEnded),
            std::string::npos)
      << log.substr(uEnded, 2000);
}

}  // namespace
