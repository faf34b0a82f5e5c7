// A person takes a weapon from the HUD's weapons panel with the mouse, in a
// window on the test's own X server: the first match's opening team is a
// person's, with bunker busters (the air strike a plane drops) in place of
// its grenades. The test puts the X pointer where the panel's homing
// missile cell will stand once the match has started; the key script's
// right click opens the panel, and once it has slid in a nudge of the mouse
// moves the focus to the cell under the pointer, the weapon's name under
// the cells following it. A left click there takes nothing (the team has
// no homing missiles: the cell is crossed out) and the panel stays; the
// mouse moved one cell to the left puts the focus on the bunker buster,
// whose left click takes it and closes the panel. The target cursor then
// follows the mouse and a third left click calls the bomb down, which bores
// into the land. The mouse's buttons and moves reach the match as the key script's
// lines at their ticks; the pointer's place on the screen is the X
// pointer's, as a person's mouse gives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/XvfbWindowPointer.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_panel_pointer_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr unsigned kWidth = 800, kHeight = 600;
// The homing missile's cell of the slid-in panel, in the window's pixels
// (the fifth row of cells, the third column); the bunker buster's is the
// cell to its left, 50 pixels (a mouse count a pixel) away.
constexpr int kHomingMissileX = 667, kHomingMissileY = 310;

// The panel's first cell, the bazooka's.
constexpr int kBazookaX = 567, kBazookaY = 201;

// The pixels of the focus frame's gold in a cell's box (the cell and its
// frame) about a point of the window.
unsigned GoldIn(const goldentest::Picture& picture, int iX, int iY) {
  unsigned uGold = 0;
  for (int y = iY - 17; y <= iY + 17; ++y)
    for (int x = iX - 29; x <= iX + 29; ++x) {
      if (x < 0 || y < 0 || x >= static_cast<int>(picture.uWidth) || y >= static_cast<int>(picture.uHeight)) continue;
      const unsigned c = picture.RGB(static_cast<unsigned>(x), static_cast<unsigned>(y));
      const unsigned r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (r > 170 && g > 120 && b < 90 && r > b + 100) ++uGold;
    }
  return uGold;
}

