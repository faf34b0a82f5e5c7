// The scheme screens as a person uses them with the keyboard, off screen.
// The lobby's "Schemes" (left of "Landscape") leads to the scheme list,
// which opens on the current scheme: the second of the game's schemes is
// chosen, then three names are typed into the scheme's name fields, each
// answered in its field's colour (the item's answer event, logged): the
// game scheme's own name into Save is refused, a new name into Save as new
// keeps the edited scheme as the player's own, the same name again is
// taken, a name with "[" is no name, and the player's scheme saved under
// its own name is kept over itself. Options lead to the scheme's options
// (the golden picture tests/shell/golden/SchemeOptions.png), where the
// turn time and the round time each take the value after the scheme's
// own, each writing the edited scheme; Back
// leads to the list again, which marks the player's scheme as edited (the
// golden picture tests/shell/golden/SchemeList.png), and Back again to the
// lobby. Rename, Delete and the limit of twenty player schemes are worked
// through the list's fields the same way, a scheme chosen in the list
// is the one the lobby shows, and a weapon's ammunition chosen in the
// scheme's weapons is the one the match's weapons panel shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_scheme_screens {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// By the program's clock (a logic tick a frame from start-up; scan codes:
// 28 Return, 200 Up, 203 Left, 205 Right, 208 Down, 14 Backspace; 50 M,
// 23 I, 49 N, 18 E, 26 "[", 45 X). The start screen, "Local Match" (its
// lobby opens with the keyboard's user seated), a computer seated; Right twice and six Downs reach
// "Landscape", Left "Schemes", Return opens the list on its current scheme
// ("Default"). Down and Return choose "Intermediate"; Right reaches Save,
// which shows the chosen scheme's name: Return, Return keeps it under that
// name. Down reaches Save as new, where each name is typed after Return
// and Backspaces: "mine"; "mine" again; "[x". Up reaches Save: "mine"
// typed keeps the player's scheme over itself. Five Downs pass Save as new,
// Rename, Revert and Delete to Options, Return opens the options on the
// turn time: Return opens its values, Down and Return choose the next one;
// Down reaches the round time, where the same chooses the next one; two
// Ups reach Back, Return returns to the list; Down reaches Back, Return
// returns to the lobby.
// The keys up to the scheme list, open on its current scheme ("Default"):
// the start screen, "Local Match" (the keyboard's user seated by the
// lobby), a computer seated; Right twice and six Downs reach "Landscape", Left "Schemes",
// Return opens the list.
// The tick the main menu's first key is written at in these scripts; the
// runs without a picture wait for the menu from there on.
constexpr int kMenuKeysFrom = 1500;
std::string ToTheSchemeList() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kLeft = 203, kRight = 205, kDown = 208;
  std::string s = "clock program\n" + KeyPress(900, kReturn) + KeyPress(1500, kReturn);
  s += KeyPress(1900, kDown) + KeyPress(2000, kReturn);
  s += KeyPress(2100, kRight) + KeyPress(2150, kRight);
  for (int i = 0; i < 6; ++i) s += KeyPress(2200 + 30 * i, kDown);
  s += KeyPress(2400, kLeft) + KeyPress(2450, kReturn);
  return s;
}

std::string Keys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kRight = 205, kDown = 208;
  std::string s = ToTheSchemeList();
  s += KeyPress(2750, kDown) + KeyPress(2800, kReturn);
  s += KeyPress(2850, kRight) + KeyPress(2900, kReturn) + KeyPress(2950, kReturn);
  s += KeyPress(3000, kDown);
  int iTick = 3050;
  const auto type = [&](const std::vector<int>& keys) {
    s += shelltest::TypeIntoField(iTick, keys, 16);
    s += KeyPress(iTick + 20, kReturn);
    iTick += 150;
  };
  type({50, 23, 49, 18});
  type({50, 23, 49, 18});
  type({26, 45});
  s += KeyPress(iTick, kUp);
  iTick += 50;
  type({50, 23, 49, 18});
  for (int i = 0; i < 5; ++i, iTick += 30) s += KeyPress(iTick, kDown);
  s += KeyPress(iTick, kReturn);
  iTick += 300;
  s += std::to_string(iTick) + " shot SchemeOptions\n";
  s += KeyPress(iTick + 50, kReturn) + KeyPress(iTick + 100, kDown) + KeyPress(iTick + 150, kReturn);
  s += KeyPress(iTick + 200, kDown) + KeyPress(iTick + 250, kReturn) + KeyPress(iTick + 300, kDown) +
       KeyPress(iTick + 350, kReturn);
  s += KeyPress(iTick + 400, kUp) + KeyPress(iTick + 450, kUp) + KeyPress(iTick + 500, kReturn);
  iTick += 800;
  s += std::to_string(iTick) + " shot SchemeList\n";
  s += KeyPress(iTick + 50, kDown) + KeyPress(iTick + 100, kReturn) + std::to_string(iTick + 300) + " quit\n";
  return s;
}

