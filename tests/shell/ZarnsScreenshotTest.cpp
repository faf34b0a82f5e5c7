// Screenshots of the program as `zarns` takes them: "/SCREENSHOTAFTER:1"
// writes the frame once the run has lasted a second, into the "Screenshots"
// folder of the user's data folder (made by the program), as a bitmap of the
// back buffer's size, headless and in a window alike; a malformed value
// stops the run before it starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/xsogl/XDisplaySettings.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

uint32_t ZarnsScreenshotU32(const std::string& s, size_t uAt) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(s[uAt + static_cast<size_t>(i)]);
  return u;
}

std::string ZarnsScreenshotRead(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The one bitmap in the folder: a 24-bit bitmap of the size given, showing
// the screen's clear colour of the data's scene script (the frame was
// drawn, not only read).
void ZarnsScreenshotExpectFrame(const ScratchData& data, const fs::path& folder, uint32_t uExpectedWidth,
                                uint32_t uExpectedHeight) {
  // One screenshot, the first free name.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names, std::vector<std::string>{"Screen000.bmp"});
  const std::string bmp = ZarnsScreenshotRead(folder / "Screen000.bmp");

  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(ZarnsScreenshotU32(bmp, 2), bmp.size());
  EXPECT_EQ(ZarnsScreenshotU32(bmp, 10), 54u);
  EXPECT_EQ(ZarnsScreenshotU32(bmp, 14), 40u);
  const uint32_t uWidth = ZarnsScreenshotU32(bmp, 18), uHeight = ZarnsScreenshotU32(bmp, 22);
  EXPECT_EQ(uWidth, uExpectedWidth);
  EXPECT_EQ(uHeight, uExpectedHeight);
  EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24u);
  const uint32_t uRow = (uWidth * 3 + 3) / 4 * 4;
  EXPECT_EQ(ZarnsScreenshotU32(bmp, 34), uRow * uHeight);
  ASSERT_EQ(bmp.size(), 54u + uRow * uHeight);

  // The frame was drawn: the screen is cleared to the colour the data's
  // scene script gives it, and that colour shows (blue, green, red); or,
  // where the run was already in its match (the time is wall time, and a
  // fast machine gets there first), the sky box covers it: then most of the
  // picture is drawn, not the black of an empty buffer.
  const std::string strScript = data.Read("Scripts/SceneScript.xss");
  const size_t uPass = strScript.find("Define Pass 'BackgroundToScreen'");
  ASSERT_NE(uPass, std::string::npos);
  const size_t uColour = strScript.find("Colour(", uPass);
  ASSERT_NE(uColour, std::string::npos);
  unsigned r = 0, g = 0, b = 0;
  ASSERT_EQ(std::sscanf(strScript.c_str() + uColour, "Colour(%u,%u,%u", &r, &g, &b), 3);
  const std::string strSky = {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
  bool bSky = false;
  size_t uLit = 0, uPixels = 0;
  for (size_t i = 54; i + 3 <= bmp.size(); i += 3, ++uPixels) {
    bSky = bSky || bmp.compare(i, 3, strSky) == 0;
    if (bmp[i] != 0 || bmp[i + 1] != 0 || bmp[i + 2] != 0) ++uLit;
  }
  EXPECT_TRUE(bSky || uLit * 2 > uPixels)
      << "the screenshot shows neither the screen's clear colour nor a drawn picture (" << uLit << " of "
      << uPixels << " pixels not black)";
}

// The screenshot of a frame in the match shows a drawn scene: the sky box's
// gradient, the land and the smoke give it many colours, where a frame that
// was not drawn leaves the target one flat colour. (The sky box covers the
// screen's clear colour there, so that colour need not show.)
void ZarnsScreenshotShowsADrawnScene(const std::string& bmp) {
  ASSERT_GE(bmp.size(), 54u);
  const auto u32 = [&bmp](size_t uAt) {
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(bmp[uAt + i])) << (8 * i);
    return u;
  };
  const uint32_t uOffset = u32(10), uWidth = u32(18);
  const size_t uRow = (static_cast<size_t>(uWidth) * 3 + 3) & ~size_t{3};
  std::vector<uint32_t> colours;
  for (size_t uLine = uOffset; uLine + uRow <= bmp.size() && colours.size() < 64; uLine += uRow)
    for (size_t i = 0; i < uWidth && colours.size() < 64; ++i) {
      const size_t uAt = uLine + 3 * i;
      const uint32_t uColour = static_cast<uint32_t>(static_cast<uint8_t>(bmp[uAt])) |
                               static_cast<uint32_t>(static_cast<uint8_t>(bmp[uAt + 1])) << 8 |
                               static_cast<uint32_t>(static_cast<uint8_t>(bmp[uAt + 2])) << 16;
      if (std::find(colours.begin(), colours.end(), uColour) == colours.end()) colours.push_back(uColour);
    }
  EXPECT_GE(colours.size(), 16u) << "the screenshot holds " << colours.size() << " colour(s): no scene was drawn";
}

