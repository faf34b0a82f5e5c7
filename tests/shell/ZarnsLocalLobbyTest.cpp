// A local match from the main menu, as a person starts it: the normal start
// reaches the menu, Enter on "Local Match" opens the local lobby, the
// lobby's buttons seat the keyboard's user and a computer player (each with
// one of the player's saved teams, by the one-pass choice), step the turn
// time and start the match, whose fade leads through the loading screen
// into the match's first round: the lobby's match, with its two teams and
// the turn time chosen, on the level's world. A key script of the front end's ticks gives
// the keys; without a window the run ends at its time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Enter at the start screen; at the menu, well after it has shown, Enter
// takes "Local Match"; in the lobby, whose focus starts on "Add Player",
// Enter seats the keyboard's user, a tap of Down reaches "Add Computer" and
// Enter seats a computer player (each on a side of its own); Right reaches
// the turn time's "<" button, whose press steps the turn time down; Left
// goes back to "Add Computer", Down reaches the start button and Enter
// starts the match. The menu comes after a threaded preload, at about tick
// 1650 here; its keys come at 4000, so that a slower machine's preload
// still ends before them. Arrow keys are tapped (held for fewer ticks than
// the navigation's repeat delay), as a person taps them.
constexpr const char* kKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "4000 28 down\n4010 28 up\n"
    "4300 28 down\n4310 28 up\n"
    "4400 208 down\n4403 208 up\n4500 28 down\n4510 28 up\n"
    "4600 205 down\n4603 205 up\n4700 28 down\n4710 28 up\n"
    "4800 203 down\n4803 203 up\n"
    "4900 208 down\n4903 208 up\n5000 28 down\n5010 28 up\n";

TEST(ZarnsLocalLobbyTest, FromTheMainMenuTheLobbySeatsAUserAndAComputerPicksATurnTimeAndStartsTheFirstRound) {
  ScratchData data("local_lobby_headless");
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  shelltest::PrepareLocalMatchStart(data, iSeconds, kKeys);
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    return strOutput.find("BaseRoundLogic: round running") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"saved teams of peep 0 loaded", "UICB_Scene_Home: entered", "UICB_Scene_LocalLobby: entered with 0 players",
        "Player1 seated in slot 0 with team \"The Invaders\"", "CPU2 seated in slot 1 with team \"Mud Larks\"",
        "NDS_LobbyOptions: option 10 entry", "written into the scheme, option 47 \"true\"",
        "UICB_Scene_LocalLobby: the match starts with 2 players, lobby type 5",
        "UICB_Scene_LocalLobby: the match is the lobby's: teams \"The Invaders\" (4), \"Mud Larks\" (4), scheme \"Default\", turn time 30 s",
        "BaseMatchLogic: match starts",
        "BaseRoundLogic: round running"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("a match needs players on two sides"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing Fade_Poly"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
}

// From the lobby, four taps of Down reach "Add Pad Player", whose press
// leads to the pad discovery screen; its "Add a Guest" (the focus there)
// seats a guest of the keyboard's user in the lobby's first slot, and the
// screen goes back to the lobby, whose focus is still on "Add Pad Player":
// a second press there leads to the screen again, whose button seats a
// second guest in the next slot.
constexpr const char* kPadKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "4000 28 down\n4010 28 up\n"
    "4300 208 down\n4303 208 up\n4400 208 down\n4403 208 up\n"
    "4500 208 down\n4503 208 up\n4600 208 down\n4603 208 up\n"
    "4700 28 down\n4710 28 up\n"
    "5000 28 down\n5010 28 up\n"
    "5300 28 down\n5310 28 up\n"
    "5600 28 down\n5610 28 up\n";

TEST(ZarnsLocalLobbyTest, TheLobbysPadPlayerButtonLeadsToThePadScreenWhoseButtonSeatsAGuestAndComesBackToTheLobby) {
  ScratchData data("local_lobby_pad_headless");
  shelltest::PrepareNormalStart(data, kPadKeys);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds * shelltest::LoadFactor(), [](const std::string& strOutput) {
    return strOutput.find("UICB_Scene_PadDiscovery: Guest 2 of") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"UICB_Scene_LocalLobby: entered with 0 players", "Flow scene 'Pad Discovery' entered",
        "UICB_Scene_PadDiscovery: Guest 1 of", "joins in slot 0", "Triggering OnLeave for scene: Pad Discovery",
        "Key script: key 28 down at tick 5300", "Flow scene 'Pad Discovery' entered",
        "UICB_Scene_PadDiscovery: Guest 2 of", "joins in slot 1"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
}


// In a window: the lobby with the keyboard's user and a computer player
// seated, each in a row of the players' list (its team's name, its team
// size and its level picture), as the golden picture
// tests/shell/golden/LocalLobby.png shows it.
constexpr const char* kSeatKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "4000 28 down\n4010 28 up\n"
    "4300 28 down\n4310 28 up\n"
    "4400 208 down\n4403 208 up\n4500 28 down\n4510 28 up\n";

TEST(ZarnsLocalLobbyTest, InAWindowTheLobbyShowsItsTwoSeatedPlayersRowsAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("local_lobby_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kSeatKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "4700", "Frame004700.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep : {"UICB_Scene_LocalLobby: entered with 0 players", "Player1 seated in slot 0",
                              "CPU2 seated in slot 1", "as Frame004700.png"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame004700.png", "LocalLobby.png",
                                  "in_a_window", 3, 0.005);
}

}  // namespace
