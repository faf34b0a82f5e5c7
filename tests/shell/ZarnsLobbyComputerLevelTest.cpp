// A person sets a computer player's level in the local lobby: each row has
// a "<" and a ">" either side of its level picture, and a press steps the
// row's computer player one level down or up; a person's row has no level
// and shows no arrows.
// The lobby's match names the level it gives each computer team and the
// character that plays it, and the match plays that character.
// By keys (headless): Right from "Add Player" reaches the first row's team,
// Down the second row's (the computer's), Right its "<" and again its ">";
// Return twice there takes level 3 to 5; Left and Return take it back to 4.
// In a window on the test's own X server the mouse clicks the computer's
// ">" twice and its "<" once, then the start button (the picture of the
// lobby with the computer's level 4 is the golden
// tests/shell/golden/LobbyComputerLevel.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_lobby_computer_level_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// The lobby's steps of the level, then the match at level 4: its computer
// team is played by the fourth character, and no step went past level 5.
void ExpectLevelFourInTheMatch(const std::string& strOutput) {
  shelltest::ExpectInOrder(
      strOutput, {"CPU2 seated in slot 1 with team \"Mud Larks\"",
                  "NDS_OfflineLobby: the computer player of slot 1 plays at level 4",
                  "NDS_OfflineLobby: the computer player of slot 1 plays at level 5",
                  "NDS_OfflineLobby: the computer player of slot 1 plays at level 4",
                  "UICB_Scene_LocalLobby: the match starts with 2 players",
                  "UICB_Scene_LocalLobby: team 1 \"Mud Larks\" is the computer's at level 4, played as "
                  "\"Tapezarn\"",
                  "BaseMatchLogic: match starts"});
  EXPECT_EQ(strOutput.find("plays at level 6"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("team 0 \"The Invaders\" is the computer's"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("Failed to find"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("AddressSanitizer"), std::string::npos) << strOutput;
}

// The level arrows stand under a menu of each row, shown by its activator
// only where the row's player is a computer's: the person's row (the primary
// player's, seated first by the lobby service) keeps its arrows hidden, and the one row shown is the computer's,
// once it is seated.
void ExpectArrowsOnTheComputersRowOnly(const std::string& strOutput) {
  const size_t uPerson = strOutput.find(shelltest::PrimaryPlayerSeatLine());
  const size_t uComputer = strOutput.find("CPU2 seated in slot 1");
  ASSERT_NE(uComputer, std::string::npos) << strOutput;
  ASSERT_LT(uPerson, uComputer) << strOutput;
  std::vector<size_t> shown;  // where each "shown" line of the arrows' menus starts
  for (size_t uLine = 0; uLine < strOutput.size();) {
    const size_t uEnd = std::min(strOutput.find('\n', uLine), strOutput.size());
    const std::string strLine = strOutput.substr(uLine, uEnd - uLine);
    if (strLine.find("Menu 'MNU_PlayerAILevelArrows") != std::string::npos &&
        strLine.find("shown by its activator 0x2AFD0068") != std::string::npos)
      shown.push_back(uLine);
    uLine = uEnd + 1;
  }
  ASSERT_EQ(shown.size(), 1u) << "one row's arrows shown, the computer's\n" << strOutput;
  EXPECT_GT(shown[0], uComputer) << strOutput;
}

bool MatchStarted(const std::string& strOutput) {
  return strOutput.find("BaseMatchLogic: match starts") != std::string::npos;
}

// Return at the start screen and at the menu ("Local Match"); in the lobby,
// which opens with the keyboard's user seated, Down and Return seat a
// computer player;
// Up goes back to "Add Player", Right to the first row's team, Down to the
// second row's, Right to its "<", Right to its ">", whose two Returns take
// the level to 5; Left and Return take it to 4. Then Left twice reaches the
// row's team and Left again "Add Player"; Down twice reaches the start
// button, whose Return starts the match.
const std::string kKeys =
    shelltest::kToTheLocalLobbyKeys + std::string(
        "ui 200 208 down\nui 203 208 up\n"
        "ui 300 28 down\nui 310 28 up\nui 400 200 down\nui 403 200 up\n"
        "ui 500 205 down\nui 503 205 up\nui 600 208 down\nui 603 208 up\n"
        "ui 700 205 down\nui 703 205 up\nui 800 205 down\nui 803 205 up\n"
        "ui 900 28 down\nui 910 28 up\nui 1000 28 down\nui 1010 28 up\n"
        "ui 1100 203 down\nui 1103 203 up\nui 1200 28 down\nui 1210 28 up\n"
        "ui 1300 203 down\nui 1303 203 up\nui 1400 203 down\nui 1403 203 up\n"
        "ui 1500 203 down\nui 1503 203 up\nui 1600 208 down\nui 1603 208 up\n"
        "ui 1700 208 down\nui 1703 208 up\nui 1800 28 down\nui 1810 28 up\n");

TEST(ZarnsLobbyComputerLevelTest, ByKeysThePersonStepsTheComputersLevelAndTheMatchPlaysIt) {
  ScratchData data("lobby_computer_level_keys");
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  shelltest::PrepareLocalMatchStart(data, kKeys.c_str());
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, MatchStarted);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ExpectLevelFourInTheMatch(run.strOutput);
  ExpectArrowsOnTheComputersRowOnly(run.strOutput);
  shelltest::ExpectThePrimaryPlayerSeatedOnce(run.strOutput);
}

// The window's pixels: the UI's 1920 x 1440 units over 800 x 600, 2.4 units
// a pixel from the middle, y up. The second row (the computer's) at UI
// y 150, its ">" at x 112 and its "<" at x 50; the start button
// (-460, -60). The test puts the X pointer on the computer's ">" once it is
// seated; the script's mouse moves go on from there.
constexpr int kUpX = 447, kRowY = 238;

// Return at the start screen and at the menu; the lobby opens with the
// keyboard's user seated, Down and Return seat a computer player. A nudge of the mouse puts the
// focus on the computer's ">", two clicks take its level to 5; 26 pixels to
// the left, a click on its "<" takes it to 4 (the picture); the mouse moves
// onto the start button and clicks it.
constexpr const char* kScript = ZARNS_START_SCREEN_KEYS
    "ui 3160 28 down\nui 3170 28 up\n"
    "ui 3560 208 down\nui 3563 208 up\nui 3660 28 down\nui 3670 28 up\n"
    "ui 4760 mouse move 1 0\n"
    "ui 4860 mouse button left down\nui 4870 mouse button left up\n"
    "ui 4960 mouse button left down\nui 4970 mouse button left up\n"
    "ui 5060 mouse move -26 0\n"
    "ui 5160 mouse button left down\nui 5170 mouse button left up\n"
    "ui 5360 mouse move -214 87\n"
    "ui 5460 mouse button left down\nui 5470 mouse button left up\n";
constexpr const char* kLevelFrame = "6150";

TEST(ZarnsLobbyComputerLevelTest, InAWindowTheMouseStepsTheComputersLevelAndStartsTheMatch) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("lobby_computer_level_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kScript);
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  bool bPlaced = false;
  const RunResult run =
      shelltest::RunNormalStartInAWindow(data, server, kLevelFrame, "CPU2 seated in slot 1", kUpX, kRowY, bPlaced,
                                         [](const std::string& strOutput) { return MatchStarted(strOutput); });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bPlaced) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput, {"Key script: mouse left up at tick 5710 of the front end",
                                           "Key script: mouse left up at tick 5810 of the front end",
                                           "Key script: mouse left up at tick 6010 of the front end",
                                           "Key script: mouse left up at tick 6310 of the front end"});
  ExpectLevelFourInTheMatch(run.strOutput);
  ExpectArrowsOnTheComputersRowOnly(run.strOutput);
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame006150.png",
                                  "LobbyComputerLevel.png", "in_a_window", 8, 0.005);
}

}  // namespace
}  // namespace zarns_lobby_computer_level_test
