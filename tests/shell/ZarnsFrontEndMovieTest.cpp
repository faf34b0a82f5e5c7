// The front end's movie screen as `zarns` runs it, without the start-up
// movie's option: a flow that opens on the movie scene (PQX_Movie.scn)
// plays its default movie event, whose movie item plays the test clip of
// the UI's video folder through the engine's shared movie player, with the
// clip's subtitle list in the scene's text item; the clip's own end (the
// item's update of the player) lets the item's timeline go on and leave the
// scene through its link to the front end's resting scene. Headless, the
// clip's frames are taken and uploaded all the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/TestClip.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Start -> Movie (the shipped movie scene) -> Front End.
const char* const kMovieFlow = R"({"system": {"version": 1.0, "loopMax": 3}, "list": {
 "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
       "m_LinkName": "Movie", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425569}}}},
 "1": {"m_id": 655425569, "m_Name": "Movie", "linkLoopMax": 1, "links": {"0": {"m_id": 655622146,
       "m_LinkName": "Ended", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425544}}},
       "m_MenuFilename": "PQX_Movie.scn", "m_MusicName": "None", "m_GlobalCallbackID": 721289321},
 "2": {"m_id": 655425544, "m_Name": "Front End", "m_MenuFilename": "FrontEnd.scn", "m_MusicName": "None"}}})";


TEST(ZarnsFrontEndMovieTest, TheMovieScenePlaysTheClipAndLeavesWhenItHasEnded) {
  ScratchData data("frontend_movie_headless", ScratchData::Copy::kHardLinks);
  zarnstest::WriteTestClip(data, 2);
  data.Write("Scripts/GameOptions.txt", zarnstest::OptionsWithoutAutoExec(data));
  data.Write("UIData/system/system.flw", kMovieFlow);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:300\n");
  const RunResult run = data.RunUntil({}, {"LP_NUM_THREADS=2"}, 300.0, [](const std::string& strOutput) {
    return strOutput.find("Flow scene 'Front End' entered") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& log = run.strOutput;
  EXPECT_EQ(log.find("Start-up movie:"), std::string::npos) << "no start-up movie was asked for";
  EXPECT_NE(log.find("Flow scene 'Movie' entered"), std::string::npos) << log;
  const size_t uOpened = log.find("movie 'uidata:/video/TestPattern' opened 64x48");
  const size_t uFirstSubtitle = log.find("Subtitle 1 [SUB_TESTPATTERN_BARS]");
  const size_t uSecondSubtitle = log.find("Subtitle 2 [SUB_TESTPATTERN_TONE]");
  const size_t uStopped = log.find("movie 'uidata:/video/TestPattern' stopped: ");
  const size_t uLeft = log.find("Flow scene 'Front End' entered");
  ASSERT_NE(uOpened, std::string::npos) << log;
  ASSERT_NE(uFirstSubtitle, std::string::npos) << log;
  ASSERT_NE(uSecondSubtitle, std::string::npos) << log;
  ASSERT_NE(uStopped, std::string::npos) << log;
  ASSERT_NE(uLeft, std::string::npos) << log;
  EXPECT_LT(uOpened, uFirstSubtitle);
  EXPECT_LT(uFirstSubtitle, uSecondSubtitle);
  EXPECT_LT(uSecondSubtitle, uStopped);
  // The movie's end, not a clock, lets the scene go.
  EXPECT_LT(uStopped, uLeft);
  EXPECT_EQ(log.find("cannot be played"), std::string::npos) << log;
  // The movie keeps its own clock: a busy machine's slow frames pass over
  // some of its frames. Every frame taken reached the filter and the
  // texture, and none came that the two seconds do not hold.
  unsigned uTaken = 0, uUploaded = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + uStopped,
                        "movie 'uidata:/video/TestPattern' stopped: %u frames taken, %u uploaded", &uTaken,
                        &uUploaded),
            2)
      << log.substr(uStopped, 120);
  EXPECT_GE(uTaken, 1u);
  EXPECT_LE(uTaken, 20u);
  EXPECT_EQ(uUploaded, uTaken);
}

TEST(ZarnsFrontEndMovieTest, TheMovieIsDrawnInItsItemWithItsSubtitleInAWindow) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("frontend_movie_window", ScratchData::Copy::kHardLinks);
  zarnstest::WriteTestClip(data, 20);
  data.Write("Scripts/GameOptions.txt", zarnstest::OptionsWithoutAutoExec(data));
  data.Write("UIData/system/system.flw", kMovieFlow);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:600\n");
  const std::filesystem::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  bool bSent = false;
  const RunResult run =
      zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "340,360", "Frame000360.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  const std::string& log = run.strOutput;
  EXPECT_NE(log.find("movie 'uidata:/video/TestPattern' opened 64x48"), std::string::npos) << log;
  EXPECT_NE(log.find("Subtitle 2 [SUB_TESTPATTERN_TONE]"), std::string::npos) << log;
  // Still playing when pictured.
  EXPECT_EQ(log.find("movie 'uidata:/video/TestPattern' stopped: "), std::string::npos) << log;
  // Codec rounding and the subtitle's text: a channel may be off by 8.
  goldentest::ExpectGoldenPicture(shots / "Frame000340.png", "FrontEndMovieFrame000340.png", "in_a_window", 8, 0.005);
  goldentest::ExpectGoldenPicture(shots / "Frame000360.png", "FrontEndMovieFrame000360.png", "in_a_window", 8, 0.005);
}

}  // namespace
