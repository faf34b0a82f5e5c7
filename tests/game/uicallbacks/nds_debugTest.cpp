// The debug menu's switches over a running three-team match: the game
// option check boxes, the network-game override, the giblets and the event
// system's debug text, all weapons for every team
// (once per match, however often it is switched on), the round-time and
// complete-level buttons, and every switch inert in a network match.
#include "game/uicallbacks/nds_debug.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/eventsystem/ES_System.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/GibletMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xapp/TaskManager.h"
#include "tests/game/uicallbacks/InGameFieldsTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace ndsdebugtest {

using namespace NDSInterface_debug;

constexpr uint32_t kTeams = 3;

class NdsDebugTest : public ingame_fields_test::InGameFieldsTest {
 protected:
  void SetUp() override {
    InGameFieldsTest::SetUp();
    GameOptions::Create();
    MatchSpec::SetForceNetworkGame(false);
    m_pTeams = new TeamLogic;
    TaskManager::LogicalUpdateScope logical;
    m_pTeams->Initialize();
    for (int32_t id = 0; id <= 125; ++id)
      if (EquipEnum::IsWeapon(id) || EquipEnum::IsUtility(id)) m_Equipment.push_back(id);
    ASSERT_GE(m_Equipment.size(), 2u);
  }
  void TearDown() override {
    MatchSpec::SetForceNetworkGame(false);
    m_pTeams = nullptr;
    GameOptions::Release();
    InGameFieldsTest::TearDown();
  }
  // The primer's answer and value, as a read or as the user's action.
  struct Answer {
    int iAnswer;
    int32_t iValue;
  };
  static Answer Prime(int (*pfn)(cNDS_Query*), bool bAction, int32_t iStartValue = -7) {
    cNDS_Query query;
    query.m_Value = iStartValue;
    if (bAction) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
    const int iAnswer = pfn(&query);
    return {iAnswer, query.m_Value};
  }
  static NUI_Cache& Cache() { return *NUI_Cache::GetInstance(); }
  static bool Option(const char* pszPath) {
    bool b = false;
    GameOptions::GetBool(pszPath, b);
    return b;
  }
  uint32_t Ingredient(uint32_t uTeam, uint32_t uKind) const {
    uint32_t a[TeamLogic::kIngredientTypes] = {};
    m_pTeams->GetCraftingIngredients(uTeam, a);
    return a[uKind];
  }
  // The same match as a network match, or as a match of the type with
  // computer teams 0 and 2 and the player's team 1.
  static void ReopenAsNetworkMatch() { Reopen(true, kMatchType_Normal); }
  static void Reopen(bool bNetwork, eMatchType eType) {
    MatchSpec::Kill();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(kTeams);
    MatchSpec::SetIsNetworkGame(bNetwork);
    MatchSpec::SetType(eType);
    MatchSpec::SetTeamAICharacter(0, "Bot");
    MatchSpec::SetTeamAICharacter(2, "Bot");
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
  }

  QebPtr<TeamLogic> m_pTeams;
  std::vector<int32_t> m_Equipment;
};

// Each game option check box reads false when the option is missing, flips
// on an action, and shows its state.
TEST_F(NdsDebugTest, OptionCheckBoxesFlipTheirOption) {
  struct Row {
    int (*pfn)(cNDS_Query*);
    const char* pszOption;
  };
  const Row rows[] = {{&NDSPRIMER_DebugCameraDisplayInfo, "CameraDisplayInfo"},
                      {&NDSPRIMER_DebugLandscapeObjectDebug, "LandscapeObjectDebug"},
                      {&NDSPRIMER_DebugUnlockLevels, "UnlockLevels"}};
  for (const Row& row : rows) {
    EXPECT_EQ(Prime(row.pfn, false).iValue, 0) << row.pszOption;
    const Answer on = Prime(row.pfn, true);
    EXPECT_EQ(on.iAnswer, 1);
    EXPECT_EQ(on.iValue, 1) << row.pszOption;
    EXPECT_TRUE(Option(row.pszOption)) << row.pszOption;
    EXPECT_EQ(Prime(row.pfn, false).iValue, 1);
    EXPECT_EQ(Prime(row.pfn, true).iValue, 0);
    EXPECT_FALSE(Option(row.pszOption));
    EXPECT_EQ(row.pfn(nullptr), 1);
  }
}

