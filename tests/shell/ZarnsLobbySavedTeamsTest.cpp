// A person chooses which of their saved teams plays their seat in the local
// lobby: each player's row shows its team in a drop-down over the primary
// user's saved teams (the save's two, "The Invaders" and "Mud Larks").
// Seated in turn, the first seat gets the first team and the second seat
// the next one; the choices below swap them, so the match shows that each
// choice reached it: the lobby's match, and the match itself, name the
// chosen teams and their creatures in seat order.
// By keys (headless): Right from "Add Player" reaches the first row's
// drop-down, Return opens it, Down and Return take "Mud Larks"; the same
// with a save that has the other team in use.
// In a window on the test's own X server: the mouse clicks the first row's
// drop-down open (the picture of the lobby with the list open is the golden
// tests/shell/golden/LobbySavedTeamsOpen.png) and clicks "Mud Larks" in it;
// the pad's person, seated through pad discovery, moves down to their own
// row with the d-pad, opens it with A, goes up to "The Invaders" and takes
// it with A; the mouse clicks the start button.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_lobby_saved_teams_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The steps of a run that must come in this order.
void ExpectSteps(const std::string& strOutput, const std::vector<const char*>& steps) {
  size_t uAt = 0;
  for (const char* pszStep : steps) {
    const size_t uStep = strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << strOutput;
    uAt = uStep;
  }
}

// A row's drop-down (a copy of the row template's, named after it) commits
// the second saved team, or the first, to the team name field (0x13F).
constexpr const char* kMudLarksCommitted = "commits element 1 (13015, 2) to field 319, answered 1";
constexpr const char* kInvadersCommitted = "commits element 0 (13015, 1) to field 319, answered 1";

// What every run shows once its match has started: the first seat plays
// "Mud Larks", the second "The Invaders", each with its own creatures,
// and nothing in the lobby went missing.
void ExpectTheSwappedTeamsInTheMatch(const std::string& strOutput) {
  ExpectSteps(
      strOutput,
      {"UICB_Scene_LocalLobby: the match is the lobby's: teams \"Mud Larks\" (4), \"The Invaders\" (4)",
       "BaseMatchLogic: match starts",
       "BaseMatchLogic: team 0 \"Mud Larks\": Puddle, Squelch, Dabble, Sludge\n",
       "BaseMatchLogic: team 1 \"The Invaders\": Gorb, Zix, Mupple, Quell\n"});
  EXPECT_EQ(strOutput.find("Failed to find"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("a match needs players on two sides"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("AddressSanitizer"), std::string::npos) << strOutput;
}

// Return at the start screen and at the menu ("Local Match"); the lobby
// opens with the keyboard's user in slot 0 ("The Invaders"); Right reaches
// that row's drop-down, Return opens it on "The Invaders", Down and Return
// take "Mud Larks"; Left goes back to "Add Player", Down to "Add Computer",
// whose Return seats a computer player, who takes the team the first seat
// left; Down reaches the start button and Return starts the match. Arrow
// keys are tapped, as a person taps them.
const std::string kKeys =
    shelltest::kToTheLocalLobbyKeys + std::string(
        "ui 200 205 down\nui 203 205 up\n"
        "ui 300 28 down\nui 310 28 up\nui 400 208 down\nui 403 208 up\n"
        "ui 500 28 down\nui 510 28 up\nui 600 203 down\nui 603 203 up\n"
        "ui 700 208 down\nui 703 208 up\nui 800 28 down\nui 810 28 up\n"
        "ui 900 208 down\nui 903 208 up\nui 1000 28 down\nui 1010 28 up\n");

// Twice: with the shipped save, which has no team in use, and with a save
// that names "The Invaders" the person's team in use; the person's choice
// of "Mud Larks" for the seat is the one the match plays in both.
TEST(ZarnsLobbySavedTeamsTest, ByKeysThePersonTakesTheirSecondSavedTeamAndTheComputerTheOtherOne) {
  for (const char* pszInUse : {"", "The Invaders"}) {
    SCOPED_TRACE(pszInUse);
    ScratchData data("lobby_saved_teams_keys");
    const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
    shelltest::PrepareLocalMatchStart(data, kKeys.c_str());
    shelltest::SetUserSeed(data, shelltest::kFarmSeed);
    std::string strSave = data.Read("InitSave.txt");
    const std::string strNone = "LastActiveTeam = \"\";";
    const size_t uAt = strSave.find(strNone);
    ASSERT_NE(uAt, std::string::npos);
    strSave.replace(uAt, strNone.size(), "LastActiveTeam = \"" + std::string(pszInUse) + "\";");
    data.Write("InitSave.txt", strSave);
    const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
      return strOutput.find("BaseMatchLogic: team 1 \"") != std::string::npos;
    });
    ASSERT_FALSE(run.bHung) << run.HowFar();
    ExpectSteps(run.strOutput, {"SetLobbyOptionTeam: playerIndex:0, optionIndex:0, TeamName:The Invaders",
                                "UICB_Scene_LocalLobby: entered with 1 players",
                                "NDS_OfflineLobby: the player of slot 0 takes team \"Mud Larks\"",
                                kMudLarksCommitted, "CPU2 seated in slot 1 with team \"The Invaders\"",
                                "UICB_Scene_LocalLobby: the match starts with 2 players"});
    ExpectTheSwappedTeamsInTheMatch(run.strOutput);
    shelltest::ExpectThePrimaryPlayerSeatedOnce(run.strOutput);
  }
}