TEST(ZarnsScreenshotTest, TheProgramWritesAScreenshotOfItsBackBufferIntoTheUsersScreenshotsFolder) {
  ScratchData data("screenshot");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(60.0) + "\n");
  const fs::path user = data.Root() / "user";
  const fs::path folder = user / "zarns" / "Screenshots";
  ASSERT_FALSE(fs::exists(folder));
  // Stopped once the picture is taken and the frames are no longer drawn.
  const RunResult run =
      data.RunUntil({"/SCREENSHOTAFTER:1"}, {"XDG_DATA_HOME=" + user.string()}, 240.0, [](const std::string& s) {
        const size_t uTaken = s.find("A screenshot of the frame was written");
        return uTaken != std::string::npos && s.find("Headless: no one sees the frames", uTaken) != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_NE(run.strOutput.find("A screenshot of the frame was written into '" + folder.string() + "/'"),
            std::string::npos)
      << run.strOutput;
  // A bitmap of the off-screen back buffer (the default display size).
  const XDisplaySettings settings;
  ZarnsScreenshotExpectFrame(data, folder, static_cast<uint32_t>(settings.iWidth),
                             static_cast<uint32_t>(settings.iHeight));
  // Headless, the frames are drawn while the screenshot is to come, and
  // no longer once it is taken.
  const size_t uDrawn = run.strOutput.find("Headless: the frames are drawn while a screenshot is to come");
  const size_t uTaken = run.strOutput.find("A screenshot of the frame was written");
  const size_t uUnseen = run.strOutput.find("Headless: no one sees the frames");
  EXPECT_NE(uDrawn, std::string::npos) << run.strOutput;
  EXPECT_LT(uDrawn, uTaken) << run.strOutput;
  EXPECT_NE(uUnseen, std::string::npos) << run.strOutput;
  EXPECT_LT(uTaken, uUnseen) << run.strOutput;
}

// In a window (the test's own X server), the screenshot reads the game
// view's own framebuffer, of the view's size, as the headless run reads
// its off-screen target.
TEST(ZarnsScreenshotTest, InAWindowTheScreenshotIsOfTheGameView) {
  // The picture is compared with the view's size, whatever it is: a small
  // screen.
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("screenshot_window");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(60.0) + "\n");
  const fs::path user = data.Root() / "user";
  const fs::path folder = user / "zarns" / "Screenshots";
  // Stopped once the picture is written, or has failed to be.
  const RunResult run = data.RunUntil(
      {"/WIN", "/SCREENSHOTAFTER:3"},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY", "XDG_DATA_HOME=" + user.string()},
      240.0, [](const std::string& s) {
        return s.find("A screenshot of the frame was written") != std::string::npos ||
               s.find("The screenshot could not be written") != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  ASSERT_NE(run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("The screenshot could not be written"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("A screenshot of the frame was written into '" + folder.string() + "/'"),
            std::string::npos)
      << run.strOutput;
  // The view's size as the window says it.
  unsigned uWidth = 0, uHeight = 0;
  const size_t uView = run.strOutput.find("The game view is ");
  ASSERT_NE(uView, std::string::npos) << run.strOutput;
  ASSERT_EQ(std::sscanf(run.strOutput.c_str() + uView, "The game view is %u x %u", &uWidth, &uHeight), 2);
  ZarnsScreenshotExpectFrame(data, folder, uWidth, uHeight);
}

// A "/SCREENSHOTAFTER:" whose value is no time in seconds stops the run
// before it starts: a picture asked for must not silently never come.
TEST(ZarnsScreenshotTest, AScreenshotTimeThatIsNoTimeStopsTheRunWithExitTwo) {
  ScratchData data("screenshot_bad");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(8.0) + "\n");
  const fs::path user = data.Root() / "user";
  for (const char* pszValue : {"0", "-5", "-0.5", "10000000", "1e300", "99999999999999999999", "soon", "5s", "",
                               "nan", "inf", "0x"}) {
    const std::string strArg = std::string("/SCREENSHOTAFTER:") + pszValue;
    const RunResult run = data.Run({strArg}, {"XDG_DATA_HOME=" + user.string()}, 120.0);
    ASSERT_FALSE(run.bHung) << strArg << "\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 2) << strArg << "\n" << run.strOutput;
    EXPECT_NE(run.strOutput.find("The argument \"" + strArg +
                                 "\" cannot be used: its value must be a number of seconds above 0"),
              std::string::npos)
        << strArg << "\n" << run.strOutput;
    // Nothing started: no Qt, no screenshot folder.
    EXPECT_EQ(run.strOutput.find("Qt started"), std::string::npos) << strArg << "\n" << run.strOutput;
    EXPECT_FALSE(fs::exists(user / "zarns" / "Screenshots")) << strArg;
  }
}

// The Print Screen key, pressed by a scripted keyboard in the first match,
// takes a screenshot the frame it goes down (once, however long it is held);
// the names already taken are skipped.
TEST(ZarnsScreenshotTest, PrintScreenTakesAScreenshotUnderTheFirstFreeName) {
  ScratchData data("screenshot_key");
  const fs::path user = data.Root() / "user";
  const fs::path folder = user / "zarns" / "Screenshots";
  fs::create_directories(folder);
  std::ofstream(folder / "Screen000.bmp") << "taken";
  std::ofstream(folder / "Screen001.bmp") << "taken";
  // Print Screen is engine key 0xB7 (183).
  data.Write("keys.txt", "30 183 down\n90 183 up\n");
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(90.0) +
                 " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  // Stopped once the key's picture is written; the key goes up after it,
  // and a second picture would still be seen at the folder's count.
  const RunResult run =
      data.RunUntil({}, {"XDG_DATA_HOME=" + user.string()}, 400.0, [](const std::string& s) {
        return s.find("Key script: key 183 up") != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  ASSERT_NE(run.strOutput.find("Key script: key 183 down"), std::string::npos) << run.strOutput;

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"Screen000.bmp", "Screen001.bmp", "Screen002.bmp"}));
  EXPECT_EQ(ZarnsScreenshotRead(folder / "Screen001.bmp"), "taken");
  const std::string bmp = ZarnsScreenshotRead(folder / "Screen002.bmp");
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // Headless, the frames up to the key's press are drawn: the screenshot
  // shows the drawn frame.
  EXPECT_NO_FATAL_FAILURE(ZarnsScreenshotShowsADrawnScene(bmp));
  EXPECT_NE(run.strOutput.find("Headless: the frames are drawn while a screenshot is to come"), std::string::npos)
      << run.strOutput;
}

}  // namespace