TEST_F(NdsDebugTest, BothOverrideFieldsShowOneStateAndEachFlipsIt) {
  EXPECT_EQ(Prime(&NDSPRIMER_DebugNetworkGameOverride, false).iValue, 0);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugNetworkGameOverride, true).iValue, 1);
  EXPECT_TRUE(MatchSpec::GetIsNetworkGame());
  EXPECT_EQ(Prime(&NDSPRIMER_DebugNetworkGameOverride2, false).iValue, 1);
  // The override makes the match act as a network one, and can still be
  // switched off.
  EXPECT_EQ(Prime(&NDSPRIMER_DebugNetworkGameOverride2, true).iValue, 0);
  EXPECT_FALSE(MatchSpec::GetForceNetworkGame());
  EXPECT_EQ(Prime(&NDSPRIMER_DebugNetworkGameOverride, false).iValue, 0);
}

// The giblets' switch and the event system's debug text.
TEST_F(NdsDebugTest, SubsystemCheckBoxesFlipTheirSwitch) {
  // Without a giblet manager the field leaves the query as it is.
  EXPECT_EQ(Prime(&NDSPRIMER_DebugGiblets, true).iValue, -7);
  QebPtr<GibletMan> pGiblets = new GibletMan;
  ASSERT_EQ(GibletMan::GetInstance(), pGiblets.Get());
  ES_System& events = *ES_System::GetInstance();
  events.SetDebugDisplay(false);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugGiblets, false).iValue, 1);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugGiblets, true).iValue, 0);
  EXPECT_FALSE(pGiblets->IsEnabled());
  EXPECT_EQ(Prime(&NDSPRIMER_DebugEventSystemDisplay, false).iValue, 0);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugEventSystemDisplay, true).iValue, 1);
  EXPECT_TRUE(events.IsDebugDisplay());
  EXPECT_EQ(Prime(&NDSPRIMER_DebugEventSystemDisplay, true).iValue, 0);
  EXPECT_FALSE(events.IsDebugDisplay());
  // In a network match neither changes.
  ReopenAsNetworkMatch();
  EXPECT_EQ(Prime(&NDSPRIMER_DebugGiblets, true).iValue, -7);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugEventSystemDisplay, true).iValue, -7);
  EXPECT_FALSE(pGiblets->IsEnabled());
  EXPECT_FALSE(events.IsDebugDisplay());
}

// All weapons: unlimited ammunition and no delay on every weapon and
// utility of every team, 100 of each ingredient per such equipment; a
// second switch-on in the same match adds nothing more.
TEST_F(NdsDebugTest, AllWeaponsFillTheArsenalOncePerMatch) {
  const int32_t iLimited = m_Equipment[0];
  const int32_t iUnlimited = m_Equipment[1];
  m_pTeams->SetAmmo(1, iLimited, 3);
  m_pTeams->SetEquipDelay(1, iLimited, 2);
  m_pTeams->SetAmmo(1, iUnlimited, TeamLogic::kAmmo_Unlimited);
  const uint32_t uStart = Ingredient(0, 0);
  const uint32_t uFill = 100u * static_cast<uint32_t>(m_Equipment.size());

  const Answer on = Prime(&NDSPRIMER_DebugAllWeaponsEnabled, true);
  EXPECT_EQ(on.iAnswer, 1);
  EXPECT_EQ(on.iValue, 1);
  EXPECT_TRUE(Option("AllWeaponsEnabled"));
  for (uint32_t t = 0; t < kTeams; ++t) {
    for (const int32_t id : m_Equipment) EXPECT_EQ(m_pTeams->GetAmmo(t, id), TeamLogic::kAmmo_Unlimited) << id;
    for (uint32_t k = 0; k < TeamLogic::kIngredientTypes; ++k) EXPECT_EQ(Ingredient(t, k), uStart + uFill);
  }
  EXPECT_EQ(m_pTeams->GetEquipDelay(1, iLimited), 0);

  // Off changes nothing in the teams; on again does not fill again.
  EXPECT_EQ(Prime(&NDSPRIMER_DebugAllWeaponsEnabled, true).iValue, 0);
  EXPECT_FALSE(Option("AllWeaponsEnabled"));
  EXPECT_EQ(Prime(&NDSPRIMER_DebugAllWeaponsEnabled, true).iValue, 1);
  EXPECT_EQ(Ingredient(2, 3), uStart + uFill);
  // The next match may be filled again.
  Cache().ResetMatchValues();
  EXPECT_FALSE(Cache().IsDebugArsenalFilled());
  Prime(&NDSPRIMER_DebugAllWeaponsEnabled, true);
  Prime(&NDSPRIMER_DebugAllWeaponsEnabled, true);
  EXPECT_EQ(Ingredient(2, 3), uStart + 2 * uFill);
}