// The first match in an 800 x 600 window of the test's X server, played by
// the key script, with a picture of one tick (only the frames just before
// it drawn). The person's hand is on the mouse before the turn: the X
// pointer rests where the panel's homing missile cell will stand (bPlaced
// once it was put there). The run ends at the script's last line, a
// "mouse move 0 1".
RunResult RunWithThePointerOnTheHomingMissile(const test_support::XvfbServer& server, ScratchData& data,
                                              const std::string& strKeys, uint32_t uShotTick, bool& bPlaced) {
  data.Write("keys.txt", strKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  bPlaced = false;
  return data.RunUntil(
      {"/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/WIN", "/W:800", "/H:600",
       "/SCREENSHOTTICKS:" + std::to_string(uShotTick), "/DRAWNBEFORESHOTS:2", "/UNDRAWNAFTERSHOTS"},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY", "LP_NUM_THREADS=2"},
      900.0 * shelltest::LoadFactor(), [&](const std::string& strOutput) {
        if (!bPlaced && strOutput.find("BaseMatchLogic: match starts") != std::string::npos)
          bPlaced = test_support::PutThePointerInWindow(server.GetDisplay(), kWidth, kHeight, kHomingMissileX,
                                                          kHomingMissileY);
        return strOutput.find("Key script: mouse move 0 1 at tick ") != std::string::npos;
      });
}

bool MakeTheOpeningTeamAPersonsWithBunkerBusters(std::string& s) {
  return shelltest::MakeTheOpeningTeamAPersons(s, {{"Grenade", "BunkerBuster"}});
}

TEST(ZarnsPanelPointerTest, ALeftClickTakesTheWeaponUnderThePointerOnlyWhenTheTeamHasIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("panel_pointer_window");
  ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(data.Data(), &MakeTheOpeningTeamAPersonsWithBunkerBusters))
      << "the level could not be baked with a person's team";
  const std::string strKeys =
      "# tick key state\n"
      "930 mouse button right down\n934 mouse button right up\n"
      // The panel has slid in: a nudge, a click on the homing missile.
      "1000 mouse move 1 0\n"
      "1010 mouse button left down\n1016 mouse button left up\n"
      // One cell to the left, a click on the bunker buster.
      "1030 mouse move -50 0\n"
      "1040 mouse button left down\n1046 mouse button left up\n"
      // The first move wakes the target cursor; a click calls the bomb down.
      "1100 mouse move 1 0\n1110 mouse move 40 0\n"
      "1200 mouse button left down\n1206 mouse button left up\n"
      // The run is stopped at the script's last line.
      "1600 mouse move 0 1\n";
  // The picture of the focus on the cell under the pointer; only the frames
  // just before it are drawn.
  constexpr uint32_t kFocusTick = 1020;
  bool bPlaced = false;
  const RunResult run = RunWithThePointerOnTheHomingMissile(server, data, strKeys, kFocusTick, bPlaced);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bPlaced) << run.strOutput;
  const std::string& strLog = run.strOutput;
  EXPECT_NE(strLog.find("Qt started on platform \"xcb\""), std::string::npos) << strLog;
  shelltest::ExpectInOrder(
      strLog, {"Key script: mouse right up at tick ", "HUD weapons panel opens for team 1",
               "Key script: mouse move 1 0 at tick ",
               "HUD weapons panel: the focus is on HomingMissile",
               "Key script: mouse left up at tick ",
               "Key script: mouse move -50 0 at tick ",
               "HUD weapons panel: the focus is on BunkerBuster",
               "Key script: mouse left up at tick ",
               "LegacyWeapons: the weapons panel chose BunkerBuster",
               "Key script: mouse left down at tick ",
               "BaseGadget: creature 4 (team 1) uses BunkerBuster",
               "BunkerBusterPayload: team 1's BunkerBuster bores into the land"});
  // The click on the crossed-out cell took nothing: the first weapon the
  // panel chose is the bunker buster, after its own click (a window's line
  // may land a tick after the one it names: the lines are matched without
  // their ticks).
  const std::string strChose = "LegacyWeapons: the weapons panel chose ";
  EXPECT_EQ(strLog.find(strChose), strLog.find(strChose + "BunkerBuster")) << strLog;
  // Nobody else's turn came between: the computer's team had not played.
  EXPECT_EQ(strLog.find("(team 0) uses"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
  // The picture: the gold focus frame stands around the cell under the
  // pointer, not around the first cell, which had the focus when the panel
  // opened.
  goldentest::Picture picture;
  ASSERT_TRUE(goldentest::ReadPicture(data.User() / "zarns" / "Screenshots" / "Tick001020.png", picture)) << strLog;
  ASSERT_EQ(picture.uWidth, kWidth);
  ASSERT_EQ(picture.uHeight, kHeight);
  EXPECT_GT(GoldIn(picture, kHomingMissileX, kHomingMissileY), 100u);
  EXPECT_LT(GoldIn(picture, kBazookaX, kBazookaY), 10u);
}


// A person crafts with the mouse, in a match whose rules allow crafting and
// that gives each team five of every ingredient: the right click opens the
// panel, Tab shows its crafting page, a nudge and a left click on the
// homing missile's cell choose it (the page's three-button row names the
// homing missile and its one variation), and the pointer moved onto that
// row's second button and clicked crafts the variation. The cost is taken
// at once, the panel goes back to its weapons page and the first crafting
// slot above the cells shows the weapon being crafted, its cog turning
// (KeyScriptedPointerCraftTick001090.png).
bool MakeTheOpeningTeamAPersonsWhoMayCraftRichly(std::string& s) {
  const std::string strMatch = "    m_Match = Match\n    {\n";
  const size_t uMatch = s.find(strMatch);
  if (uMatch == std::string::npos || !shelltest::MakeTheOpeningTeamAPersons(s, {})) return false;
  std::string strRules = "        CraftingEnabled = bool\n        {\n            Value = true;\n        }\n";
  for (const char* pszIngredient : {"SpecialSauce", "DonkeyPaste", "BananaBombSeeds", "TearsOfAZarn"})
    strRules += std::string("        ") + pszIngredient + " = uint8\n        {\n            Value = 5;\n        }\n";
  s.insert(uMatch + strMatch.size(), strRules);
  return true;
}

// The crafting page's three-button row in the window's pixels: its second
// button, level with the fifth row of cells, 242 pixels left of the homing
// missile's cell.
constexpr int kSecondCraftButtonX = kHomingMissileX - 242;

// The key script's lines of the craft: the right click opens the panel, Tab
// shows the crafting page, a nudge and a click choose the homing missile,
// and a click on the row's second button crafts HomingClustile (the last
// line at tick 1056).
std::string CraftTheHomingClustileKeys() {
  return "# tick key state\n"
         "930 mouse button right down\n934 mouse button right up\n"
         // The crafting page (Tab), then the homing missile chosen.
         "1000 15 down\n1004 15 up\n"
         "1010 mouse move 1 0\n"
         "1020 mouse button left down\n1026 mouse button left up\n"
         // Onto the row's second button, a click crafts.
         "1040 mouse move " + std::to_string(kSecondCraftButtonX - kHomingMissileX - 1) + " 0\n"
         "1050 mouse button left down\n1056 mouse button left up\n";
}

// A window's run of the first match edited for a person's team that may
// craft richly (bPlaced as RunWithThePointerOnTheHomingMissile's).
RunResult RunACraftingPerson(const test_support::XvfbServer& server, ScratchData& data, const std::string& strKeys,
                             uint32_t uShotTick, bool& bPlaced) {
  bPlaced = false;
  if (!shelltest::EditFirstMatchAndRebake(data.Data(), &MakeTheOpeningTeamAPersonsWhoMayCraftRichly)) {
    ADD_FAILURE() << "the level could not be baked with a person's team that may craft";
    return RunResult();
  }
  return RunWithThePointerOnTheHomingMissile(server, data, strKeys, uShotTick, bPlaced);
}

TEST(ZarnsPanelPointerTest, ALeftClickOnACraftButtonCraftsTheChosenWeaponsVariationAndTakesItsCost) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("panel_pointer_craft");
  const std::string strKeys = CraftTheHomingClustileKeys() + "1120 mouse move 0 1\n";
  constexpr uint32_t kCraftedTick = 1090;
  bool bPlaced = false;
  const RunResult run = RunACraftingPerson(server, data, strKeys, kCraftedTick, bPlaced);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bPlaced) << run.strOutput;
  const std::string& strLog = run.strOutput;
  shelltest::ExpectInOrder(
      strLog, {"HUD weapons panel opens for team 1",
               "Tab 'BTN_Crafting' of group 1 selected, page 'MNU_CraftMode' shown",
               "HUD weapons panel: the focus is on HomingMissile",
               "HUD crafting page: HomingMissile chosen",
               "Key script: mouse left up at tick 1056",
               // HomingClustile costs 3 sauce, 1 paste, 2 seeds, 2 tears.
               "HUD crafting page: team 1 starts to craft HomingClustile, holding 2 sauce, 4 paste, 3 seeds, 3 tears",
               "HUD crafting slot 1: its cog turns, HomingClustile being crafted",
               "Tab 'BTN_Weapons' of group 1 selected, page 'MNU_WeaponsPage' shown"});
  EXPECT_EQ(strLog.find("may not craft"), std::string::npos) << strLog;
  // The clicks crafted and chose; they fired and took no weapon.
  EXPECT_EQ(strLog.find("LegacyWeapons: the weapons panel chose "), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
  goldentest::ExpectGoldenPicture(data.User() / "zarns" / "Screenshots" / "Tick001090.png",
                                  "KeyScriptedPointerCraftTick001090.png", "pointer craft", 8, 0.01);
}