// The window's pixels: the UI's 1920 x 1440 units over 800 x 600, 2.4 units
// a pixel from the middle, y up. The first row's team (UI -95, 210) and,
// with its list open, the rows of the list under it (50 units each); the
// start button (-460, -60). The test puts the X pointer on the first row's
// team once the lobby has both players; the script's mouse moves go on
// from there.
constexpr int kTeamX = 360, kTeamY = 212;

// Return at the start screen; the pad is plugged in before the menu.
// Return takes "Local Match", whose lobby opens with the keyboard's user
// seated; four taps of
// Down reach "Add Pad Player", whose Return opens pad discovery, where the
// pad's start seats its person in slot 1 and leads back to the lobby. There
// a nudge of the mouse puts the focus on the first row's drop-down and a
// click opens it (the picture); a click on its second row, 42 pixels lower,
// takes "Mud Larks". The pad's d-pad goes down to its own row, A opens it,
// up and A take "The Invaders". The mouse moves onto the start button and
// clicks it.
constexpr const char* kScript = ZARNS_START_SCREEN_KEYS
    "ui 160 pad 0 attach\n"
    "ui 3160 28 down\nui 3170 28 up\n"
    "ui 3560 208 down\nui 3563 208 up\nui 3610 208 down\nui 3613 208 up\n"
    "ui 3660 208 down\nui 3663 208 up\nui 3710 208 down\nui 3713 208 up\n"
    "ui 3860 28 down\nui 3870 28 up\n"
    "ui 4160 pad 0 button start down\nui 4170 pad 0 button start up\n"
    "ui 4760 mouse move 1 0\n"
    "ui 4860 mouse button left down\nui 4870 mouse button left up\n"
    "ui 4960 mouse move 0 42\n"
    "ui 5060 mouse button left down\nui 5070 mouse button left up\n"
    "ui 5160 pad 0 button dpdown down\nui 5166 pad 0 button dpdown up\n"
    "ui 5260 pad 0 button a down\nui 5266 pad 0 button a up\n"
    "ui 5360 pad 0 button dpup down\nui 5366 pad 0 button dpup up\n"
    "ui 5460 pad 0 button a down\nui 5466 pad 0 button a up\n"
    "ui 5560 mouse move -153 71\n"
    "ui 5660 mouse button left down\nui 5670 mouse button left up\n";
constexpr const char* kOpenFrame = "5750";

TEST(ZarnsLobbySavedTeamsTest, InAWindowTheMouseAndThePadsDpadEachChooseTheirSeatsSavedTeam) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("lobby_saved_teams_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kScript);
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  // The person's hand on the mouse once both are seated: the pointer rests
  // on the first row's team.
  bool bPlaced = false;
  const RunResult run = shelltest::RunNormalStartInAWindow(
      data, server, kOpenFrame, "joins in slot 1", kTeamX, kTeamY, bPlaced, [](const std::string& strOutput) {
        return strOutput.find("BaseMatchLogic: team 1 \"") != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bPlaced) << run.strOutput;
  ExpectSteps(
      run.strOutput,
      {"SetLobbyOptionTeam: playerIndex:0, optionIndex:0, TeamName:The Invaders",
       "UICB_Scene_LocalLobby: entered with 1 players", "joins in slot 1", "Key script: mouse left up at tick 5710 of the front end",
       "Key script: mouse left up at tick 5910 of the front end",
       "NDS_OfflineLobby: the player of slot 0 takes team \"Mud Larks\"", kMudLarksCommitted,
       "Key script: pad 0 button a up at tick 6306 of the front end",
       "NDS_OfflineLobby: the player of slot 1 takes team \"The Invaders\"", kInvadersCommitted,
       "Key script: mouse left up at tick 6510 of the front end",
       "UICB_Scene_LocalLobby: the match starts with 2 players"});
  ExpectTheSwappedTeamsInTheMatch(run.strOutput);
  // The pad's person plays the team they chose: the second seat's.
  EXPECT_NE(run.strOutput.find("BaseMatchLogic: team 1 is played by peep 0 (GUI user 1, pad 2)"),
            std::string::npos)
      << run.strOutput;
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame005750.png",
                                  "LobbySavedTeamsOpen.png", "in_a_window", 8, 0.005);
}

}  // namespace
}  // namespace zarns_lobby_saved_teams_test
