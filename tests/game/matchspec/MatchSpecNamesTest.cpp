#include <gtest/gtest.h>

#include "MatchSpecTestSupport.h"
#include "game/app/GuiTextLib.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "qeb/qebscript/Datum.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"

using namespace matchspec_test;

namespace {

class MatchSpecNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenRepaired();
    MatchSpecDebug::BeginHack();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetTeamTitle(0, true, "Team.Red");
    MatchSpec::SetTeamTitle(1, false, "My Team");
    MatchSpec::SetTeamUGCRestrictedName(1, "Team 2");
    MatchSpec::SetTeamZarnCount(1, 1);
    MatchSpec::SetZarnTitle(1, 0, false, "Spadge");
    MatchSpec::SetTeamSpeechBank(1, "Speech.Spec");
    MatchSpec::SetTeamUsesRewardBazooka(1, true);
    MatchSpecDebug::EndHack();
    UserMan* pUsers = UserMan::GetInstance();
    pUsers->Clear();
    pUsers->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0xAAAA), 0));
    pUsers->SetPrimaryPeep(0);
    pUsers->SetTeamPeep(1, 0);
    UserTeam saved(0);
    saved.SetNames("My Team", "My Verified Team", "Safe");
    saved.SetZarnName(0, "Boggy");
    saved.SetZarnNoUGCName(0, "Zarn");
    saved.SetInUse(true);
    saved.SetResources("Speech.Saved", "Grave", "", "", "", "", "");
    saved.SetRewardWeapons(false, true);
    UserTeamMan::GetInstance()->Clear();
    UserTeamMan::GetInstance()->AddTeam(saved);
    GuiTestTexts::Set("Team.Red", "Red Team");
  }
  void BannedGamersSeeRestrictedNames();
  void TearDown() override {
    MatchSpec::SetForceNetworkGame(false);
    NetSetup::Destroy();
    Platform::SetPortal(QebPlatform::Portal());
    UserTeamMan::GetInstance()->Clear();
    UserMan::GetInstance()->Clear();
    GuiTestTexts::Clear();
    NetRank::Reset();
  }
};

}  // namespace

TEST_F(MatchSpecNamesTest, TitlesSavedTeamsAndResources) {
  EXPECT_STREQ(MatchSpec::GetTeamName(0).c_str(), "Red Team");  // a localisation key
  EXPECT_STREQ(MatchSpec::GetTeamName(1).c_str(), "My Team");   // not a player team yet
  EXPECT_STREQ(MatchSpec::GetTeamSpeechBank(1).c_str(), "Speech.Spec");
  MatchSpecDebug::BeginHack();
  MatchSpec::SetTeamIsPlayerTeam(1, true);
  MatchSpecDebug::EndHack();
  EXPECT_STREQ(MatchSpec::GetTeamName(1).c_str(), "My Verified Team");
  EXPECT_STREQ(MatchSpec::GetZarnName(1, 0).c_str(), "Boggy");
  EXPECT_STREQ(MatchSpec::GetTeamSpeechBank(1).c_str(), "Speech.Saved");
  // Rewards of a player team follow the local rank and the saved team.
  EXPECT_FALSE(MatchSpec::TeamUsesRewardBazooka(1));  // rank 10
  const uint32_t thresholds[10] = {100, 90, 80, 70, 60, 50, 40, 30, 20, 0};
  NetRank::SetThresholds(thresholds);
  NetRank::SetPoints(65, 0);  // rank 5
  EXPECT_FALSE(MatchSpec::TeamUsesRewardBazooka(1));
  EXPECT_TRUE(MatchSpec::TeamUsesRewardGrenade(1));
  NetRank::SetPoints(100, 0);  // rank 1
  EXPECT_FALSE(MatchSpec::TeamUsesRewardBazooka(1));  // the saved team's flag
}

TEST_F(MatchSpecNamesTest, BannedGamersSeeRestrictedNamesInNetworkGames) {
  MatchSpec::SetForceNetworkGame(true);
  // The platform's own portal, over the offline store, whose gamer is the
  // primary player and is banned from user content.
  QebScript::Datum::InitSystem();
  {
    QebPlatformTest::OfflineStack stack("store_user_id = 0xAAAA;\n");
    ASSERT_TRUE(stack.Open(false));
    std::vector<QebPlatform::Gamer> gamers = stack.m_Portal.GetGamers();
    ASSERT_EQ(gamers.size(), 1u);
    ASSERT_EQ(gamers[0].GetCode(), 0xAAAAu);
    gamers[0].InsertBan(7);
    Platform::SetPortal(stack.m_Portal);
    BannedGamersSeeRestrictedNames();
    Platform::SetPortal(QebPlatform::Portal());
  }
  QebScript::Datum::ShutdownSystem();
}

void MatchSpecNamesTest::BannedGamersSeeRestrictedNames() {
  // The lobby titles a player's team with its saved team's shown name, by
  // which the saved team is found again.
  MatchSpecDebug::BeginHack();
  MatchSpec::SetTeamTitle(1, false, "My Verified Team");
  MatchSpecDebug::EndHack();
  NetSetup* pLobby = NetSetup::Create();
  pLobby->SetSlot(0, 0xAAAA, false);
  pLobby->SetNumOccupiedSlots(1);
  EXPECT_STREQ(MatchSpec::GetTeamName(1).c_str(), "Team 2");
  // The slot allows the player's own names: the primary player's saved team of that name.
  pLobby->SetSlot(0, 0xAAAA, true);
  EXPECT_STREQ(MatchSpec::GetTeamName(1).c_str(), "My Verified Team");
  // A team whose player is in no slot has no flag set: the restricted name.
  EXPECT_STREQ(MatchSpec::GetTeamName(0).c_str(), "UGC_TEAM");
}