// The same craft played to its end: the person crafts HomingClustile (two
// turns' work) in the first turn and closes the panel, the computer plays
// the second turn, and as the person's next turn opens the weapon is made.
// The panel opened by the person then shows it in the first crafting slot,
// its cog gone (KeyScriptedPointerCraftDoneTick004380.png).
TEST(ZarnsPanelPointerTest, ACraftStartedInOneTurnIsMadeTwoTurnsLaterAndItsSlotShowsTheWeapon) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("panel_pointer_craft_done");
  const std::string strKeys =
      CraftTheHomingClustileKeys() +
      // The panel closed; the turn runs out.
      "1100 mouse button right down\n1104 mouse button right up\n"
      // The person's next turn (the match's third): the panel again.
      "4300 mouse button right down\n4304 mouse button right up\n"
      "4400 mouse move 0 1\n";
  constexpr uint32_t kShownTick = 4380;
  bool bPlaced = false;
  const RunResult run = RunACraftingPerson(server, data, strKeys, kShownTick, bPlaced);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bPlaced) << run.strOutput;
  const std::string& strLog = run.strOutput;
  shelltest::ExpectInOrder(
      strLog, {"TurnLogic: turn 1, team 1",
               "HUD crafting page: team 1 starts to craft HomingClustile, holding 2 sauce, 4 paste, 3 seeds, 3 tears",
               "TurnLogic: turn 2, team 0", "TurnLogic: turn 3, team 1",
               "CraftingTask: team 1's HomingClustile is crafted",
               "Key script: mouse right up at tick 4304", "HUD weapons panel opens for team 1",
               // The open panel takes the made weapon as its pending one.
               "HUD weapons panel: HomingClustile crafted"});

  // Made once, two turns after it was started, not sooner.
  const std::string strMade = "CraftingTask: team 1's HomingClustile is crafted";
  const size_t uMade = strLog.find(strMade);
  EXPECT_GT(uMade, strLog.find("TurnLogic: turn 3, team 1")) << strLog;
  EXPECT_EQ(strLog.find(strMade, uMade + 1), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
  goldentest::ExpectGoldenPicture(data.User() / "zarns" / "Screenshots" / "Tick004380.png",
                                  "KeyScriptedPointerCraftDoneTick004380.png", "pointer craft done", 8, 0.01);
}

}  // namespace
}  // namespace zarns_panel_pointer_test
