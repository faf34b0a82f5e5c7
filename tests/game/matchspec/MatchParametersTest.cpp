/*
 * Fills a lobby with local, remote and computer players, runs one of the two builders over it and
 * checks the match set-up that comes out. The fixture gives each test a new lobby, one local user,
 * known rank thresholds and its own clone of the default scheme; AddPlayer then takes the slots in
 * order. Both builders write to the single global MatchSpec, which the tests read back through its
 * static getters. Lobby, users and ranks are global too, so they are set up before each test and
 * cleared after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MatchSpecTestSupport.h"
#include "SchemeTestSupport.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeam.h"
#include "game/matchspec/CMatchParameters.h"
#include "game/matchspec/MatchParameters.h"
#include "game/matchspec/MatchParametersScheme.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

using namespace matchspec_test;
using QebScript::Datum;

namespace {

// Builds names that show where they came from: zarn 2 of "Team1" is "Team1-2", so a name found in
// the wrong team or slot gives itself away. The "(safe)" suffix likewise tells the restricted team
// name from the plain one.
UserTeam MakeTeam(const char* pszName, uint32_t uZarns, bool bRewards) {
  UserTeam t;
  t.SetNames(pszName, "", (std::string(pszName) + " (safe)").c_str());
  for (uint32_t i = 0; i < uZarns; ++i) {
    const std::string name = std::string(pszName) + "-" + std::to_string(i);
    t.SetZarnName(i, name.c_str());
    t.SetZarnNoUGCName(i, "Zarn");
  }
  t.SetResources("Speech.English", "Gravestone.Cross", "Head.Hat", "Eyes.Big", "Mouth.Grin", "Dance.Jig", "Fanfare.Horn");
  // One flag asks for both reward weapons, so a difference between bazooka and grenade in a built
  // match comes from the rank and not from the team.
  t.SetRewardWeapons(bRewards, bRewards);
  return t;
}

class MatchParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadValueMaps();
    // A lobby left by an earlier test is destroyed first, so slots and options cannot carry over.
    NetSetup::Destroy();
    m_pLobby = NetSetup::Create();
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x1111), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    // Thresholds fall from rank 1 down to rank 10; the 1500 points below lie above the first of
    // them, 1000.
    const uint32_t thresholds[10] = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 0};
    NetRank::SetThresholds(thresholds);
    NetRank::SetPoints(1500, 0);  // the local player ranks 1
    QebPtr<Datum> pScheme = Datum::Load("scripts:/Scripts/Schemes/Default.txt");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use m_pScheme
    // without checking it.
    ASSERT_TRUE(pScheme);
    // Tests edit values and remove blocks, so they work on a deep copy and leave the loaded datum
    // as it was.
    m_pScheme = pScheme->Clone(true);
    // The lobby is handed the same datum that the tests edit later; edits made after this call but
    // before Build have to reach the builder.
    m_pLobby->SetSchemeData(m_pScheme.Get());
  }
  void TearDown() override {
    NetSetup::Destroy();
    NetRank::Reset();
    UserMan::GetInstance()->Clear();
  }
  // A lobby player added on this device, with its skill (-1 leaves the
  // default), size and alliance selected in its own options; a remote one
  // stands in a slot filled from a rival (its flag byte 0), which every
  // add's refresh fills again.
  void AddPlayer(uint32_t uIndex, bool bComputer, bool bLocal, int32_t nSkill, uint64_t uSize, uint64_t uAlliance,
                 bool bRewards = true) {
    const int32_t iSlot = bComputer ? m_pLobby->AddLocalCpuPlayer() : m_pLobby->AddLocalPlayer("");
    if (iSlot < 0) return;  // a lobby holds six
    // Players must be added in the order 0, 1, 2, because uIndex also addresses m_bRemote and the
    // option ids below. A mismatch returns from this helper only, not from the calling test.
    ASSERT_EQ(static_cast<uint32_t>(iSlot), uIndex);
    m_bRemote[uIndex] = !bLocal;
    // Goes over all slots so far and not just the new one: adding remote player 2 after remote
    // player 1 sets slots 1 and 2 again.
    for (uint32_t i = 0; i <= uIndex; ++i)
      if (m_bRemote[i]) m_pLobby->SetSlot(i, m_pLobby->GetLobbyPlayerCode(i), false);
    if (nSkill >= 0) m_pLobby->SelectOption(m_pLobby->GetLobbyPlayerAILevelOptionId(uIndex), static_cast<uint32_t>(nSkill));
    // Size and alliance go in unclamped, which lets LobbyInputIsBounded send 1000 and 9 through to
    // the builder.
    m_pLobby->SetSelectedOptionValue(m_pLobby->GetLobbyPlayerTeamSizeOptionId(uIndex), uSize);
    m_pLobby->SetSelectedOptionValue(m_pLobby->GetLobbyPlayerOptionId(uIndex), uAlliance);
    // Names are made for 48 zarns, the most a team can field, whatever size was selected, so no
    // built zarn lacks one.
    const UserTeam team = MakeTeam(("Team" + std::to_string(uIndex)).c_str(), 48, bRewards);
    m_pLobby->SetLobbyOptionTeam(uIndex, 0, &team);
  }

  bool m_bRemote[NetSetup::kMaxLobbyPlayers] = {};
  // Valid from Create in SetUp to Destroy in TearDown; the fixture holds no reference of its own.
  NetSetup* m_pLobby = nullptr;
  QebPtr<Datum> m_pScheme;
};

}  // namespace

TEST_F(MatchParametersTest, SchemeBuilderPlacesTeamsAndOrdersAlliances) {
  AddPlayer(0, false, true, -1, 2, 3);
  AddPlayer(1, true, false, 2, 3, 3);
  AddPlayer(2, true, false, 4, 1, 1);
  m_pScheme->Find("JetpackFuel")->SetValueText("Infinite");
  m_pScheme->RemoveChild("Uzi");
  m_pScheme->Find("Bazooka.ammo")->SetValueText("3");
  QebScript::Token three;
  three.Set(QebScript::kToken_Unsigned, "3");
  // The unsigned token is set last, so it is the value the ammo node holds when Build reads it.
  m_pScheme->Find("Bazooka.ammo")->SetValue(three);

  FailureCapture failures;
  QebAssertCapture asserts;
  MatchParametersScheme::Build(false);
  EXPECT_EQ(failures.Count(), 0u);
  EXPECT_FALSE(asserts.HasExpression("Incorrect AI level being selected."));
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);

  // Teams and creatures, laid out left to right across all teams.
  ASSERT_EQ(MatchSpec::GetNumTeams(), 3u);
  EXPECT_EQ(MatchSpec::GetNumZarns(0), 2u);
  EXPECT_EQ(MatchSpec::GetNumZarns(1), 3u);
  // Zarns stand 50 apart from -2500, counted across teams: team 0 takes places 0 and 1, so the
  // first zarn of team 1 is place 2, at -2500 + 2 * 50 = -2400.
  EXPECT_FLOAT_EQ(MatchSpec::GetZarnPosition(0, 0).x, -2500.0f);
  EXPECT_FLOAT_EQ(MatchSpec::GetZarnPosition(0, 1).x, -2450.0f);
  EXPECT_FLOAT_EQ(MatchSpec::GetZarnPosition(1, 0).x, -2400.0f);
  EXPECT_FLOAT_EQ(MatchSpec::GetZarnPosition(2, 0).y, 50000.0f);
  EXPECT_STREQ(MatchSpec::GetZarnTitleContent(1, 2).c_str(), "Team1-2");
  EXPECT_EQ(MatchSpec::GetZarnHealth(1, 2), 100u);
  EXPECT_TRUE(MatchSpec::GetZarnCanWalk(0, 0));
  EXPECT_TRUE(MatchSpec::GetZarnSpawnInVehicle(0, 0));
  EXPECT_EQ(static_cast<uint32_t>(MatchSpec::GetZarnPlacementMode(0, 0)), 1u);
  EXPECT_STREQ(MatchSpec::GetTeamName(0).c_str(), "Team0");
  EXPECT_STREQ(MatchSpec::GetTeamUGCRestrictedName(0).c_str(), "Team0 (safe)");

  // Alliances in first-seen order: value 3 (players 0, 1), then value 1.
  ASSERT_EQ(MatchSpec::GetNumAlliances(), 2u);
  EXPECT_EQ(MatchSpec::GetNumAllianceTeams(0), 2u);
  EXPECT_EQ(MatchSpec::GetAllianceTeam(0, 1), 1u);
  EXPECT_EQ(MatchSpec::GetAllianceTeam(1, 0), 2u);
  EXPECT_STREQ(MatchSpec::GetAllianceTitleLabel(1).c_str(), "Alliance Name");
  // The colour is the lobby's alliance value less one, not the alliance's index: value 3 gives
  // colour 2 although that alliance is number 0, and value 1 gives colour 0 for alliance number 1.
  EXPECT_EQ(MatchSpec::GetTeamColourIndex(0), 2u);
  EXPECT_EQ(MatchSpec::GetTeamColourIndex(1), 2u);
  EXPECT_EQ(MatchSpec::GetTeamColourIndex(2), 0u);

  // Computer characters.
  EXPECT_STREQ(MatchSpec::GetTeamAICharacter(0).c_str(), "");
  // The character follows the selected skill: 2 gives this one and 4 the next.
  EXPECT_STREQ(MatchSpec::GetTeamAICharacter(1).c_str(), "Earthzarn");
  EXPECT_STREQ(MatchSpec::GetTeamAICharacter(2).c_str(), "Zizodar");

  // Rules, equipment, stars and camera.
  EXPECT_EQ(MatchSpec::GetJetPackFuel(), 255);
  // The word "Infinite" has to produce two results, the fuel value 255 and this separate flag.
  EXPECT_TRUE(MatchSpec::GetJetPackInfiniteFuel());
  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), 45);
  EXPECT_EQ(MatchSpec::GetRandomMineCount(), 4u);
  EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(2, 0), 3);
  EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(2, 6), 0);  // no Uzi block: defaults
  EXPECT_TRUE(MatchSpec::IsEquipCrateSpawnEnabled(6));
  EXPECT_FALSE(MatchSpec::IsEquipCrateSpawnEnabled(0));  // the Bazooka block says no
  EXPECT_EQ(MatchSpec::GetStarScore(2), 3000u);
  EXPECT_EQ(static_cast<uint32_t>(MatchSpec::GetInitialCameraAnimationZoom()), 3u);
  EXPECT_FLOAT_EQ(MatchSpec::GetInitialCameraPosition().y, -50.0f);
  EXPECT_STREQ(MatchSpec::GetMissionName().c_str(), "Custom Match");
  EXPECT_EQ(MatchSpec::GetNumCrates(), 0u);
  EXPECT_FALSE(MatchSpec::GetIsNetworkGame());
}

// All three teams ask for both weapons, so the rank alone decides: rank 1 gets both, rank 4 the
// grenade only, rank 10 neither.
TEST_F(MatchParametersTest, RewardWeaponsFollowTheRank) {
  AddPlayer(0, false, true, -1, 1, 1);
  AddPlayer(1, false, false, -1, 1, 2);  // remote without rank information: rank 10
  AddPlayer(2, false, false, -1, 1, 2);
  // The rank is filed under the player's code, not the slot, so it can be given only once slot 2
  // has its player.
  m_pLobby->SetPlayerRank(m_pLobby->GetLobbyPlayerCode(2), 4);
  MatchParametersScheme::Build(true);
  EXPECT_TRUE(MatchSpec::GetIsNetworkGame());
  EXPECT_TRUE(MatchSpec::TeamUsesRewardBazooka(0));
  EXPECT_TRUE(MatchSpec::TeamUsesRewardGrenade(0));
  EXPECT_FALSE(MatchSpec::TeamUsesRewardBazooka(1));
  EXPECT_FALSE(MatchSpec::TeamUsesRewardGrenade(1));
  EXPECT_FALSE(MatchSpec::TeamUsesRewardBazooka(2));
  EXPECT_TRUE(MatchSpec::TeamUsesRewardGrenade(2));
}

TEST_F(MatchParametersTest, LobbyInputIsBounded) {
  // Adds 6 and 7 find the lobby full and return early. Player 0 asks for 1000 zarns, player 1 for
  // alliance 0, and the rest, player 0 included, for alliance 9.
  for (uint32_t i = 0; i < 8; ++i) AddPlayer(i, false, true, -1, i == 0 ? 1000 : 1, i == 1 ? 0 : 9);
  FailureCapture failures;
  MatchParametersScheme::Build(false);
  EXPECT_EQ(failures.Count(), 0u);
  EXPECT_EQ(MatchSpec::GetNumTeams(), 6u);
  EXPECT_EQ(MatchSpec::GetNumZarns(0), 48u);
  EXPECT_EQ(MatchSpec::GetTeamColourIndex(1), 0u);  // alliance 0 read as 1
  EXPECT_EQ(MatchSpec::GetTeamColourIndex(2), 5u);  // alliance 9 read as 6
  // Players 0 and 2 to 5 end up in alliance 6 and player 1 in alliance 1, which makes two.
  EXPECT_EQ(MatchSpec::GetNumAlliances(), 2u);
}

TEST_F(MatchParametersTest, OptionsBuilderReadsTheLobbyOptions) {
  AddPlayer(0, false, true, -1, 2, 1);
  AddPlayer(1, true, true, 0, 2, 2);
  // Local set-up list (1): turn time entry 1 and jet pack fuel entry 3 of their maps.
  m_pLobby->SetOption(1, 10, std::vector<NetSetup::OptionEntry>(6), 1);
  // The entries themselves are blank; what counts is the selected index, which the builder looks
  // up in the value map.
  m_pLobby->SetOption(1, 22, std::vector<NetSetup::OptionEntry>(4), 3);
  m_pLobby->SetOption(1, 16, std::vector<NetSetup::OptionEntry>(6), 4);
  // The three numbers are ammo 7, delay 2 and 0 for no crate drops, as the checks on weapon 0
  // below read them.
  m_pLobby->SetOptionData(1, NetSetup::kOption_WeaponInfo, 0, {7, 2, 0});
  QebAssertCapture asserts;
  CMatchParameters::Build(false);
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);
  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), SchemeValueMapping::GetMapping_TurnTime()->GetValue(1));
  EXPECT_TRUE(MatchSpec::GetJetPackInfiniteFuel());
  EXPECT_EQ(MatchSpec::GetZarnHealth(1, 1), 200u);
  EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(1, 0), 7);
  EXPECT_EQ(MatchSpec::GetTeamEquipDelay(1, 0), 2);
  EXPECT_FALSE(MatchSpec::IsEquipCrateSpawnEnabled(0));
  EXPECT_TRUE(MatchSpec::IsEquipCrateSpawnEnabled(1));  // missing settings: 0, 0, can drop
  EXPECT_STREQ(MatchSpec::GetTeamAICharacter(1).c_str(), "Dadedize");
  // Options that the lobby does not carry read as entry 0 of nothing: reported, 0.
  EXPECT_TRUE(asserts.HasExpression("Entry < m_Entries"));
}

// A locked set-up (here the options builder's) takes other rules: its times
// and equipment change, its teams, names and world stay, and it is locked
// again; with no set-up at all nothing is taken.
TEST_F(MatchParametersTest, RulesTakenIntoALockedMatchKeepItsTeams) {
  AddPlayer(0, false, true, -1, 2, 1);
  AddPlayer(1, true, true, 0, 2, 2);
  QebAssertCapture asserts;
  CMatchParameters::Build(false);
  ASSERT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  // Names are copied into std::string, so the later comparison does not depend on storage that
  // applying the rules might change.
  const std::string strTeam1 = MatchSpec::GetTeamName(1).c_str();
  const std::string strZarn = MatchSpec::GetZarnName(1, 1).c_str();
  const uint32_t uWorldSeed = MatchSpec::GetWorldSeed();
  const std::string strTheme = MatchSpec::GetWorldTheme().c_str();
  MatchRules rules;
  // Starting from the lobby's own rules gives each field a usable value; only the ones changed
  // below are meant to differ.
  CMatchParameters::GatherRules(rules);
  // Adding 7 to the present time guarantees a new value, so the check cannot pass on the old one.
  rules.TurnTime = static_cast<uint8_t>(MatchSpec::GetTurnTimeSecs() + 7);
  rules.RetreatTime = 9;
  rules.equip[0] = {true, 5, 3, false};
  ASSERT_TRUE(MatchParameters::ApplyRulesToLockedMatch(rules));
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);
  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), rules.TurnTime);
  EXPECT_EQ(MatchSpec::GetDefaultRetreatTimeSecs(), 9);
  // Ammo is checked on team 1 and delay on team 0, as the one equipment rule has to reach both
  // teams.
  EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(1, 0), 5);
  EXPECT_EQ(MatchSpec::GetTeamEquipDelay(0, 0), 3);
  EXPECT_EQ(MatchSpec::GetNumTeams(), uTeams);
  EXPECT_EQ(MatchSpec::GetTeamName(1).c_str(), strTeam1);
  EXPECT_EQ(MatchSpec::GetZarnName(1, 1).c_str(), strZarn);
  EXPECT_EQ(MatchSpec::GetWorldSeed(), uWorldSeed);
  EXPECT_EQ(MatchSpec::GetWorldTheme().c_str(), strTheme);
  MatchSpec::Kill();
  // After Kill the call must refuse and also must not create a set-up, which the next line checks.
  EXPECT_FALSE(MatchParameters::ApplyRulesToLockedMatch(rules));
  EXPECT_FALSE(MatchSpec::IsAlive());
}
