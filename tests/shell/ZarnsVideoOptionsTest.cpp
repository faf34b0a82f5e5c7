// The video options as a person reaches them with the keyboard, in a window
// of the test's own X server: from the main menu, the options menu's
// "Video" opens them, their focus on the list of display modes. Enter on
// its first mode (the X server's one, larger than the window) asks for it:
// the window takes that size and the confirmation opens. Left alone, its
// countdown runs out and the window comes back at its own size, the video
// options shown again; OK instead keeps the mode, past the time the
// countdown would have ended, and the next start with the same user folder
// comes up in it. "Restore defaults" on a window asks before its full
// screen, whose countdown brings the window back; the window mode "Full
// screen" draws over the whole screen and, kept by OK, stays when the video
// options are applied. Frames taken along the way show the window's size
// (their pictures' size) and that the display fills it; the video options'
// frame is the golden picture tests/shell/golden/VideoOptions.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_video_options {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The X server's screen, its one display mode.
constexpr unsigned kScreenWidth = 1280;
constexpr unsigned kScreenHeight = 1024;
constexpr const char* kScreen = "1280x1024x24";

// To the options menu, its focus on "Audio"; three Downs reach "Video" and
// Enter opens the video options; Enter on the display modes' first entry
// asks for it.
std::string ToTheNewMode() {
  std::string strKeys = shelltest::kToTheOptionsKeys;
  for (int iTick : {4300, 4340, 4380}) strKeys += shelltest::KeyPress(iTick, 208);
  strKeys += shelltest::KeyPress(4500, 28);
  strKeys += shelltest::KeyPress(4800, 28);
  return strKeys;
}

constexpr int kDownsToTheDefaults = 17;

constexpr const char* kVideoEntered = "Flow scene 'Video' entered\n";
constexpr const char* kModeChosen = "List 'LT_DisplayMode' commits element 0 (13005, 1) to field 623";
constexpr const char* kConfirmEntered = "Flow scene 'Video Settings Changed' entered\n";
constexpr const char* kReverted =
    "UICB_Scene_VideoSettingsChanged: the previous display mode 800x600 is asked for again";
constexpr const char* kVideoAgain = kVideoEntered;

std::vector<std::string> WindowEnv(const test_support::XvfbServer& server, const ScratchData& data) {
  return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
          "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"};
}

fs::path Frame(const ScratchData& data, int iFrame) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Frame%06d.png", iFrame);
  return data.User() / "zarns" / "Screenshots" / szName;
}

// The size of a frame's picture, which is the window's.
void ExpectFrameSize(const fs::path& picture, unsigned uWidth, unsigned uHeight) {
  goldentest::Picture frame;
  ASSERT_TRUE(goldentest::ReadPicture(picture, frame)) << picture;
  EXPECT_EQ(frame.uWidth, uWidth) << picture;
  EXPECT_EQ(frame.uHeight, uHeight) << picture;
}

// The colours of a picture's part beyond the window's old size (right of
// and above 800 x 600 from the bottom left, where a display's pixels
// start), counted up to a few: a display drawn at the old size in the
// screen's corner leaves that part the one colour it is cleared to.
unsigned ColoursBeyondTheWindow(const fs::path& picture) {
  goldentest::Picture frame;
  if (!goldentest::ReadPicture(picture, frame)) return 0;
  std::vector<unsigned> seen;
  for (unsigned y = 0; y < frame.uHeight && seen.size() < 16; y += 7)
    for (unsigned x = 0; x < frame.uWidth && seen.size() < 16; x += 7) {
      if (x < 800 && y >= frame.uHeight - 600) continue;
      const unsigned uColour = frame.RGB(x, y);
      if (std::find(seen.begin(), seen.end(), uColour) == seen.end()) seen.push_back(uColour);
    }
  return static_cast<unsigned>(seen.size());
}

