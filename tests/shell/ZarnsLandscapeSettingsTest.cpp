// The lobby's landscape settings as a person uses them with the keyboard,
// off screen: from the lobby's "Landscape" (under the theme's row) to the
// settings, which show the theme, land, size and buildings lists and the
// seed (the golden picture tests/shell/golden/LandscapeSettings.png); the
// third theme and the middle size are chosen, "Generate" grows a landscape
// of those settings at once, and Back returns to the lobby.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_landscape_settings {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// By the program's clock (a logic tick a frame from start-up; key codes:
// 28 Return, 200 Up, 205 Right, 208 Down). The start screen: Return; the
// home menu's "Local Match". In the lobby, whose focus starts on "Add
// Player": Return seats the keyboard's user, Down and Return a computer
// player; Right twice reaches the turn time's ">", six Downs "Landscape",
// Return opens the settings, their focus on the first theme ("Farm").
// Two Downs and Return choose the third theme; three Downs (the land's one
// row, "Small", "Medium") and Return the middle size; Right and Up reach
// "Generate", Return grows the landscape; Down reaches Back, Return leaves.
std::string Keys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kRight = 205, kDown = 208;
  std::string s = "clock program\n" + KeyPress(900, kReturn) + KeyPress(1500, kReturn);
  s += KeyPress(1800, kReturn) + KeyPress(1900, kDown) + KeyPress(2000, kReturn);
  s += KeyPress(2100, kRight) + KeyPress(2150, kRight);
  for (int i = 0; i < 6; ++i) s += KeyPress(2200 + 30 * i, kDown);
  s += KeyPress(2450, kReturn) + "2700 shot Landscape\n";
  s += KeyPress(2750, kDown) + KeyPress(2780, kDown) + KeyPress(2800, kReturn);
  for (int i = 0; i < 3; ++i) s += KeyPress(2850 + 30 * i, kDown);
  s += KeyPress(2950, kReturn);
  s += KeyPress(3050, kRight) + KeyPress(3100, kUp) + KeyPress(3200, kReturn);
  s += KeyPress(3550, kDown) + KeyPress(3600, kReturn) + "3700 quit\n";
  return s;
}

TEST(ZarnsLandscapeSettingsTest, APersonChoosesAThemeAndASizeAndGeneratesALandscapeOfThemInTheLobbysSettings) {
  // The placement seed is fixed: the lobby's landscape, and so the seed
  // the settings show, is the same on every run.
  ScratchData data("landscape_settings", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, Keys().c_str());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /QUITAFTER:" + shelltest::ScaledSeconds(300.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.Run({"/DRAWNBEFORESHOTS:30", "/UNDRAWNAFTERSHOTS"},
                                 {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                                 300.0 * shelltest::LoadFactor());
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  // The settings open over the lobby; the lists commit the person's
  // choices to the landscape's fields (the third theme of the themes'
  // table, the second size); the landscape grown from them is the third
  // theme's ("china") at the middle size; Back returns to the lobby.
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput, {"Flow scene 'Local Lobby' entered\n", "Flow scene 'Landscape Generator' entered\n",
                      "List 'LT_Theme' commits element 2 (13035, 3) to field 351, answered 1",
                      "List 'LT_Size' commits element 1 (13035, 2) to field 355, answered 1",
                      "RandomLandscapeGenerator: generated seed '", "(theme china, ", ", size 1, buildings ",
                      "Flow scene 'Local Lobby' entered again"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  // The settings read as words: their labels, the lists' entries and the
  // seed as text, over the page's own plate. The seed's digits differ from
  // run to run (the lobby's landscape takes a variation of its theme at
  // random), so the golden picture has their box painted out; the digits
  // themselves must be there.
  goldentest::Picture shot;
  ASSERT_TRUE(goldentest::ReadPicture(data.User() / "zarns" / "Screenshots" / "Landscape.bmp", shot));
  ASSERT_EQ(shot.uWidth, 800u);
  ASSERT_EQ(shot.uHeight, 600u);
  constexpr unsigned kSeedLeft = 380, kSeedTop = 422, kSeedRight = 545, kSeedBottom = 448;
  size_t uLit = 0;
  for (unsigned y = kSeedTop; y < kSeedBottom; ++y)
    for (unsigned x = kSeedLeft; x < kSeedRight; ++x) {
      uLit += (shot.RGB(x, y) & 0xFF) > 0xC0 ? 1u : 0u;
      for (size_t c = 0; c < 4; ++c) shot.rgba[(size_t{y} * shot.uWidth + x) * 4 + c] = c == 3 ? 0xFF : 0;
    }
  EXPECT_GT(uLit, 60u) << "no seed digits in the seed's box";
  const fs::path masked = fs::absolute("landscape_settings_masked.png");
  ASSERT_EQ(lodepng::encode(masked.string(), shot.rgba, shot.uWidth, shot.uHeight), 0u);
  goldentest::ExpectGoldenPicture(masked, "LandscapeSettings.png", "off_screen", 3, 0.005);
}

}  // namespace zarns_landscape_settings
