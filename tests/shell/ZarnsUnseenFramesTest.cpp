// "/UNSEENFRAMES": a window no one looks at runs on the wall clock as a
// watched one does, at the view's pace of one frame in each 1/60 s, and its
// frames draw nothing but a picture asked for. Unpaced, frames that draw
// nothing would run thousands a second, a processor each, and the game's
// waits on its own clock would pass far faster than the wall's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_unseen_frames_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The view's last rate line (the run's end tells the part of a minute
// since the one before) and the count of the frames that drew nothing
// since the last drawn one, told at the game's end.
struct FrameRate {
  unsigned uFrames = 0;
  double dSeconds = 0.0;
  double dRate = 0.0;
  double dTicksPerFrame = 0.0;
  unsigned uUnseen = 0;
};

bool ReadLastFrameRate(const std::string& strLog, FrameRate& rRate) {
  const std::string strRate = "QtSystem_GameView: Window: ";
  const size_t uRate = strLog.rfind(strRate);
  if (uRate == std::string::npos ||
      std::sscanf(strLog.c_str() + uRate + strRate.size(),
                  "%u frames in the last %lf s (%lf frames per second), %lf logic ticks per frame",
                  &rRate.uFrames, &rRate.dSeconds, &rRate.dRate, &rRate.dTicksPerFrame) != 4)
    return false;
  const std::string strUnseen = " frames that drew nothing ran without a paint";
  const size_t uUnseen = strLog.rfind(strUnseen, uRate);
  if (uUnseen == std::string::npos) return true;
  const size_t uLine = strLog.rfind(": ", uUnseen);
  return uLine != std::string::npos && std::sscanf(strLog.c_str() + uLine + 2, "%u", &rRate.uUnseen) == 1;
}

TEST(ZarnsUnseenFramesTest, AWindowNoOneLooksAtRunsItsFramesAtTheWallClocksPaceAndDrawsOnlyAPictureAskedFor) {
  // Both at once, each in a window of a screen of its own: the checks are
  // of each run's own frames.
  test_support::XvfbServer plain(test_support::XvfbServer::kSmallScreen);
  test_support::XvfbServer withPicture(test_support::XvfbServer::kSmallScreen);
  const test_support::XvfbServer* const servers[] = {&plain, &withPicture};
  if (!plain.IsRunning() || !withPicture.IsRunning())
    GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  struct Case {
    const char* pszName;
    std::vector<std::string> args;
    bool bPicture;  // a screenshot is asked for: its frames are drawn
  };
  const Case kCases[] = {
      {"unseen_frames",
       {"/WIN", zarnstest::kSmallViewWidth, zarnstest::kSmallViewHeight, "/UNSEENFRAMES"},
       false},
      {"unseen_frames_screenshot",
       {"/WIN", zarnstest::kSmallViewWidth, zarnstest::kSmallViewHeight, "/UNSEENFRAMES",
        "/SCREENSHOTAFTER:2"},
       true},
  };
  std::vector<std::unique_ptr<ScratchData>> data;
  std::vector<ScratchData::Started> started;
  for (const Case& c : kCases) {
    data.push_back(std::make_unique<ScratchData>(c.pszName));
    // Long enough for the screenshot and a few hundred frames after it
    // however busy the machine; the time limit ends it through the game's
    // own exit, whose last frame tells the frames since the last line.
    data.back()->Write("Default.cfg",
                       "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(6.0) + "\n");
    started.push_back(data.back()->Start(
        c.args, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + servers[data.size() - 1]->GetDisplay(),
                 "WAYLAND_DISPLAY", "XDG_DATA_HOME=" + (data.back()->Root() / "user").string()}));
  }
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.pszName);
    const fs::path user = data[i]->Root() / "user";
    const RunResult run = data[i]->Wait(started[i], 300.0);
    ASSERT_FALSE(run.bHung) << run.HowFar();
    EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
    EXPECT_NE(run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos) << run.strOutput;
    EXPECT_NE(
        run.strOutput.find("No one looks at the window: its frames draw none of the scene script's passes "
                           "but for a picture asked for (/UNSEENFRAMES)"),
        std::string::npos)
        << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Headless"), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Fixed step"), std::string::npos) << run.strOutput;
    FrameRate rate;
    ASSERT_TRUE(ReadLastFrameRate(run.strOutput, rate)) << run.strOutput;
    const std::string strRate = run.strOutput.substr(run.strOutput.rfind("QtSystem_GameView: Window: "), 160);
    ASSERT_GT(rate.uFrames, 0u) << strRate;
    // At most one frame in each 1/60 s, with room to spare: frames that
    // draw nothing go no faster than drawn ones (unpaced, they ran
    // thousands a second).
    EXPECT_LE(rate.dRate, 120.0) << strRate;
    EXPECT_LE(rate.uFrames, static_cast<unsigned>(rate.dSeconds * 120.0) + 1u) << strRate;
    // The logic runs on the wall clock: a frame never comes between two
    // ticks, as in a watched window (a busy machine may run more a frame).
    EXPECT_GE(rate.dTicksPerFrame, 0.5) << strRate;
    if (c.bPicture) {
      // The picture's frame is drawn; the frames after it draw nothing
      // again.
      EXPECT_NE(run.strOutput.find("A screenshot of the frame was written into '" +
                                   (user / "zarns" / "Screenshots").string() + "/'"),
                std::string::npos)
          << run.strOutput;
      EXPECT_EQ(run.strOutput.find("The screenshot could not be written"), std::string::npos)
          << run.strOutput;
      EXPECT_GT(rate.uUnseen, 0u) << run.strOutput;
    } else {
      // No frame was drawn: each the line counts drew nothing (the first
      // frame, which starts the count, among them), and none was put on
      // the window.
      EXPECT_GE(rate.uUnseen, rate.uFrames) << run.strOutput;
      EXPECT_EQ(run.strOutput.find("The view puts its picture on the window itself"), std::string::npos)
          << run.strOutput;
    }
  }
}