TEST(ZarnsSchemeScreensTest, APersonChoosesKeepsNamesAndEditsASchemeByKeys) {
  ScratchData data("scheme_screens", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(Keys()).c_str());
  const RunResult run = shelltest::RunKeyedNormalStart(data, {"/DRAWNBEFORESHOTS:30", "/UNDRAWNAFTERSHOTS"});
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {"Flow scene 'Local Lobby' entered\n", "Flow scene 'Scheme List' entered\n",
       "List 'LT_Schemes' commits element 1 (13006, 2) to field 8, answered 1",
       // A game scheme's copy under the game scheme's own name.
       "Scheme field of 'TXE_Save' answers with event 10",
       // A new name: kept as the player's own scheme.
       "Scheme field of 'TXE_SaveNew' answers with event 9",
       // The same name again: in use.
       "Scheme field of 'TXE_SaveNew' answers with event 12",
       // "[" is in no scheme's name.
       "Scheme field of 'TXE_SaveNew' answers with event 10",
       // The player's own scheme under its own name: kept over itself.
       "Scheme field of 'TXE_Save' answers with event 9", "Flow scene 'Scheme Options' entered\n",
       // The value after the scheme's own: 45 s after the intermediate
       // scheme's 30 s, a round of 20 minutes after its 15.
       "Drop-down 'DRP_TurnTime' commits element 3 (13006, 4) to field 9, answered 1",
       "Drop-down 'DRP_RoundTimer' commits element 3 (13006, 4) to field 10, answered 1",
       // The list, entered again, opens on the player's scheme, the fourth.
       "Flow scene 'Scheme List' entered again",
       "List 'LT_Schemes' opens on element 3 (13006, 4), its data's current entry",
       "Flow scene 'Local Lobby' entered again"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  // Each name kept or refused gets one answer, and there are no others.
  size_t uAnswers = 0;
  for (size_t u = run.strOutput.find("Scheme field of '"); u != std::string::npos;
       u = run.strOutput.find("Scheme field of '", u + 1))
    ++uAnswers;
  EXPECT_EQ(uAnswers, 5u) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
  const auto shots = data.User() / "zarns" / "Screenshots";
  goldentest::ExpectGoldenPicture(shots / "SchemeOptions.bmp", "SchemeOptions.png", "off_screen", 3, 0.005);
  goldentest::ExpectGoldenPicture(shots / "SchemeList.bmp", "SchemeList.png", "off_screen", 3, 0.005);
}

// Scan codes of letters; kLetters, the nineteen of q to p and a to l.
constexpr int kC = 46, kV = 47, kB = 48, kN = 49, kM = 50, kX = 45, kZ = 44, kE = 18, kD = 32,
              kO = 24, kU = 22, kR = 19, kS = 31, kI = 23;
const int kLetters[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38};

// From the list: Down and Return choose "Intermediate", Right reaches Save,
// Down Save as new: "mine", then "ours" are kept. Down reaches Rename:
// "mine" is taken, "zed" renames "ours". Two Downs reach Delete, Return
// deletes "zed" and the list's first scheme ("Default") is current. Two Ups
// reach Rename: "x" is refused (a game scheme keeps its name). Up reaches
// Save as new: 19 one-letter names are kept, the player's twentieth scheme
// with "mine"; a twentieth-first, "c", is past the limit. Up reaches Save:
// "v" is past the limit too. Two Downs reach Rename: "b" renames the current
// scheme (renaming adds none). Two Downs and Return delete it; three Ups
// reach Save as new, where "n" is kept again.
std::string LimitKeys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kRight = 205, kDown = 208;
  std::string s = ToTheSchemeList();
  s += KeyPress(2750, kDown) + KeyPress(2800, kReturn) + KeyPress(2850, kRight) + KeyPress(2950, kDown);
  int iTick = 3000;
  const auto type = [&](const std::vector<int>& keys) {
    s += shelltest::TypeIntoField(iTick, keys, 16);
    s += KeyPress(iTick + 20, kReturn);
    iTick += 150;
  };
  const auto press = [&](int iKey) {
    s += KeyPress(iTick, iKey);
    iTick += 50;
  };
  type({kM, kI, kN, kE});
  type({kO, kU, kR, kS});
  press(kDown);
  type({kM, kI, kN, kE});
  type({kZ, kE, kD});
  press(kDown);
  press(kDown);
  press(kReturn);
  press(kUp);
  press(kUp);
  type({kX});
  press(kUp);
  for (const int iLetter : kLetters) type({iLetter});
  type({kC});
  press(kUp);
  type({kV});
  press(kDown);
  press(kDown);
  type({kB});
  press(kDown);
  press(kDown);
  press(kReturn);
  press(kUp);
  press(kUp);
  press(kUp);
  type({kN});
  s += std::to_string(iTick + 100) + " quit\n";
  return s;
}