// In a network match every switch answers 1 and leaves the query, the
// options, the override and the teams as they were.
TEST_F(NdsDebugTest, EverySwitchIsInertInANetworkMatch) {
  ReopenAsNetworkMatch();
  ASSERT_TRUE(MatchSpec::GetIsNetworkGame());
  const int32_t iWeapon = m_Equipment[0];
  m_pTeams->SetAmmo(0, iWeapon, 3);
  const uint32_t uIngredients = Ingredient(0, 1);
  for (int (*pfn)(cNDS_Query*) :
       {&NDSPRIMER_DebugCameraDisplayInfo, &NDSPRIMER_DebugAllWeaponsEnabled, &NDSPRIMER_DebugAlwaysOn00B0,
        &NDSPRIMER_DebugNetworkGameOverride, &NDSPRIMER_DebugNetworkGameOverride2,
        &NDSPRIMER_DebugLandscapeObjectDebug, &NDSPRIMER_DebugUnlockLevels, &NDSPRIMER_DebugBlankText,
        &NDSPRIMER_DebugInert0209, &NDSPRIMER_DebugInert0230, &NDSPRIMER_DebugEmpty0093,
        &NDSPRIMER_DebugRoundTimeFiveSeconds, &NDSPRIMER_DebugCompleteLevel}) {
    for (const bool bAction : {false, true}) {
      const Answer a = Prime(pfn, bAction);
      EXPECT_EQ(a.iAnswer, 1);
      EXPECT_EQ(a.iValue, -7);
    }
  }
  for (const char* psz : {"CameraDisplayInfo", "AllWeaponsEnabled", "LandscapeObjectDebug", "UnlockLevels"})
    EXPECT_FALSE(Option(psz)) << psz;
  EXPECT_FALSE(MatchSpec::GetForceNetworkGame());
  EXPECT_EQ(m_pTeams->GetAmmo(0, iWeapon), 3);
  EXPECT_EQ(Ingredient(0, 1), uIngredients);
  EXPECT_FALSE(Cache().IsDebugArsenalFilled());
  EXPECT_FALSE(m_pTeams->IsTeamOut(0));
  EXPECT_FLOAT_EQ(m_pRound->GetRoundTime(), 300.0f);
}

// The round-time button leaves five seconds of the round and shows 1 from
// then on.
TEST_F(NdsDebugTest, TheRoundTimeButtonLeavesFiveSecondsAndStaysShownPressed) {
  m_pRound->SetRoundTime(240.0f);
  const Answer pressed = Prime(&NDSPRIMER_DebugRoundTimeFiveSeconds, true);
  EXPECT_EQ(pressed.iAnswer, 1);
  EXPECT_EQ(pressed.iValue, 1);
  EXPECT_FLOAT_EQ(m_pRound->GetRoundTime(), 5.0f);
  m_pRound->SetRoundTime(100.0f);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugRoundTimeFiveSeconds, false).iValue, 1);
  EXPECT_FLOAT_EQ(m_pRound->GetRoundTime(), 100.0f);
}