// "/UNSEENFRAMES" takes no value, and stands with nothing else that
// chooses the frames' clock or which frames are drawn: the run stops
// before it starts, with exit 2 and the option's own message.
TEST(ZarnsUnseenFramesTest, AValueOrAnArgumentThatChoosesTheFramesAnotherWayStopsTheRunWithExitTwo) {
  ScratchData data("unseen_frames_bad");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(8.0) + "\n");
  const fs::path user = data.Root() / "user";
  struct Case {
    std::vector<std::string> args;
    const char* pszMessage;
  };
  const Case kCases[] = {
      {{"/UNSEENFRAMES:1"}, "The argument \"/UNSEENFRAMES:1\" cannot be used: /UNSEENFRAMES takes no value"},
      {{"/UNSEENFRAMESX"}, "The argument \"/UNSEENFRAMESX\" cannot be used: /UNSEENFRAMES takes no value"},
      {{"/UNSEENFRAMES", "/FIXEDSTEP"},
       "The argument \"/FIXEDSTEP\" cannot be used with /UNSEENFRAMES: it runs one logic tick a frame"},
      {{"/SCREENSHOTTICKS:300", "/UNSEENFRAMES"},
       "The argument \"/SCREENSHOTTICKS:300\" cannot be used with /UNSEENFRAMES: its pictures run one logic "
       "tick"},
      {{"/UNSEENFRAMES", "/DRAWNBEFORESHOTS:2"},
       "The argument \"/DRAWNBEFORESHOTS:2\" cannot be used with /UNSEENFRAMES: it chooses which frames are "
       "drawn"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.front());
    const RunResult run = data.Run(c.args, {"XDG_DATA_HOME=" + user.string()}, 120.0);
    ASSERT_FALSE(run.bHung) << run.strOutput;
    EXPECT_EQ(run.iExitCode, 2) << run.strOutput;
    EXPECT_NE(run.strOutput.find(c.pszMessage), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Qt started"), std::string::npos) << run.strOutput;
  }
}

}  // namespace
}  // namespace zarns_unseen_frames_test