// A window run of the key script, closed once the log holds the line.
RunResult RunUntil(ScratchData& data, const test_support::XvfbServer& server, const std::string& strFrames,
                   const std::string& strUntil) {
  const int iSeconds = static_cast<int>(500.0 * shelltest::LoadFactor());
  bool bAsked = false;
  return data.Run({"/SCREENSHOTFRAMES:" + strFrames,
                   "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures)},
                  WindowEnv(server, data), 3.0 * iSeconds, [&](pid_t pid, const std::string& strOutput) {
                    if (!bAsked && strOutput.find(strUntil) != std::string::npos) {
                      ::kill(pid, SIGTERM);
                      bAsked = true;
                    }
                  });
}

void PrepareRun(ScratchData& data, const std::string& strKeys) {
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const int iSeconds = static_cast<int>(500.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /WIN /W:800 /H:600 /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
}

TEST(ZarnsVideoOptionsTest, ANewDisplayModeLeftUnconfirmedGivesWayToTheWindowsOwnSizeWhenTheCountdownEnds) {
  test_support::XvfbServer server(kScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("video_options_countdown");
  PrepareRun(data, ToTheNewMode());
  // Frames: the video options, the new mode under the confirmation, and
  // the video options again after the countdown (ten seconds, 600 ticks).
  const RunResult run = RunUntil(data, server, "4700,5100,5900", "as Frame005900.png");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput, {"UICB_Scene_Home: entered", kVideoEntered, "as Frame004700.png", kModeChosen,
                      kConfirmEntered, "as Frame005100.png", kReverted, kVideoAgain, "as Frame005900.png"});
  ExpectFrameSize(Frame(data, 4700), 800, 600);
  ExpectFrameSize(Frame(data, 5100), kScreenWidth, kScreenHeight);
  ExpectFrameSize(Frame(data, 5900), 800, 600);
  goldentest::ExpectGoldenPicture(Frame(data, 4700), "VideoOptions.png", "in_a_window", 3, 0.005);
}

TEST(ZarnsVideoOptionsTest, ANewDisplayModeKeptByOKStaysPastTheCountdown) {
  test_support::XvfbServer server(kScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("video_options_kept");
  // The confirmation opens with its focus on "OK": Enter keeps the mode.
  PrepareRun(data, ToTheNewMode() + shelltest::KeyPress(5000, 28));
  // Frames: the new mode under the confirmation, and the video options
  // after OK, past the countdown's end.
  const RunResult run = RunUntil(data, server, "4950,5800", "as Frame005800.png");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput,
                           {kVideoEntered, kModeChosen, kConfirmEntered, "as Frame004950.png",
                            "Key script: key 28 down at tick 5000", kVideoEntered, "as Frame005800.png"});
  EXPECT_EQ(run.strOutput.find("the previous display mode"), std::string::npos) << run.strOutput;
  ExpectFrameSize(Frame(data, 4950), kScreenWidth, kScreenHeight);
  ExpectFrameSize(Frame(data, 5800), kScreenWidth, kScreenHeight);
  // The window of the new size is drawn whole, not at its old size in a
  // corner.
  EXPECT_GE(ColoursBeyondTheWindow(Frame(data, 5800)), 4u);

  // OK wrote the mode into the user's copy of the configuration (the data
  // folder's file as it was), and the next start with that user folder
  // comes up in it: its main menu's frame is the mode's size.
  const fs::path copy = data.User() / "zarns" / "Default.cfg";
  const std::string strCopy = "the configuration is written to '" + copy.string() + "'";
  shelltest::ExpectInOrder(run.strOutput, {"Key script: key 28 down at tick 5000", strCopy});
  const std::string strShipped = data.Read("Default.cfg");
  EXPECT_EQ(strShipped.find("/W:1280"), std::string::npos) << strShipped;
  data.Write("keys.txt", "# tick key state\n" ZARNS_START_SCREEN_KEYS);
  const RunResult next = RunUntil(data, server, "1500", "as Frame001500.png");
  ASSERT_FALSE(next.bHung) << next.strOutput;
  shelltest::ExpectInOrder(next.strOutput, {"The configuration is read from the user's copy " + copy.string(),
                                            "UICB_Scene_Home: entered", "as Frame001500.png"});
  ExpectFrameSize(Frame(data, 1500), kScreenWidth, kScreenHeight);
}

// To the video options as above; seventeen Downs step through the left
// column's list entries and the language buttons to "Apply", Right
// reaches "Restore defaults" beside it, and Enter presses it.
std::string ToTheDefaults() {
  std::string strKeys = shelltest::kToTheOptionsKeys;
  for (int iTick : {4300, 4340, 4380}) strKeys += shelltest::KeyPress(iTick, 208);
  strKeys += shelltest::KeyPress(4500, 28);
  int iTick = 4700;
  for (int i = 0; i < kDownsToTheDefaults; ++i, iTick += 30) strKeys += shelltest::KeyPress(iTick, 208);
  strKeys += shelltest::KeyPress(5250, 205);
  strKeys += shelltest::KeyPress(5400, 28);
  return strKeys;
}

TEST(ZarnsVideoOptionsTest, RestoreDefaultsAsksBeforeItPutsAWindowFullScreenAndTheCountdownGoesBack) {
  test_support::XvfbServer server(kScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("video_options_defaults");
  PrepareRun(data, ToTheDefaults());
  // Frames: "Restore defaults" focused, the full screen under the
  // confirmation, and the window again after the countdown.
  const RunResult run = RunUntil(data, server, "5300,5700,6500", "as Frame006500.png");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput, {kVideoEntered, "as Frame005300.png", "Key script: key 28 down at tick 5400",
                      kConfirmEntered, "as Frame005700.png", kReverted, kVideoEntered, "as Frame006500.png"});
  ExpectFrameSize(Frame(data, 5300), 800, 600);
  ExpectFrameSize(Frame(data, 5700), kScreenWidth, kScreenHeight);
  ExpectFrameSize(Frame(data, 6500), 800, 600);
}

// The window mode's "Full screen" chosen and kept by OK, then Apply on the
// video options: Apply keeps the display in full screen (the options it
// applies follow the mode kept, not the window the page was opened on).
std::string FullScreenKeptThenApply() {
  std::string strKeys = shelltest::kToTheOptionsKeys;
  for (int iTick : {4300, 4340, 4380}) strKeys += shelltest::KeyPress(iTick, 208);
  strKeys += shelltest::KeyPress(4500, 28);
  strKeys += shelltest::KeyPress(4700, 208) + shelltest::KeyPress(4730, 208) + shelltest::KeyPress(4800, 28);
  strKeys += shelltest::KeyPress(5000, 28);
  int iTick = 5200;
  for (int i = 0; i < kDownsToTheDefaults; ++i, iTick += 30) strKeys += shelltest::KeyPress(iTick, 208);
  strKeys += shelltest::KeyPress(5800, 28);
  return strKeys;
}

TEST(ZarnsVideoOptionsTest, FullScreenKeptByOKStaysFullScreenWhenTheVideoOptionsAreApplied) {
  test_support::XvfbServer server(kScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("video_options_apply");
  PrepareRun(data, FullScreenKeptThenApply());
  const RunResult run = RunUntil(data, server, "4950,6200", "as Frame006200.png");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput,
      {kVideoEntered, "List 'LT_WindowMode' commits element 1 (13005, 2) to field 629", kConfirmEntered,
       "as Frame004950.png", "Key script: key 28 down at tick 5000", kVideoEntered,
       "Key script: key 28 down at tick 5800", "NUI_Cache: options saved for gamer",
       "Flow scene 'Options' entered", "as Frame006200.png"});
  EXPECT_EQ(run.strOutput.find("the previous display mode"), std::string::npos) << run.strOutput;
  ExpectFrameSize(Frame(data, 4950), kScreenWidth, kScreenHeight);
  ExpectFrameSize(Frame(data, 6200), kScreenWidth, kScreenHeight);
}

// The window mode's "Full screen" chosen in a window: the game's display
// takes the screen's size (as a full-screen switch by key does), so the
// frame under the confirmation is drawn over the whole screen, not at the
// window's size in its corner; the countdown then brings the window back
// at its own size.
TEST(ZarnsVideoOptionsTest, FullScreenChosenInTheWindowModeListDrawsOverTheWholeScreenAndGoesBack) {
  test_support::XvfbServer server(kScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("video_options_full_screen");
  std::string strKeys = shelltest::kToTheOptionsKeys;
  for (int iTick : {4300, 4340, 4380}) strKeys += shelltest::KeyPress(iTick, 208);
  strKeys += shelltest::KeyPress(4500, 28);
  strKeys += shelltest::KeyPress(4700, 208) + shelltest::KeyPress(4730, 208) + shelltest::KeyPress(4800, 28);
  PrepareRun(data, strKeys);
  const RunResult run = RunUntil(data, server, "4700,4950,5900", "as Frame005900.png");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput,
      {kVideoEntered, "as Frame004700.png", "List 'LT_WindowMode' commits element 1 (13005, 2) to field 629",
       kConfirmEntered, "The display asked for at 800 x 600 full screen is made at 1280 x 1024",
       "as Frame004950.png", kReverted, kVideoAgain, "as Frame005900.png"});
  ExpectFrameSize(Frame(data, 4700), 800, 600);
  ExpectFrameSize(Frame(data, 4950), kScreenWidth, kScreenHeight);
  ExpectFrameSize(Frame(data, 5900), 800, 600);
  EXPECT_GE(ColoursBeyondTheWindow(Frame(data, 4950)), 4u);
}

}  // namespace zarns_video_options