TEST(ZarnsSchemeScreensTest, RenameDeleteAndTheLimitOfTwentyPlayerSchemesByKeys) {
  ScratchData data("scheme_limit", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(LimitKeys(), kMenuKeysFrom).c_str());
  const RunResult run = shelltest::RunKeyedNormalStart(data, {});
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  std::vector<std::string> steps = {
      "Flow scene 'Scheme List' entered\n", "List 'LT_Schemes' commits element 1 (13006, 2) to field 8, answered 1",
      "Scheme field of 'TXE_SaveNew' answers with event 9", "Scheme field of 'TXE_SaveNew' answers with event 9",
      // Another of the player's schemes has the name.
      "Scheme field of 'TXE_Rename' answers with event 12", "Scheme field of 'TXE_Rename' answers with event 9",
      "Scheme 'zed' deleted: the player has 1 schemes of 2 before",
      // The current scheme is the game's own again.
      "Scheme field of 'TXE_Rename' answers with event 10"};
  for (size_t u = 0; u < std::size(kLetters); ++u) steps.push_back("Scheme field of 'TXE_SaveNew' answers with event 9");
  // Twenty: neither field stores another.
  steps.push_back("Scheme field of 'TXE_SaveNew' answers with event 13");
  steps.push_back("Scheme field of 'TXE_Save' answers with event 13");
  steps.push_back("Scheme field of 'TXE_Rename' answers with event 9");
  steps.push_back("Scheme 'b' deleted: the player has 19 schemes of 20 before");
  steps.push_back("Scheme field of 'TXE_SaveNew' answers with event 9");
  const size_t uAt = shelltest::ExpectInOrder(run.strOutput, steps);
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  size_t uAnswers = 0;
  for (size_t u = run.strOutput.find("Scheme field of '"); u != std::string::npos;
       u = run.strOutput.find("Scheme field of '", u + 1))
    ++uAnswers;
  EXPECT_EQ(uAnswers, 5u + std::size(kLetters) + 4u) << run.strOutput;
  // The refused names were never stored.
  EXPECT_EQ(run.strOutput.find("Scheme 'c'"), std::string::npos);
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

// A scheme chosen in the list is the lobby's: "Pro" chosen, Back leads to
// the lobby, which shows the scheme and its options (the golden picture
// tests/shell/golden/SchemeChosenLobby.png).
TEST(ZarnsSchemeScreensTest, TheLobbyShowsTheSchemeChosenInTheList) {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kRight = 205, kDown = 208;
  std::string strKeys = ToTheSchemeList();
  strKeys += KeyPress(2750, kDown) + KeyPress(2800, kDown) + KeyPress(2850, kReturn) + KeyPress(2900, kRight);
  for (int i = 0; i < 6; ++i) strKeys += KeyPress(2950 + 30 * i, kDown);
  strKeys += KeyPress(3200, kReturn) + "3500 shot SchemeChosenLobby\n3600 quit\n";
  ScratchData data("scheme_lobby", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(strKeys).c_str());
  const RunResult run = shelltest::RunKeyedNormalStart(data, {"/DRAWNBEFORESHOTS:30", "/UNDRAWNAFTERSHOTS"});
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput, {"Flow scene 'Scheme List' entered\n",
                      "List 'LT_Schemes' commits element 2 (13006, 3) to field 8, answered 1",
                      "Flow scene 'Local Lobby' entered again"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  const auto shots = data.User() / "zarns" / "Screenshots";
  goldentest::ExpectGoldenPicture(shots / "SchemeChosenLobby.bmp", "SchemeChosenLobby.png", "off_screen", 3, 0.005);
}

}  // namespace zarns_scheme_screens

namespace zarns_scheme_screens {

// The keys from the scheme list to the scheme's weapons: Right reaches
// Save, five Downs Options, Return opens the scheme options on the turn
// time; Up reaches Back, Left Weapons, and Return opens the weapons, on the
// first weapon's ammunition.
std::string FromTheListToTheWeapons(int iTick) {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kLeft = 203, kRight = 205, kDown = 208;
  std::string s = KeyPress(iTick, kRight);
  for (int i = 0; i < 5; ++i) s += KeyPress(iTick + 50 + 30 * i, kDown);
  s += KeyPress(iTick + 250, kReturn) + KeyPress(iTick + 400, kUp) + KeyPress(iTick + 450, kLeft) +
       KeyPress(iTick + 500, kReturn);
  return s;
}

// The value of a weapon's setting in the saved scheme, "" when missing.
std::string SavedWeaponSetting(const QebScript::Datum* pScheme, const char* pszWeapon, const char* pszKey) {
  const QebScript::Datum* pWeapon = pScheme ? pScheme->FindChild(pszWeapon) : nullptr;
  const QebScript::Datum* pValue = pWeapon ? pWeapon->FindChild(pszKey) : nullptr;
  return pValue && pValue->GetValueText() ? pValue->GetValueText() : "";
}

// The scheme's weapons are a list of the weapons panel's cells whose rows
// each hold three drop-downs. By keys (from the default scheme's copy):
// the bazooka's ammunition, Infinite, becomes the 9 above it; nine Downs
// walk the ammunition column to the last row shown, a tenth scrolls the list
// by one weapon (the fire punch comes in at the bottom, the bazooka leaves
// at the top), Right reaches the fire punch's delay, 0, which becomes 1 (the
// golden picture tests/shell/golden/SchemeWeapons.png: the rows from the
// grenade to the fire punch, its delay focused). Ten Ups scroll the bazooka
// back in, one more reaches Back: the scheme options, then the list, where
// the edited scheme is saved as new under "mine": the save holds both
// changes and the settings left alone.
TEST(ZarnsSchemeScreensTest, AWeaponsSettingsChosenInItsRowAreTheSchemesAndSavedWithIt) {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kLeft = 203, kRight = 205, kDown = 208;
  std::string strKeys = ToTheSchemeList() + FromTheListToTheWeapons(2750);
  int iTick = 3500;
  const auto press = [&](int iKey) {
    strKeys += KeyPress(iTick, iKey);
    iTick += 40;
  };
  press(kReturn);
  press(kUp);
  press(kReturn);
  for (int i = 0; i < 10; ++i) press(kDown);
  press(kRight);
  press(kReturn);
  press(kDown);
  press(kReturn);
  iTick += 200;
  strKeys += std::to_string(iTick) + " shot SchemeWeapons\n";
  iTick += 50;
  for (int i = 0; i < 11; ++i) press(kUp);
  press(kReturn);
  iTick += 200;
  // From Weapons, Right reaches Back: the list again.
  press(kRight);
  press(kReturn);
  iTick += 200;
  press(kLeft);
  press(kRight);
  press(kDown);
  strKeys += shelltest::TypeIntoField(iTick, {50, 23, 49, 18}, 16);
  strKeys += KeyPress(iTick + 20, kReturn);
  iTick += 300;
  strKeys += std::to_string(iTick) + " quit\n";
  ScratchData data("scheme_weapons", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(strKeys).c_str());
  const RunResult run = shelltest::RunKeyedNormalStart(data, {"/DRAWNBEFORESHOTS:30", "/UNDRAWNAFTERSHOTS"});
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {"Flow scene 'Scheme Options' entered\n", "Flow scene 'Scheme Weapons' entered\n",
       // The bazooka's row: "9", the entry before Infinite.
       "Drop-down 'DRP_Ammo[", "' commits element 9 (13006, 10) to field 43, answered 1",
       // The fire punch's row, scrolled in: delay 1.
       "Drop-down 'DRP_Delay[", "' commits element 1 (13006, 2) to field 44, answered 1",
       "Flow scene 'Scheme Options' entered again", "Flow scene 'Scheme List' entered again",
       "Scheme field of 'TXE_SaveNew' answers with event 9"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  // No other choice reached the scheme.
  size_t uCommits = 0;
  for (size_t u = run.strOutput.find("' commits element"); u != std::string::npos;
       u = run.strOutput.find("' commits element", u + 1))
    ++uCommits;
  EXPECT_EQ(uCommits, 2u) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;

  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file) << run.strOutput;
  const QebScript::Datum* pList = file->Find("MainData.SchemeList");
  ASSERT_NE(pList, nullptr) << run.strOutput;
  const QebScript::Datum* pMine = nullptr;
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i)
    if (shelltest::HoldsText(pList->GetChild(i)->FindChild("Name"), "mine")) pMine = pList->GetChild(i);
  ASSERT_NE(pMine, nullptr) << run.strOutput;
  EXPECT_EQ(SavedWeaponSetting(pMine, "Bazooka", "ammo"), "9");
  EXPECT_EQ(SavedWeaponSetting(pMine, "Bazooka", "delay"), "0");
  EXPECT_EQ(SavedWeaponSetting(pMine, "FirePunch", "delay"), "1");
  EXPECT_EQ(SavedWeaponSetting(pMine, "FirePunch", "ammo"), "255");
  EXPECT_EQ(SavedWeaponSetting(pMine, "Grenade", "ammo"), "255");
  const auto shots = data.User() / "zarns" / "Screenshots";
  goldentest::ExpectGoldenPicture(shots / "SchemeWeapons.bmp", "SchemeWeapons.png", "off_screen", 3, 0.005);
}

// A weapon's setting chosen in the lobby's scheme weapons is the match's.
// By keys, on the scheme weapons: Return opens the bazooka's ammunition,
// Up steps to the 9 above Infinite and Escape closes the list unchosen:
// the page stays and nothing is committed. Return opens it again (on the
// row last stepped to) and Return chooses the 9. Up reaches Back: the
// scheme options, Right and Return the list, Right and six Downs its Back,
// Return the lobby (the focus on "Schemes"), Left twice "Add Pad Player",
// two Ups "Start Match", Return starts the match. In the keyboard team's
// turn (the second) right Shift opens the HUD's weapons panel on the
// bazooka, which shows the 9 rounds chosen in the lobby.
TEST(ZarnsSchemeScreensTest, AWeaponsAmmunitionChosenInTheLobbyIsTheMatchsAndEscapeClosesADropDownUnchosen) {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kEscape = 1, kUp = 200, kLeft = 203, kRight = 205, kDown = 208, kRightShift = 54;
  std::string strKeys = ToTheSchemeList() + FromTheListToTheWeapons(2750);
  int iTick = 3500;
  const auto press = [&](int iKey) {
    strKeys += KeyPress(iTick, iKey);
    iTick += 40;
  };
  press(kReturn);
  press(kUp);
  press(kEscape);
  iTick += 250;
  const int iReopen = iTick;
  press(kReturn);
  press(kReturn);
  press(kUp);
  press(kReturn);
  iTick += 200;
  press(kRight);
  press(kReturn);
  iTick += 200;
  press(kRight);
  for (int i = 0; i < 6; ++i) press(kDown);
  press(kReturn);
  iTick += 200;
  press(kLeft);
  press(kLeft);
  press(kUp);
  press(kUp);
  press(kReturn);
  strKeys += KeyPress(8300, kRightShift) + "8500 quit\n";
  ScratchData data("scheme_weapons_match", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(strKeys, kMenuKeysFrom).c_str());
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  const RunResult run = shelltest::RunKeyedNormalStart(data, {});
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const std::string& strLog = run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      strLog, {"Flow scene 'Scheme Weapons' entered\n", "Key script: key 1 up at tick",
               "Key script: key 28 down " + shelltest::AtMenuTick(strLog, iReopen, kMenuKeysFrom),
               "Drop-down 'DRP_Ammo[", "' commits element 9 (13006, 10) to field 43, answered 1",
               "Flow scene 'Scheme Options' entered again", "Flow scene 'Scheme List' entered again",
               "Flow scene 'Local Lobby' entered again", "the match starts with 2 players, lobby type 5",
               "TurnLogic: turn 2, team 0", "HUD weapons panel opens for team 0",
               "HUD weapons panel: the focus is on Bazooka (ammunition \"9\", "});
  EXPECT_NE(uAt, std::string::npos) << strLog;
  // Escape neither chose the stepped-to row nor left the page: the one
  // commit and the one way back come after the reopening.
  const size_t uEscape = strLog.find("Key script: key 1 down at tick");
  const size_t uReopen =
      strLog.find("Key script: key 28 down " + shelltest::AtMenuTick(strLog, iReopen, kMenuKeysFrom));
  ASSERT_NE(uEscape, std::string::npos);
  ASSERT_NE(uReopen, std::string::npos);
  EXPECT_EQ(strLog.find("' commits element"), strLog.find("' commits element", uReopen)) << strLog;
  EXPECT_EQ(strLog.find("' commits element", strLog.find("' commits element", uReopen) + 1), std::string::npos)
      << strLog;
  EXPECT_GT(strLog.find("Flow scene 'Scheme Options' entered again"), uReopen) << strLog;
}

}  // namespace zarns_scheme_screens
