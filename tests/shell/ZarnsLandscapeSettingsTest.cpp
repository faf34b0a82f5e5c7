// The lobby's landscape settings as a person uses them with the keyboard,
// off screen. The lobby grows a large farm landscape from its seed; its
// "Landscape" (under the theme's row) leads to the settings, which open on
// that landscape's own entries (the farm, the large size, no buildings) and
// show the theme, land, size and buildings lists and the seed's field (the
// golden picture tests/shell/golden/LandscapeSettings.png, with the user
// levels' heading under Back and their picture's empty frame above
// "Generate": no store here, so no level is listed); opening writes
// nothing. The third theme and the middle size are chosen and committed,
// "Generate" grows a landscape at once, and Back returns to the lobby.
// Without a seed, the lobby's own landscape (the beach, by the fixed
// placement seed) is the theme the settings open on, and "Generate" grows a
// landscape of the theme chosen there. Then seeds typed into the field by
// keys, each growing its landscape; and a seed typed there that the match
// the lobby starts then bakes and plays, the same in two runs.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/PlaybackFindings.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/WorkshopLevels.h"
#include "tests/shell/XvfbWindowPointer.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/XvfbServer.h"

namespace zarns_landscape_settings {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// By the program's clock (a logic tick a frame from start-up; key codes:
// 28 Return, 200 Up, 205 Right, 208 Down). The start screen: Return; the
// home menu's "Local Match". In the lobby, which opens with the keyboard's
// user seated and whose focus starts on "Add Player": Down and Return seat
// a computer player; Right twice reaches the turn time's ">", six Downs "Landscape",
// Return opens the settings, their focus on the current theme ("Farm", the
// first). Two Downs and Return choose the third theme; two Downs (the land's
// one row, then the size list on its current "Large"), Up ("Medium") and
// Return the middle size; Right and Up reach "Generate", Return grows the
// landscape; Down reaches Back, Return leaves.
// The tick the main menu's first key is written at in these scripts; the
// runs without a picture wait for the menu from there on.
constexpr int kMenuKeysFrom = 1500;
std::string Keys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kRight = 205, kDown = 208;
  std::string s = "clock program\n" + KeyPress(900, kReturn) + KeyPress(1500, kReturn);
  s += KeyPress(1900, kDown) + KeyPress(2000, kReturn);
  s += KeyPress(2100, kRight) + KeyPress(2150, kRight);
  for (int i = 0; i < 6; ++i) s += KeyPress(2200 + 30 * i, kDown);
  s += KeyPress(2450, kReturn) + "2700 shot Landscape\n";
  s += KeyPress(2750, kDown) + KeyPress(2780, kDown) + KeyPress(2800, kReturn);
  s += KeyPress(2850, kDown) + KeyPress(2880, kDown) + KeyPress(2910, kUp);
  s += KeyPress(2950, kReturn);
  s += KeyPress(3050, kRight) + KeyPress(3100, kUp) + KeyPress(3200, kReturn);
  s += KeyPress(3550, kDown) + KeyPress(3600, kReturn) + "3700 quit\n";
  return s;
}

// The program's normal start with a key script, its placement seed fixed
// (the keys from iMenuFrom on wait for the menu: WaitForTheStartScreen).
RunResult RunWithKeys(ScratchData& data, const std::string& strKeys, const std::vector<std::string>& args,
                      int iMenuFrom = 0) {
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(strKeys, iMenuFrom).c_str());
  return shelltest::RunKeyedNormalStart(data, args);
}

// The farm (theme field 1) with world seed 777, the large size (field 2 at
// bit 43) and no buildings.
constexpr const char* kLargeFarmSeed = "17596481012489";

