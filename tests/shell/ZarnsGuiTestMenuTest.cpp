// The developer switch "?GuiTestMenu" as `zarns` uses it: with the game
// option set, the boot shows the GUI's test menu bar for GUI user 0 and
// says so once, and the run still reaches its first round (the bar holds
// user 0's focus without stopping the game flow); without it the bar stays
// hidden and nothing is said. The bar is drawn: a picture of the match
// with the switch on shows it as a band of its colour.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr const char* kShown = "GuiTest: the test menu bar shows for GUI user 0 (\"?GuiTestMenu\")";

size_t GuiTestMenuCount(const std::string& strText, const std::string& strPart) {
  size_t uCount = 0;
  for (size_t uAt = strText.find(strPart); uAt != std::string::npos; uAt = strText.find(strPart, uAt + 1)) ++uCount;
  return uCount;
}

// Sets the developer switch in the scratch data's game options.
void SwitchTheMenuOn(const ScratchData& data) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  const std::string strAnchor = "AutoLoadLevel = \"FirstWorld\";";
  const size_t uAt = strOptions.find(strAnchor);
  ASSERT_NE(uAt, std::string::npos);
  strOptions.insert(uAt + strAnchor.size(), "\n    GuiTestMenu = true;");
  data.Write("Scripts/GameOptions.txt", strOptions);
}

// The environment of a run that looks for leaks at its exit: the items,
// shapes and arrays the bar's drawing makes are freed with the game. A
// leak report changes the exit status.
std::string LeakCheckedAsan() {
  const char* pszAsan = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (pszAsan != nullptr ? pszAsan : "") + ":detect_leaks=1";
}

TEST(ZarnsGuiTestMenuTest, TheSwitchShowsTheBarAndTheRunReachesItsFirstRound) {
  for (const bool bSwitch : {true, false}) {
    ScratchData data(bSwitch ? "gui_test_menu_on" : "gui_test_menu_off", ScratchData::Copy::kHardLinks);
    if (bSwitch) SwitchTheMenuOn(data);
    data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
    std::vector<std::string> env;
    if (bSwitch) env.push_back(LeakCheckedAsan());
    bool bSent = false;
    const RunResult run = zarnstest::RunToTheFirstRound(data, bSent, 900.0, env);
    ASSERT_TRUE(bSent) << "the first round never ran\n" << run.strOutput;
    ASSERT_FALSE(run.bHung) << run.HowFar();
    EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("LeakSanitizer"), std::string::npos) << run.strOutput;
    EXPECT_EQ(GuiTestMenuCount(run.strOutput, kShown), bSwitch ? 1u : 0u) << run.strOutput;
  }
}

// The bar's entry has the focus (user 0's, at boot) and is drawn in the
// focused colour 0xFF808000 over the match: off screen, at tick 300 of the
// first match, the picture holds a wide band of that colour a few rows
// high (the sky, the land and the HUD hold none of it), and the entries'
// texts on it. This is the GUI's own drawing path end to end: an icon
// sprite of the core bundle and the entries' text instances, culled among
// the blended shapes of their pass and drawn through the GUI camera, which
// shows the GUI area as the base mode carries it to the screen's units.
TEST(ZarnsGuiTestMenuTest, TheBarIsDrawnInAPictureOfTheMatch) {
  ScratchData data("gui_test_menu_picture", ScratchData::Copy::kHardLinks);
  SwitchTheMenuOn(data);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:1200\n");
  const fs::path shots = data.User() / "zarns" / "Screenshots";
  const std::string strWritten = "as Tick000300.png";
  const RunResult run = data.RunUntil({"/SCREENSHOTTICKS:300",
                                       "/DRAWNBEFORESHOTS:" + std::to_string(shelltest::kDrawnBeforePictures)},
                                      {"LP_NUM_THREADS=2", LeakCheckedAsan()}, 600.0,
                                      [&](const std::string& strOutput) {
                                        return strOutput.find(strWritten) != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("LeakSanitizer"), std::string::npos) << run.strOutput;
  goldentest::Picture picture;
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Tick000300.png", picture)) << run.strOutput;
  size_t uBar = 0;
  unsigned uLeft = picture.uWidth, uRight = 0, uTop = picture.uHeight, uBottom = 0;
  for (unsigned y = 0; y < picture.uHeight; ++y)
    for (unsigned x = 0; x < picture.uWidth; ++x) {
      const unsigned rgb = picture.RGB(x, y);
      const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);
      if (std::abs(r - 0x80) > 8 || std::abs(g - 0x80) > 8 || b > 8) continue;
      ++uBar;
      uLeft = std::min(uLeft, x);
      uRight = std::max(uRight, x);
      uTop = std::min(uTop, y);
      uBottom = std::max(uBottom, y);
    }
  ASSERT_GT(uBar, 0u) << "no pixel of the bar's colour";
  // A band: wider than a third of the picture, at most 32 rows, and nearly
  // filled by the colour (a quad, not scattered pixels).
  EXPECT_GT(uRight - uLeft + 1, picture.uWidth / 3) << uLeft << ".." << uRight;
  EXPECT_LE(uBottom - uTop + 1, 32u) << uTop << ".." << uBottom;
  EXPECT_GE(uBar * 10, static_cast<size_t>(uRight - uLeft + 1) * (uBottom - uTop + 1) * 9) << uBar;
  // The bar stands at the GUI's horizontal middle, which the camera shows
  // at the picture's.
  EXPECT_NEAR((uLeft + uRight) / 2.0, picture.uWidth / 2.0, 8.0) << uLeft << ".." << uRight;
  // The entries' texts stand on the bar: within its rows, pixels far
  // lighter than its colour, with blue that it lacks (the texts are
  // 0xFFFFFFFF and 0xFFC4A0A0), where the bar would otherwise be whole.
  size_t uText = 0;
  for (unsigned y = uTop; y <= uBottom; ++y)
    for (unsigned x = uLeft; x <= uRight; ++x) {
      const unsigned rgb = picture.RGB(x, y);
      if (static_cast<int>(rgb >> 16) >= 0xB0 && static_cast<int>(rgb & 0xFF) >= 0x60) ++uText;
    }
  EXPECT_GE(uText, 8u) << "no text on the bar";
}

}  // namespace
