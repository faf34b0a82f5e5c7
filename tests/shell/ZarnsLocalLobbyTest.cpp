// A local match from the main menu, as a person starts it: the normal start
// reaches the menu, Enter on "Local Match" opens the local lobby, the
// lobby's buttons seat two players on this machine (each with one of the
// player's saved teams, by the one-pass choice) and start the match, whose
// fade leads through the loading screen into the match's first round. A key
// script of the front end's ticks gives the keys; without a window the run
// ends at its time limit.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

TEST(ZarnsLocalLobbyTest, FromTheMainMenuTheLobbySeatsTwoPlayersAndStartsTheMatchsFirstRound) {
  ScratchData data("local_lobby_headless");
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  shelltest::PrepareLocalMatchStart(data, iSeconds);
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    return strOutput.find("BaseRoundLogic: round running") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"saved teams of peep 0 loaded", "UICB_Scene_Home: entered", "UICB_Scene_LocalLobby: entered with 0 players",
        "Player1 seated in slot 0 with team \"The Invaders\"", "Player2 seated in slot 1 with team \"Mud Larks\"",
        "UICB_Scene_LocalLobby: the match starts with 2 players, lobby type 5", "BaseMatchLogic: match starts",
        "BaseRoundLogic: round running"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("a match needs players on two sides"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing Fade_Poly"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
}

}  // namespace