// In a mission every team but the player's surrenders; a training match
// ends as requested and not failed.
TEST_F(NdsDebugTest, CompleteLevelEndsTheMission) {
  Reopen(false, kMatchType_Campaign);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugCompleteLevel, false).iAnswer, 1);
  EXPECT_FALSE(m_pTeams->IsTeamOut(0));
  EXPECT_EQ(Prime(&NDSPRIMER_DebugCompleteLevel, true).iAnswer, 1);
  EXPECT_TRUE(m_pTeams->IsTeamOut(0));
  EXPECT_FALSE(m_pTeams->IsTeamOut(1));
  EXPECT_TRUE(m_pTeams->IsTeamOut(2));

  Reopen(false, static_cast<eMatchType>(1));
  m_pEnder = new BaseRoundEnder;
  Cache().SetMissionFailed(true);
  Prime(&NDSPRIMER_DebugCompleteLevel, true);
  EXPECT_FALSE(Cache().IsMissionFailed());
  EXPECT_EQ(m_pEnder->GetEndSignal(), BaseFlowEnder::kEnd_Ended);
}

// The creatures of computer teams 0 and 2 are left with 1 health; the
// player's keep theirs.
TEST_F(NdsDebugTest, WeakenLeavesTheComputerTeamsCreaturesOneHealth) {
  MatchSpec::Kill();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(kTeams);
  for (uint32_t t = 0; t < kTeams; ++t) MatchSpec::SetTeamZarnCount(t, 2);
  MatchSpec::SetTeamAICharacter(0, "Bot");
  MatchSpec::SetTeamAICharacter(2, "Bot");
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  physics_world_test::PhysicsWorld world;
  QebPtr<ZarnMan> pZarns = new ZarnMan;
  pZarns->Initialize();
  ASSERT_EQ(pZarns->GetNumZarns(), 6);
  EXPECT_EQ(Prime(&NDSPRIMER_DebugWeakenComputerTeams, false).iAnswer, 1);
  EXPECT_EQ(pZarns->GetZarnEntity(0)->GetHealth(), pZarns->GetZarnEntity(2)->GetHealth());
  EXPECT_EQ(Prime(&NDSPRIMER_DebugWeakenComputerTeams, true).iAnswer, 1);
  for (int32_t i = 0; i < 6; ++i) {
    Zarn* pZarn = pZarns->GetZarnEntity(i);
    ASSERT_NE(pZarn, nullptr);
    if (pZarn->GetTeamIndex() == 1)
      EXPECT_GT(pZarn->GetHealth(), 1) << i;
    else
      EXPECT_EQ(pZarn->GetHealth(), 1) << i;
  }
}

TEST_F(NdsDebugTest, FixedFieldsAndTheUnservedOnes) {
  EXPECT_EQ(Prime(&NDSPRIMER_DebugAlwaysOn00B0, false).iValue, 1);
  cNDS_Query query;
  query.m_ContextID = XID(ES_Types::GAME_TEAM, 2);
  EXPECT_EQ(NDSPRIMER_DebugBlankText(&query), 1);
  EXPECT_EQ(std::string(query.m_DisplayText.c_str()), " ");
  EXPECT_EQ(query.m_ResultID, XID(ES_Types::GAME_TEAM, 2));
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_DebugEmpty0094, &NDSPRIMER_DebugEmpty01BD, &NDSPRIMER_DebugInert0209})
    EXPECT_EQ(Prime(pfn, true).iValue, -7);
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_DebugStub0176, &NDSPRIMER_DebugStub0206, &NDSPRIMER_DebugDestructionFlag})
    EXPECT_EQ(Prime(pfn, true).iAnswer, 0);
}

}  // namespace ndsdebugtest