TEST(ZarnsLandscapeSettingsTest,
     TheSettingsOpenOnTheLobbysLargeLandscapeAndAPersonCommitsAThemeAndASizeAndGenerates) {
  // The lobby's landscape grows from a seed and the placement seed is
  // fixed: the landscape, and so the settings and the seed they show, are
  // the same on every run.
  ScratchData data("landscape_settings", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(Keys()).c_str());
  shelltest::SetUserSeed(data, kLargeFarmSeed);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /QUITAFTER:" +
                                shelltest::ScaledSeconds(300.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.Run({"/DRAWNBEFORESHOTS:30", "/UNDRAWNAFTERSHOTS"},
                                 {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                                 300.0 * shelltest::LoadFactor());
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  // The settings open over the lobby on the large farm's size (its theme,
  // land type and buildings are the lists' first entries); the lists commit
  // the person's choices to the landscape's fields (the third theme of the
  // themes' table, the second size); "Generate" grows a landscape (under the
  // seed option, the seed's own); Back returns to the lobby.
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {"Flow scene 'Local Lobby' entered\n", "(theme farm, world seed 777, size 2, buildings off)",
       "Flow scene 'Landscape Generator' entered\n",
       "List 'LT_Size' opens on element 2 (13035, 3), its data's current entry",
       "List 'LT_Theme' commits element 2 (13035, 3) to field 351, answered 1",
       "List 'LT_Size' commits element 1 (13035, 2) to field 355, answered 1",
       "RandomLandscapeGenerator: generated seed '", "Flow scene 'Local Lobby' entered again"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  // Opening on the landscape's entries is no choice: nothing is committed
  // before the person's keys and no landscape grows but the lobby's and the
  // one "Generate" asks for.
  const size_t uOpened = run.strOutput.find("Flow scene 'Landscape Generator' entered\n");
  ASSERT_NE(uOpened, std::string::npos);
  EXPECT_EQ(run.strOutput.rfind("List '", run.strOutput.find(" commits element ", uOpened)),
            run.strOutput.find("List 'LT_Theme' commits element"))
      << run.strOutput;
  size_t uGrown = 0;
  for (size_t u = run.strOutput.find("RandomLandscapeGenerator: generated seed"); u != std::string::npos;
       u = run.strOutput.find("RandomLandscapeGenerator: generated seed", u + 1))
    ++uGrown;
  EXPECT_EQ(uGrown, 2u) << run.strOutput;
  // The settings read as words: their labels, the lists' entries and the
  // seed as text in its field's box, over the page's own plate. The seed's
  // digits differ from run to run (the lobby's landscape takes a variation
  // of its theme at random), so the golden picture has them painted over
  // in the box's own colour (as its right end shows it); the digits
  // themselves must be there.
  goldentest::Picture shot;
  ASSERT_TRUE(goldentest::ReadPicture(data.User() / "zarns" / "Screenshots" / "Landscape.bmp", shot));
  ASSERT_EQ(shot.uWidth, 800u);
  ASSERT_EQ(shot.uHeight, 600u);
  constexpr unsigned kSeedLeft = 359, kSeedTop = 422, kSeedRight = 566, kSeedBottom = 445;
  const size_t uBox = (size_t{(kSeedTop + kSeedBottom) / 2} * shot.uWidth + kSeedRight - 1) * 4;
  const std::vector<unsigned char> box(shot.rgba.begin() + static_cast<std::ptrdiff_t>(uBox),
                                       shot.rgba.begin() + static_cast<std::ptrdiff_t>(uBox + 4));
  size_t uLit = 0;
  for (unsigned y = kSeedTop; y < kSeedBottom; ++y)
    for (unsigned x = kSeedLeft; x < kSeedRight; ++x) {
      uLit += (shot.RGB(x, y) & 0xFF) > box[2] + 0x30u ? 1u : 0u;  // well above the box's own blue
      for (size_t c = 0; c < 4; ++c) shot.rgba[(size_t{y} * shot.uWidth + x) * 4 + c] = box[c];
    }
  EXPECT_GT(uLit, 60u) << "no seed digits in the seed's box";
  const fs::path masked = fs::absolute("landscape_settings_masked.png");
  ASSERT_EQ(lodepng::encode(masked.string(), shot.rgba, shot.uWidth, shot.uHeight), 0u);
  goldentest::ExpectGoldenPicture(masked, "LandscapeSettings.png", "off_screen", 3, 0.005);
}

// The settings as above, then the seed typed by keys (scan codes: 2 to 10
// the digits 1 to 9, 14 Backspace, 1 Escape, 44 Z, 18 E, 32 D). From the
// first theme nine Downs pass the lists' rows (two more themes, the land,
// three sizes, two kinds of buildings) to the seed's field; each Return
// there starts the typing, Backspaces clear what the field shows, and
// Return after the typed seed grows its landscape. The
// seeds: "4242"; "zed" (not a number: its hash is the seed); twenty 9s
// (beyond the largest 64-bit number: read modulo 2^64); "4242" again; then
// "77" thrown away by Escape. Right reaches Back, Return leaves.
std::string SeedKeys() {
  using shelltest::KeyPress;
  constexpr int kEscape = 1, kReturn = 28, kRight = 205, kDown = 208;
  std::string s = Keys().substr(0, Keys().find("2700 shot"));
  for (int i = 0; i < 9; ++i) s += KeyPress(2700 + 30 * i, kDown);
  int iTick = 3000;
  const auto type = [&](const std::vector<int>& keys) { s += shelltest::TypeIntoField(iTick, keys, 24); };
  const std::vector<int> k4242 = {5, 3, 5, 3};
  for (const std::vector<int>& seed :
       {k4242, std::vector<int>{44, 18, 32}, std::vector<int>(20, 10), k4242}) {
    type(seed);
    s += KeyPress(iTick + 20, kReturn);
    iTick += 450;
  }
  type({8, 8});
  s += KeyPress(iTick + 20, kEscape);
  iTick += 300;
  s += KeyPress(iTick, kRight) + KeyPress(iTick + 50, kReturn) + std::to_string(iTick + 250) + " quit\n";
  return s;
}

// A generated line's figures: what follows its seed's quote (theme, world
// seed, size, buildings, pieces and tree checksum).
std::string GeneratedFigures(const std::string& strOutput, size_t uAt) {
  const size_t uQuote = strOutput.find("' (", uAt);
  const size_t uEnd = strOutput.find('\n', uAt);
  return uQuote == std::string::npos || uQuote > uEnd ? std::string()
                                                      : strOutput.substr(uQuote, uEnd - uQuote);
}

TEST(ZarnsLandscapeSettingsTest, ASeedTypedInTheSettingsGrowsItsLandscapeAndTheSameSeedTheSameLandscape) {
  ScratchData data("landscape_seed", ScratchData::Copy::kHardLinks);
  const RunResult run = RunWithKeys(data, SeedKeys(), {}, kMenuKeysFrom);
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const std::string kGenerated = "RandomLandscapeGenerator: generated seed '";
  const size_t uSettings = run.strOutput.find("Flow scene 'Landscape Generator' entered\n");
  ASSERT_NE(uSettings, std::string::npos) << run.strOutput;
  // Every seed typed and ended by Return grows its own landscape, in the
  // order typed; the text that is no number and the number too large for
  // 64 bits are seeds as well.
  std::vector<size_t> seeds;
  size_t uAt = uSettings;
  for (const char* pszSeed : {"4242", "zed", "99999999999999999999", "4242"}) {
    uAt = run.strOutput.find(kGenerated + pszSeed + "' (", uAt);
    ASSERT_NE(uAt, std::string::npos) << pszSeed << "\n" << run.strOutput;
    seeds.push_back(uAt++);
  }
  // The same seed typed twice gives the same landscape: the same theme,
  // world seed, size, buildings, pieces and tree checksum.
  EXPECT_FALSE(GeneratedFigures(run.strOutput, seeds[0]).empty());
  EXPECT_EQ(GeneratedFigures(run.strOutput, seeds[0]), GeneratedFigures(run.strOutput, seeds[3]));
  EXPECT_NE(GeneratedFigures(run.strOutput, seeds[0]), GeneratedFigures(run.strOutput, seeds[1]));
  // Escape threw "77" away: no landscape of it, nothing grown after the
  // last "4242", and Back still leads to the lobby.
  EXPECT_EQ(run.strOutput.find(kGenerated + "77"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(kGenerated, seeds[3] + 1), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Flow scene 'Local Lobby' entered again", seeds[3]), std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

// Without a seed the lobby grows a landscape of the beach (its theme comes
// from the fixed placement seed, its size from the draw of the moment). The
// settings open on the beach, the second theme: one Down and Return choose
// the third, Right reaches "Generate", whose Return grows a landscape of the
// chosen theme at the lobby's size; Down and Return leave by Back.
std::string ThemeKeys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kRight = 205, kDown = 208;
  std::string s = "clock program\n" + KeyPress(900, kReturn) + KeyPress(1500, kReturn);
  s += KeyPress(1900, kDown) + KeyPress(2000, kReturn);
  s += KeyPress(2100, kRight) + KeyPress(2150, kRight);
  for (int i = 0; i < 6; ++i) s += KeyPress(2200 + 30 * i, kDown);
  s += KeyPress(2450, kReturn);
  s += KeyPress(2750, kDown) + KeyPress(2800, kReturn);
  s += KeyPress(3050, kRight) + KeyPress(3200, kReturn);
  s += KeyPress(3550, kDown) + KeyPress(3600, kReturn) + "3700 quit\n";
  return s;
}

TEST(ZarnsLandscapeSettingsTest,
     WithoutASeedTheSettingsOpenOnTheLobbysThemeAndGenerateGrowsTheChosenThemeAtTheLobbysSize) {
  ScratchData data("landscape_settings_theme");
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(ThemeKeys(), kMenuKeysFrom).c_str());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /QUITAFTER:" +
                                shelltest::ScaledSeconds(300.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.Run({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                                 300.0 * shelltest::LoadFactor());
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {"Flow scene 'Local Lobby' entered\n", "(theme beach, ", "Flow scene 'Landscape Generator' entered\n",
       "List 'LT_Theme' opens on element 1 (13035, 2), its data's current entry",
       "List 'LT_Theme' commits element 2 (13035, 3) to field 351, answered 1",
       "RandomLandscapeGenerator: generated seed '", "(theme china, ",
       "Flow scene 'Local Lobby' entered again"});
  ASSERT_NE(uAt, std::string::npos) << run.strOutput;
  // The size is the lobby's landscape's, whichever it drew: opening the
  // settings on it did not change it.
  const auto SizeOf = [&run](size_t uFrom) {
    const size_t u =
        run.strOutput.find(", size ", run.strOutput.find("RandomLandscapeGenerator: generated seed", uFrom));
    return u == std::string::npos ? std::string() : run.strOutput.substr(u, 8);
  };
  const size_t uFirst = run.strOutput.find("RandomLandscapeGenerator: generated seed");
  const size_t uSecond = run.strOutput.find("RandomLandscapeGenerator: generated seed", uFirst + 1);
  ASSERT_NE(uSecond, std::string::npos) << run.strOutput;
  EXPECT_EQ(SizeOf(uSecond), SizeOf(uFirst)) << run.strOutput;
  const size_t uOpened = run.strOutput.find("Flow scene 'Landscape Generator' entered");
  EXPECT_EQ(run.strOutput.rfind("List '", run.strOutput.find(" commits element ", uOpened)),
            run.strOutput.find("List 'LT_Theme' commits element"))
      << run.strOutput;
}

// The settings as above, the seed "4242" typed into the field and grown;
// Right and Return leave by Back. In the lobby (its focus back on
// "Landscape") Left reaches "Schemes", Left again the theme's "<", a third
// Left "Add Pad Player", two Ups "Start Match" (past "Round 1", which takes
// no focus), and Return starts the match.
std::string SeedAndStartKeys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kLeft = 203, kRight = 205, kDown = 208;
  std::string s = Keys().substr(0, Keys().find("2700 shot"));
  for (int i = 0; i < 9; ++i) s += KeyPress(2700 + 30 * i, kDown);
  int iTick = 3000;
  s += shelltest::TypeIntoField(iTick, {5, 3, 5, 3}, 24);
  s += KeyPress(iTick + 20, kReturn);
  iTick += 450;
  s += KeyPress(iTick, kRight) + KeyPress(iTick + 50, kReturn);
  iTick += 300;
  s += KeyPress(iTick, kLeft) + KeyPress(iTick + 50, kLeft) + KeyPress(iTick + 100, kLeft) +
       KeyPress(iTick + 150, kUp) + KeyPress(iTick + 200, kUp) + KeyPress(iTick + 250, kReturn);
  return s;
}

// The road from the seed typed to the match's first turn, the tick sums
// written to a file; the run ends once the match is entered.
RunResult RunSeedToTheMatch(ScratchData& data, std::vector<std::string>& tickSums) {
  shelltest::PrepareNormalStart(data,
                                shelltest::WaitForTheStartScreen(SeedAndStartKeys(), kMenuKeysFrom).c_str());
  const fs::path sums = data.Root() / "ticksums.txt";
  // No quit time of its own (shelltest::WriteStoppedFrontEndKeysStart says
  // why): the wait stops the run.
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /TICKSUMS:" + sums.string() +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  RunResult run =
      data.RunUntil({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                    300.0 * shelltest::LoadFactor(), [](const std::string& strOutput) {
                      return strOutput.find("Flow scene 'Main Game' entered") != std::string::npos;
                    });
  tickSums = shelltest::ReadLines(sums.string().c_str());
  return run;
}

// The line of the run's output that holds the text, from the text on.
std::string LineFrom(const std::string& strOutput, size_t uFrom, const char* pszText) {
  const size_t uAt = strOutput.find(pszText, uFrom);
  if (uAt == std::string::npos) return std::string();
  return strOutput.substr(uAt, strOutput.find('\n', uAt) - uAt);
}

TEST(ZarnsLandscapeSettingsTest, TheSeedTypedInTheSettingsIsTheMatchsLandscapeBakedAndPlayedAlikeInTwoRuns) {
  ScratchData first("landscape_seed_match_a", ScratchData::Copy::kHardLinks),
      second("landscape_seed_match_b", ScratchData::Copy::kHardLinks);
  std::vector<std::string> firstSums, secondSums;
  RunResult secondRun;
  std::thread other([&] { secondRun = RunSeedToTheMatch(second, secondSums); });
  const RunResult firstRun = RunSeedToTheMatch(first, firstSums);
  other.join();
  ASSERT_FALSE(firstRun.bHung) << firstRun.HowFar() << firstRun.strOutput;
  ASSERT_FALSE(secondRun.bHung) << secondRun.HowFar() << secondRun.strOutput;
  // The typed seed grows the landscape the lobby's start bakes: the rules
  // agree, so the loading scene never grows another; the bake has land and
  // the match enters its first turn.
  const size_t uGrown = shelltest::ExpectInOrder(
      firstRun.strOutput,
      {"Flow scene 'Landscape Generator' entered\n", "RandomLandscapeGenerator: generated seed '4242' (",
       "Flow scene 'Local Lobby' entered again", "UICB_Scene_LocalLobby: the match starts with 2 players",
       "Flow scene 'Loading Random Landscape' entered", "the generated landscape is baked (",
       "TurnLogic: turn 1,", "Flow scene 'Main Game' entered"});
  ASSERT_NE(uGrown, std::string::npos);
  const size_t uSeed = firstRun.strOutput.find("generated seed '4242' (");
  EXPECT_EQ(firstRun.strOutput.find("RandomLandscapeGenerator: generated seed", uSeed + 1), std::string::npos)
      << firstRun.strOutput;
  EXPECT_EQ(firstRun.strOutput.find("re-generating"), std::string::npos) << firstRun.strOutput;
  EXPECT_EQ(LineFrom(firstRun.strOutput, 0, "the generated landscape is baked (").find(" 0 land pixels"),
            std::string::npos);
  // The second run grew, baked and played the same: the same landscape, land
  // pixel count and first turn, and the same sums at every tick both runs
  // reached.
  for (const char* pszLine : {"RandomLandscapeGenerator: generated seed '4242' (",
                              "the generated landscape is baked (", "TurnLogic: turn 1,"}) {
    const std::string strFirst = LineFrom(firstRun.strOutput, 0, pszLine);
    ASSERT_NE(strFirst, "") << pszLine << "\n" << firstRun.strOutput;
    EXPECT_EQ(LineFrom(secondRun.strOutput, 0, pszLine), strFirst);
  }
  const size_t uTicks = std::min(firstSums.size(), secondSums.size());
  ASSERT_GT(uTicks, 0u);
  EXPECT_TRUE(std::equal(firstSums.begin(), firstSums.begin() + static_cast<std::ptrdiff_t>(uTicks),
                         secondSums.begin()));
  EXPECT_EQ(firstRun.strOutput.find("AddressSanitizer"), std::string::npos) << firstRun.strOutput;
}

// The user-made levels the program's store user is subscribed to are the
// settings' last list, under Back: against a loopback store service whose
// workshop holds a landscape and then a level ("Hill", item 202), the list
// shows the level alone, by its title, at its place among the subscribed
// items (the second). From the first theme, Right reaches "Generate", two
// Downs pass Back into the list, Return chooses "Hill": it is the lobby's
// landscape, the seed's field reads "Custom" and the level's preview (a
// picture of the test's in the installed levels' folder, an orange field
// with a green band) shows above "Generate". Up and Return leave by Back.
// The row of "Hill" pressed: its element (13035, 2) through the row's own
// field (0x27C).
constexpr const char* kUserLevelRowPressed =
    "List 'LT_UserLevel' presses row 0 (13035, 2) of field 636, answered 1";

std::string UserLevelKeys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kRight = 205, kDown = 208;
  std::string s = Keys().substr(0, Keys().find("2700 shot"));
  s += KeyPress(2750, kRight) + KeyPress(2800, kDown) + KeyPress(2850, kDown) + KeyPress(2900, kReturn);
  s += "3100 shot UserLevel\n";
  s += KeyPress(3150, kUp) + KeyPress(3200, kReturn) + "3400 quit\n";
  return s;
}

// The store's two workshop items, a landscape ("Dunes", 101) and a level
// ("Hill", 202), both subscribed by the program (the service's first user).
void SubscribeToDunesAndHill(const test_support::StoreServiceProcess& service) {
  shelltest::SubscribeToWorkshopItems(
      service, {{101, "Dunes", "Landscape", "dunes.lnd"}, {202, "Hill", "Level", "hill.ugc"}});
}

TEST(ZarnsLandscapeSettingsTest,
     TheSubscribedUserLevelsAreListedByTitleAndAChoiceIsTheLobbysLandscapeWithItsPicture) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  SubscribeToDunesAndHill(service);
  ScratchData data("landscape_user_level", ScratchData::Copy::kHardLinks);
  // The level's installed preview: orange, with a green band across its
  // middle third.
  constexpr unsigned kW = 64, kH = 36;
  std::vector<unsigned char> preview(size_t{kW} * kH * 4);
  for (unsigned y = 0; y < kH; ++y)
    for (unsigned x = 0; x < kW; ++x) {
      const bool bBand = y >= kH / 3 && y < 2 * kH / 3;
      const unsigned char rgba[4] = {static_cast<unsigned char>(bBand ? 0x20 : 0xF0),
                                     static_cast<unsigned char>(bBand ? 0xC0 : 0x80), 0x10, 0xFF};
      std::copy(rgba, rgba + 4, preview.begin() + static_cast<std::ptrdiff_t>((size_t{y} * kW + x) * 4));
    }
  fs::create_directories(data.Data() / "WorkshopLevels");
  ASSERT_EQ(lodepng::encode((data.Data() / "WorkshopLevels" / "202.png").string(), preview, kW, kH), 0u);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(UserLevelKeys()).c_str());
  shelltest::SetUserSeed(data, kLargeFarmSeed);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /QUITAFTER:" +
                                shelltest::ScaledSeconds(300.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.Run({"/DRAWNBEFORESHOTS:30", "/UNDRAWNAFTERSHOTS"},
                                 {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2",
                                  "ZARNS_STORE_SOCKET=" + service.GetSocket()},
                                 300.0 * shelltest::LoadFactor());
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  // The subscriptions were listed before the settings opened; the list
  // holds the level alone, at the second item's place; its Return presses
  // the level's row, which makes it the lobby's landscape (the row's field
  // answers, then the list logs the press) in place of the list's own
  // commit; Back returns to the lobby.
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {"UGCStartupSync: 2 subscribed items listed", "Flow scene 'Landscape Generator' entered\n",
       "Landscape settings: the user level \"Hill\" (item 202) is the lobby's landscape",
       kUserLevelRowPressed, "Flow scene 'Local Lobby' entered again"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("List 'LT_UserLevel' commits element"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("the user level \"Dunes\""), std::string::npos) << run.strOutput;
  // The picture: the list's "Hill" in the focus gold, "Custom" in the
  // seed's field, the preview above "Generate" (its orange and its green
  // band, which nothing else on the page is drawn in).
  goldentest::Picture shot;
  ASSERT_TRUE(goldentest::ReadPicture(data.User() / "zarns" / "Screenshots" / "UserLevel.bmp", shot));
  const unsigned char kOrange[3] = {0xF0, 0x80, 0x10}, kGreen[3] = {0x20, 0xC0, 0x10};
  EXPECT_GT(goldentest::CountColour(shot, kOrange), 1500u);
  EXPECT_GT(goldentest::CountColour(shot, kGreen), 700u);
  const fs::path picture = fs::absolute("landscape_user_level.png");
  ASSERT_EQ(lodepng::encode(picture.string(), shot.rgba, shot.uWidth, shot.uHeight), 0u);
  goldentest::ExpectGoldenPicture(picture, "LandscapeUserLevel.png", "off_screen", 3, 0.005);
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

// The subscribed level "Hill" (item 202) installed in the levels' folder: a
// copy of the first mission's world.
void InstallHill(const ScratchData& data) {
  shelltest::InstallWorkshopLevel(data, 202, "Hill", "Missions/FirstWorld.bkw");
}

// "Hill" installed and chosen as above (its row pressed) and Back taken,
// the lobby's start (Left three times to "Add Pad Player", two Ups "Start
// Match", Return) loads that level in the random landscape loading scene,
// grows and bakes no landscape, and the match plays its first turns on it,
// recorded. The recording keeps the level it was made on: played back
// headless as a random landscape lobby's recording is (the options bake the
// world at load from the seed text), the match is played on "Hill" again,
// tick for tick, without a desync; where "Hill" is not installed the
// playback says so and plays no match on another world.
TEST(ZarnsLandscapeSettingsTest, AChosenUserLevelIsTheWorldTheLobbysMatchLoadsAndPlays) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  SubscribeToDunesAndHill(service);
  ScratchData data("landscape_user_level_match", ScratchData::Copy::kHardLinks);
  ASSERT_NO_FATAL_FAILURE(InstallHill(data));
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kLeft = 203;
  std::string strKeys = UserLevelKeys();
  strKeys = strKeys.substr(0, strKeys.find("3100 shot"));
  strKeys += KeyPress(3150, kUp) + KeyPress(3200, kReturn);
  strKeys += KeyPress(3500, kLeft) + KeyPress(3550, kLeft) + KeyPress(3600, kLeft) + KeyPress(3650, kUp) +
             KeyPress(3700, kUp) + KeyPress(3750, kReturn);
  shelltest::PrepareNormalStart(data, shelltest::WaitForTheStartScreen(strKeys, kMenuKeysFrom).c_str());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /KEYSCRIPT:" +
                                (data.Data() / "keys.txt").string() + "\n");
  const fs::path replays = fs::absolute("landscape_user_level_replays");
  std::error_code ec;
  fs::remove_all(replays, ec);
  const std::string strStop = "TurnLogic: turn 2,";
  const fs::path recordedSums = data.Root() / "ticksums.txt";
  const RunResult run = data.RunUntil(
      {"/REPLAYFOLDER:" + replays.string(), "/REPLAYRECORD:hill", "/TICKSUMS:" + recordedSums.string()},
      {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2",
       "ZARNS_STORE_SOCKET=" + service.GetSocket()},
      300.0 * shelltest::LoadFactor(), [&](const std::string& strOutput) {
        return strOutput.find(strStop) != std::string::npos ||
               strOutput.find("the match cannot be loaded") != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  const std::string& strLog = run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      strLog, {"Landscape settings: the user level \"Hill\" (item 202) is the lobby's landscape",
               kUserLevelRowPressed, "Flow scene 'Local Lobby' entered again",
               "UICB_Scene_LocalLobby: the match starts with 2 players",
               "Flow scene 'Loading Random Landscape' entered",
               "the user-made level UGC_202 is loaded from userLevels:/202/Hill.bkw (", "TurnLogic: turn 1,",
               strStop});
  EXPECT_NE(uAt, std::string::npos);
  EXPECT_EQ(strLog.find("the match cannot be loaded"), std::string::npos) << strLog;
  const size_t uLoading = strLog.find("Flow scene 'Loading Random Landscape' entered");
  EXPECT_EQ(strLog.find("baking the generated landscape", uLoading), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("is not installed here", uLoading), std::string::npos) << strLog;
  const size_t uLoaded = strLog.find("the user-made level UGC_202 is loaded");
  ASSERT_NE(uLoaded, std::string::npos);
  EXPECT_EQ(strLog.substr(uLoaded, strLog.find('\n', uLoaded) - uLoaded).find("(0 land pixels)"),
            std::string::npos)
      << strLog;
  EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
  ASSERT_TRUE(fs::is_regular_file(replays / "hill.pqxr")) << strLog;

  // The playbacks, headless, with no store, keys or lobby: the options of a
  // random landscape lobby's playback, the landscape baked at load.
  const auto playBack = [&](ScratchData& playback, const fs::path& sums) {
    shelltest::PrepareLobbyPlayback(playback);
    playback.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) +
                                      " /TICKSUMS:" + sums.string() + "\n");
    return playback.RunUntil(
        {"/FIXEDSTEP", "/NORENDER", "/REPLAYFOLDER:" + replays.string(), "/REPLAYPLAYBACK:hill"},
        {"XDG_DATA_HOME=" + (playback.Root() / "user").string()}, 600.0 * shelltest::LoadFactor(),
        [&](const std::string& strOutput) { return strOutput.find(strStop) != std::string::npos; });
  };
  {
    SCOPED_TRACE("the playback on the installed level");
    ScratchData playback("landscape_user_level_playback", ScratchData::Copy::kHardLinks);
    ASSERT_NO_FATAL_FAILURE(InstallHill(playback));
    const fs::path playedSums = playback.Root() / "ticksums.txt";
    const RunResult play = playBack(playback, playedSums);
    ASSERT_FALSE(play.bHung) << play.HowFar();
    const std::string& strPlayed = play.strOutput;
    EXPECT_NE(
        shelltest::ExpectInOrder(
            strPlayed, {"ReplayFileMan: playing the recording",
                        "ReplayFileMan: the recording was made on the user-made level 202",
                        "baked level 'userLevels:/202/Hill.bkw' loaded (", "TurnLogic: turn 1,", strStop}),
        std::string::npos)
        << strPlayed;
    EXPECT_EQ(strPlayed.find("RandomLandscapeGenerator: generated seed"), std::string::npos) << strPlayed;
    shelltest::ExpectTheSameSharedTicks(recordedSums.string(), playedSums.string(), 600);
    shelltest::ExpectPlaybackWithoutDesync(strPlayed, 1u);
    EXPECT_EQ(strPlayed.find("AddressSanitizer"), std::string::npos) << strPlayed;
  }
  {
    SCOPED_TRACE("the playback without the level");
    ScratchData playback("landscape_user_level_playback_missing", ScratchData::Copy::kHardLinks);
    const fs::path playedSums = playback.Root() / "ticksums.txt";
    const RunResult play = playBack(playback, playedSums);
    ASSERT_FALSE(play.bHung) << play.HowFar();
    const std::string& strPlayed = play.strOutput;
    EXPECT_NE(strPlayed.find("the level 'UGC_202' cannot be loaded: the replay was recorded on it: the "
                             "user-made level UGC_202 is not installed"),
              std::string::npos)
        << strPlayed;
    // The run ends by itself, with the refusal as its failure.
    EXPECT_NE(play.iExitCode, 0) << strPlayed;
    EXPECT_EQ(strPlayed.find("TurnLogic: turn 1,"), std::string::npos) << strPlayed;
    EXPECT_EQ(strPlayed.find("RandomLandscapeGenerator: generated seed"), std::string::npos) << strPlayed;
    EXPECT_EQ(strPlayed.find("AddressSanitizer"), std::string::npos) << strPlayed;
  }
  fs::remove_all(replays, ec);
}

// The same level chosen by a person's mouse, in an 800 x 600 window on the
// test's own X server: the keys open the settings as above; once they are
// entered the test puts the X pointer on the "Hill" row (where the user
// levels' list draws it, under "User levels", as tests/shell/golden/
// LandscapeUserLevel.png shows it), a nudge of the mouse gives the row the
// focus and a left click presses it: the level is the lobby's landscape
// through the row's own field, not the list's commit. Up and Return leave
// by Back. Nothing reads the window's frames (the pointer finds the row by
// the list's layout, not by its pixels): only the two before a closing
// picture are drawn, the others run all a frame does undrawn.
TEST(ZarnsLandscapeSettingsTest, InAWindowAClickOnAUserLevelsRowPressesItAndTheLevelIsTheLobbysLandscape) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  SubscribeToDunesAndHill(service);
  ScratchData data("landscape_user_level_click", ScratchData::Copy::kHardLinks);
  // The keys into the settings (the menu waited for), then a wait for the
  // settings' scene: the lines after it count from the frame it was met.
  std::string strKeys = Keys().substr(0, Keys().find("2700 shot"));
  strKeys = shelltest::WaitForTheStartScreen(strKeys, kMenuKeysFrom);
  strKeys += std::to_string(2460 - kMenuKeysFrom + 100) + " wait Landscape Generator\n";
  strKeys +=
      "300 mouse move 1 0\n"
      "360 mouse left down\n370 mouse left up\n"
      "460 200 down\n463 200 up\n"
      "520 28 down\n523 28 up\n"
      "690 shot Clicked\n"
      "700 quit\n";
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  constexpr unsigned kWidth = 800, kHeight = 600;
  constexpr int kRowX = 658, kRowY = 379;
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /PLACEMENTSEED:961 /QUITAFTER:" + shelltest::ScaledSeconds(600.0) +
                 " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  bool bPlaced = false;
  const RunResult run = data.RunUntil(
      {"/WIN", "/W:" + std::to_string(kWidth), "/H:" + std::to_string(kHeight), "/DRAWNBEFORESHOTS:2"},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
       "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2",
       "ZARNS_STORE_SOCKET=" + service.GetSocket()},
      900.0 * shelltest::LoadFactor(), [&](const std::string& strOutput) {
        if (!bPlaced && strOutput.find("Flow scene 'Landscape Generator' entered\n") != std::string::npos)
          bPlaced = test_support::PutThePointerInWindow(server.GetDisplay(), kWidth, kHeight, kRowX, kRowY);
        return false;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  ASSERT_TRUE(bPlaced) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput, {"UGCStartupSync: 2 subscribed items listed",
                      "Flow scene 'Landscape Generator' entered\n", "Key script: mouse left up at tick ",
                      "Landscape settings: the user level \"Hill\" (item 202) is the lobby's landscape",
                      kUserLevelRowPressed, "Flow scene 'Local Lobby' entered again"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("List 'LT_UserLevel' commits element"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

}  // namespace zarns_landscape_settings
