/*
 * Sends event records to the tally manager and checks where they arrive: in the current turn's
 * statistics, as criterion events with a list of typed values, as analytics calls, in the presence
 * text or in the player's profile. The destinations depend on which services are alive, so the
 * tests create CriteriaMan, RewardsMan, NetSetup, NUI_Cache or ProfileMan as they need them,
 * beside the fixture's TallyMan and StatsMan. CriteriaMan matters most: without it, kills and
 * crates do not even reach the statistics. Playback and analytics are replaced by plain functions
 * working on globals.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/PresenceHelper.h"
#include "game/progression/CriteriaMan.h"
#include "tests/support/TestCriteria.h"
#include "game/progression/RewardsMan.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebscript/Datum.h"
#include "game/vehicles/VehicleEnum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// What the playback query answers. The query is a plain function pointer, so the tests steer it
// through this global.
bool g_bTallyManTestPlayingBack = false;
bool TallyManTestPlayback() { return g_bTallyManTestPlayingBack; }

// One recorded analytics call. bThird keeps a null third text apart from an empty one, since both
// are stored as an empty string.
struct TallyManTestAnalytics {
  std::string label, category, third;
  bool bThird = false;
  int32_t iValue = 0;
};
std::vector<TallyManTestAnalytics> g_TallyManTestSent;
// Copies the texts, so the records do not depend on the caller's buffers after the call. A null
// third text is replaced first because a std::string cannot be built from a null pointer.
void TallyManTestSink(const char* pszLabel, const char* pszCategory, const char* pszThird, int32_t iValue) {
  g_TallyManTestSent.push_back({pszLabel, pszCategory, pszThird != nullptr ? pszThird : "", pszThird != nullptr, iValue});
}

// A tally manager with playback and analytics under the
// test's control; the criteria manager is made by the tests that need it.
class TallyManTest : public ::testing::Test {
 protected:
  // The hooks are installed before the tally manager is made, and the globals behind them are
  // cleared because they carry over from the test before.
  void SetUp() override {
    g_bTallyManTestPlayingBack = false;
    g_TallyManTestSent.clear();
    m_pfnPlayback = TallyMan::SetPlaybackQuery(&TallyManTestPlayback);
    m_pfnSink = TallyMan::SetAnalyticsSink(&TallyManTestSink);
    m_pTally = new TallyMan;
    m_pTally->Initialize();
    m_pStats = new StatsMan;
    m_pStats->Initialize();
  }
  // The managers are released before the hooks go back, so neither runs with the real ones. The
  // network setup and match spec exist only in some tests, hence the checks; the signed-in users
  // of BuildAlliances are cleared last.
  void TearDown() override {
    m_pTally = nullptr;
    m_pStats = nullptr;
    TallyMan::SetPlaybackQuery(m_pfnPlayback);
    TallyMan::SetAnalyticsSink(m_pfnSink);
    if (NetSetup::GetInstance() != nullptr) NetSetup::Destroy();
    if (MatchSpec::IsAlive()) MatchSpec::Kill();
    PresenceHelper::Reset();
    UserMan::GetInstance()->Clear();
  }

  // A kill by creature 0 of team 0, the acting team in BuildAlliances. Victim, turn, equipment and
  // explosion have different numbers, so a value sent in the wrong position shows up in the
  // comparison.
  static ZarnEventInfo Kill(uint32_t uTeam) {
    ZarnEventInfo e;
    e.m_infoType = ZarnEventInfo::kKilled;
    e.m_Zarn = 4;
    e.m_Team = uTeam;
    e.m_ActingZarn = 0;
    e.m_ActingTeam = 0;
    e.m_Amount = 0;
    e.m_TurnNumber = 9;
    e.m_Equipment = 11;
    e.m_ExplosionKind = 6;
    return e;
  }

  // Teams 0 and 1 in alliance 0, team 2 in alliance 1; team 0 is acting.
  // With bPlayers, peeps 0 and 1 play teams 0 and 2 as signed-in gamers and
  // team 2 is computer-controlled.
  void BuildAlliances(bool bPlayers = false) {
    // Leaves the spec open for editing, which is why the computer character can still be set below
    // and why EndHack and LockMatch come after it.
    matchspec_test::OpenThreeTeamsTwoAlliances(1);
    if (bPlayers) {
      MatchSpec::SetTeamAICharacter(2, "Tapezarn");
      UserMan::GetInstance()->Clear();
      for (PeepIndex p = 0; p < 2; ++p) {
        // The gamers get the numbers 70 and 71. The profile test builds number 70 again to obtain
        // the same user.
        UserMan::GetInstance()->SetPeep(p, true, Sibling(QebPlatform::Gamer::CreateLocal(70 + p), 0));
        // Team 1 gets no player. Team 2 gets both a player and a computer character, so tests can
        // show that the character decides.
        UserMan::SetTeamPeep(p == 0 ? 0u : 2u, p);
      }
      UserMan::GetInstance()->SetPrimaryPeep(0);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    // Kept in a member because the tally manager looks up the acting team through the live object
    // whenever an event comes in.
    m_pTurn = new BaseTurnStats;
    m_pTurn->SetCurrentTeamIndex(0);
  }

  QebPtr<TallyMan> m_pTally;
  QebPtr<StatsMan> m_pStats;
  QebPtr<BaseTurnStats> m_pTurn;
  TallyMan::PlaybackQuery m_pfnPlayback = nullptr;
  TallyMan::AnalyticsSink m_pfnSink = nullptr;
};

TEST_F(TallyManTest, CreatedByClassIdItIsTheOneInstanceAndANewOneTakesItsPlace) {
  // Drops the fixture's manager first, so that creating one by class id raises no report about an
  // existing instance.
  m_pTally = nullptr;
  EXPECT_EQ(TallyMan::GetInstance(), nullptr);
  QebClassManager::RegisterClass(&TallyMan::c_class);
  QebClassManager::Start();
  IXUnknown* pObject = QebCreateObject(CLSID_TallyMan);
  ASSERT_NE(pObject, nullptr);
  QebPtr<TallyMan> pTally(static_cast<TallyMan*>(static_cast<IXSerializable*>(pObject)));
  EXPECT_EQ(TallyMan::GetInstance(), pTally.Get());
  EXPECT_FALSE(pTally->IsMatchRunning());
  QebAssertCapture capture;
  QebPtr<TallyMan> pSecond(new TallyMan);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  EXPECT_EQ(TallyMan::GetInstance(), pSecond.Get());
  // pTally is still alive here, yet the instance becomes null: a manager that has been replaced
  // does not get its place back.
  pSecond = nullptr;
  EXPECT_EQ(TallyMan::GetInstance(), nullptr);
}

TEST_F(TallyManTest, SecondLevelStartReportsAndOverwritesTheIdentityAndSetsLocalPresence) {
  LevelEventInfo start;
  start.m_infoType = LevelEventInfo::kLevelStarted;
  start.m_MissionId = 12;
  // There is no match spec and no lobby at this point, and the presence falls back to the local
  // mode.
  m_pTally->TallyLevelEvent(start);
  EXPECT_TRUE(m_pTally->IsIDGenerated());
  EXPECT_TRUE(m_pTally->IsMatchRunning());
  EXPECT_EQ(m_pTally->GetMissionId(), 12u);
  EXPECT_EQ(PresenceHelper::GetSentValue("GameState"), "Drawing");
  EXPECT_EQ(PresenceHelper::GetPresenceMode(), 3u);
  EXPECT_STREQ(PresenceHelper::GetPresenceModeText(PresenceHelper::GetPresenceMode()), "LocalDeathmatch");
  EXPECT_GE(PresenceHelper::GetUpdateCount(), 1u);

  QebAssertCapture capture;
  // A different mission id shows that the second start is reported but still carried out: the
  // stored id changes from 12 to 13.
  start.m_MissionId = 13;
  m_pTally->TallyLevelEvent(start);
  EXPECT_TRUE(capture.HasExpression("!m_bIDGenerated && \"Non matching being and end calls.\""));
  EXPECT_EQ(m_pTally->GetMissionId(), 13u);
}

TEST_F(TallyManTest, WithoutCriteriaNothingChanges) {
  // No match has been built and no CriteriaMan exists. The handlers give up before they touch the
  // statistics, which is why the whole turn record stays at zero.
  m_pTally->TallyZarnEvent(Kill(1));
  CrateEventInfo crate;
  crate.m_infoType = CrateEventInfo::kCollected;
  crate.m_CrateKind = 3;
  m_pTally->TallyCrateEvent(crate);
  for (uint32_t u = 0; u < TeamStats::kNumStats; ++u) EXPECT_EQ(m_pStats->GetTurnStats().Get(u), 0u) << u;
}

TEST_F(TallyManTest, KillAddsToStatisticsAndSendsSevenCreatureValues) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder criteria(*pCriteria);
  BuildAlliances();
  m_pTally->TallyZarnEvent(Kill(1));  // same alliance as the acting team 0
  m_pTally->TallyZarnEvent(Kill(2));  // the other alliance
  // Both victims count as kills. Team 1 shares alliance 0 with the acting team, so its death is
  // also a friendly kill; team 2's is not.
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kKills), 2u);
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kFriendlyKills), 1u);
  EXPECT_EQ(criteria.GetEventCount(kCE_ZarnKilled), 2u);
  ASSERT_EQ(criteria.GetLastValueCount(), 7u);
  // The order is part of what the criteria rely on: the victim and its team, two zeros for the
  // acting side, then turn, equipment and explosion kind. These are the values of the second kill,
  // so the team is 2.
  const uint32_t auExpected[7] = {4, 2, 0, 0, 9, 11, 6};
  for (uint32_t u = 0; u < 7; ++u) {
    EXPECT_EQ(criteria.GetLastValue(u).m_eType, CriterionValue::kCVT_uint32);
    EXPECT_EQ(criteria.GetLastValue(u).m_uValue, auExpected[u]) << u;
  }

  // Animal-weapon damage to the own alliance adds to all three damage figures.
  ZarnEventInfo damage = Kill(1);
  damage.m_infoType = ZarnEventInfo::kDamaged;
  damage.m_Amount = 25;
  damage.m_Equipment = EquipEnum::kEquip_Sheep;
  m_pTally->TallyZarnEvent(damage);
  // The second hit uses other equipment on the other alliance, so it adds to the plain damage
  // alone. The totals are 25 + 25 = 50 for damage and 25 each for flagged and friendly damage.
  damage.m_Equipment = EquipEnum::kEquip_Prod;
  damage.m_Team = 2;
  m_pTally->TallyZarnEvent(damage);
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kDamage), 50u);
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kFlaggedDamage), 25u);
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kFriendlyDamage), 25u);
  EXPECT_EQ(criteria.GetEventCount(kCE_ZarnDamaged), 2u);
}

TEST_F(TallyManTest, DuringPlaybackAKillChangesNothingButLevelCompletionIsReported) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder criteria(*pCriteria);
  // Set before any event is sent. A replayed kill must not be counted again, so it reaches neither
  // the statistics nor the criteria.
  g_bTallyManTestPlayingBack = true;
  m_pTally->TallyZarnEvent(Kill(1));
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kKills), 0u);
  EXPECT_EQ(criteria.GetTotalEventCount(), 0u);
  // Level completion takes a different path from creature events and is sent during playback too.
  LevelEventInfo done;
  done.m_infoType = LevelEventInfo::kLevelCompleted;
  done.m_MissionId = 5;
  done.m_WinningAlliance = 1;
  done.m_TurnsPlayed = 17;
  done.m_AIZarnsStanding = 0;
  done.m_bEveryBuildingHeld = true;
  done.m_RoundTime = 81.5f;
  m_pTally->TallyLevelEvent(done);
  EXPECT_EQ(criteria.GetEventCount(kCE_LevelCompleted), 1u);
  ASSERT_EQ(criteria.GetLastValueCount(), 7u);
  // The types expected by position. A value has to be read through the member for its type: the
  // round time through m_fValue, while a bool is found in m_uValue as 0 or 1.
  const int32_t aeTypes[7] = {CriterionValue::kCVT_uint32, CriterionValue::kCVT_uint32, CriterionValue::kCVT_uint32,
                              CriterionValue::kCVT_uint32, CriterionValue::kCVT_bool,   CriterionValue::kCVT_float32,
                              CriterionValue::kCVT_bool};
  for (uint32_t u = 0; u < 7; ++u) EXPECT_EQ(criteria.GetLastValue(u).m_eType, aeTypes[u]) << u;
  EXPECT_EQ(criteria.GetLastValue(2).m_uValue, 17u);
  EXPECT_EQ(criteria.GetLastValue(4).m_uValue, 1u);
  EXPECT_EQ(criteria.GetLastValue(5).m_fValue, 81.5f);
  EXPECT_EQ(criteria.GetLastValue(6).m_uValue, 0u);
}

TEST_F(TallyManTest, CratesCountAndADestroyedCrateCarriesANoneThirdValue) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder criteria(*pCriteria);
  CrateEventInfo crate;
  crate.m_infoType = CrateEventInfo::kCollected;
  crate.m_Team = 2;
  // Two crates of different kinds. Both add to the crates collected and one of them also to the
  // health crates, giving 2 and 1.
  for (uint32_t uKind : {3u, 1u}) {
    crate.m_CrateKind = uKind;
    m_pTally->TallyCrateEvent(crate);
  }
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kCratesCollected), 2u);
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kHealthCratesCollected), 1u);
  // The record is used again with its team still 2, and that is the second value expected below.
  // The third is a constant with all bits set, whatever the record holds.
  crate.m_infoType = CrateEventInfo::kDestroyed;
  m_pTally->TallyCrateEvent(crate);
  EXPECT_EQ(criteria.GetLastEvent(), static_cast<uint32_t>(kCE_CrateDestroyed));
  ASSERT_EQ(criteria.GetLastValueCount(), 3u);
  EXPECT_EQ(criteria.GetLastValue(1).m_uValue, 2u);
  EXPECT_EQ(criteria.GetLastValue(2).m_uValue, 0xFFFFFFFFu);
}

TEST_F(TallyManTest, EachFamilyKindSendsItsEvent) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder criteria(*pCriteria);
  // One kind of event: how to send it, which criterion event should come out and how many values
  // that event carries. pfnSend is a plain function pointer, which the lambdas below can convert
  // to because they capture nothing.
  struct Case {
    const char* pszName;
    void (*pfnSend)(TallyMan&, int32_t);
    int32_t iKind;
    uint32_t uEvent;
    uint32_t uValues;
  };
  // These helpers set the kind and leave nearly all other fields at their defaults, so the
  // handlers also have to cope with records that name no real team or item.
  auto turn = [](TallyMan& t, int32_t k) { TurnEventInfo e; e.m_infoType = k; e.m_TurnNumber = 3; t.TallyTurnEvent(e); };
  auto vehicle = [](TallyMan& t, int32_t k) { VehicleEventInfo e; e.m_infoType = k; t.TallyVehicleEvent(e); };
  auto user = [](TallyMan& t, int32_t k) { UserEventInfo e; e.m_infoType = k; e.m_Value = 7; t.TallyUserEvent(e); };
  auto craft = [](TallyMan& t, int32_t k) { CraftEventInfo e; e.m_infoType = k; t.TallyCraftEvent(e); };
  auto zarn = [](TallyMan& t, int32_t k) { ZarnEventInfo e; e.m_infoType = k; t.TallyZarnEvent(e); };
  // The length of the value list belongs to the event and not to its family: entering a vehicle
  // sends four values but leaving it sends three, and healing sends two where drowning sends
  // seven.
  const Case aCases[] = {
      {"turn started", turn, 0, kCE_TurnStarted, 1},        {"turn ended", turn, 1, kCE_TurnEnded, 1},
      {"sudden death", turn, 2, kCE_SuddenDeathStarted, 1}, {"vehicle damaged", vehicle, 0, kCE_VehicleDamaged, 4},
      {"vehicle destroyed", vehicle, 1, kCE_VehicleDestroyed, 4}, {"rank", user, 0, kCE_RankReached, 1},
      {"team selected", user, 5, kCE_TeamSelected, 1},     {"crafted", craft, 0, kCE_WeaponCrafted, 3},
      {"dismantled", craft, 1, kCE_WeaponDismantled, 3},   {"crafting", craft, 2, kCE_CraftingStarted, 3},
      {"dismantling", craft, 3, kCE_DismantlingStarted, 3}, {"drowned", zarn, 2, kCE_ZarnDrowned, 7},
      {"healed", zarn, 4, kCE_ZarnHealed, 2},              {"fired", zarn, 5, kCE_WeaponFired, 3},
      {"entered vehicle", zarn, 6, kCE_VehicleEntered, 4}, {"left vehicle", zarn, 7, kCE_VehicleExited, 3},
      {"poisoned", zarn, 8, kCE_ZarnPoisoned, 4},          {"entered building", zarn, 9, kCE_BuildingEntered, 4},
      {"left building", zarn, 10, kCE_BuildingLeft, 4},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.pszName);
    // The recorder runs through the whole table, so each case is measured as an increase of one
    // over the count before it.
    const uint32_t uBefore = criteria.GetEventCount(c.uEvent);
    c.pfnSend(*m_pTally, c.iKind);
    EXPECT_EQ(criteria.GetEventCount(c.uEvent), uBefore + 1);
    EXPECT_EQ(criteria.GetLastEvent(), c.uEvent);
    EXPECT_EQ(criteria.GetLastValueCount(), c.uValues);
  }
  // Of the four crafting kinds just the finished weapon counts; starting, dismantling and starting
  // to dismantle leave the statistic alone.
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kWeaponsCrafted), 1u);

  // A record left at its "none" kind is reported and changes nothing; an
  // unknown user kind is reported too.
  QebAssertCapture capture;
  // Taken after the table has run, so the last check shows that the three bad records sent nothing
  // to the criteria.
  const uint32_t uTotal = criteria.GetTotalEventCount();
  m_pTally->TallyTurnEvent(TurnEventInfo{});
  m_pTally->TallyZarnEvent(ZarnEventInfo{});
  UserEventInfo unknown;
  // A number past the known user kinds. It gets a different report from the records left at their
  // "none" kind.
  unknown.m_infoType = 9;
  m_pTally->TallyUserEvent(unknown);
  EXPECT_TRUE(capture.HasExpression(
      "eventInfo.m_infoType != TurnEventInfo::kNumTurnInfoTypes && \"Invalid event!\""));
  EXPECT_TRUE(capture.HasExpression(
      "eventInfo.m_infoType != ZarnEventInfo::kNumZarnInfoTypes && \"Invalid event!\""));
  EXPECT_TRUE(capture.HasExpression("!\"Unknown User Event type.\""));
  EXPECT_EQ(criteria.GetTotalEventCount(), uTotal);
}

TEST_F(TallyManTest, LevelResultAnalyticsByLobby) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  LevelEventInfo level;
  level.m_infoType = LevelEventInfo::kLevelFailed;
  m_pTally->TallyLevelEvent(level);
  EXPECT_TRUE(g_TallyManTestSent.empty());  // no lobby service: no level analytics

  // From here on a lobby service exists, and its lobby kind selects the first part of the label:
  // Ranked for 1 and Local for 5. TearDown destroys it.
  NetSetup* pNet = NetSetup::Create();
  pNet->SetLobbyKind(1);
  m_pTally->TallyLevelEvent(level);
  level.m_infoType = LevelEventInfo::kLevelCompleted;
  m_pTally->TallyLevelEvent(level);
  pNet->SetLobbyKind(5);
  m_pTally->TallyLevelEvent(level);
  // Three records for four events, because the first was sent before the service existed.
  ASSERT_EQ(g_TallyManTestSent.size(), 3u);
  EXPECT_EQ(g_TallyManTestSent[0].label, "Ranked_FAILED");
  EXPECT_EQ(g_TallyManTestSent[0].category, "OnlineMuliplayer");
  EXPECT_FALSE(g_TallyManTestSent[0].bThird);
  EXPECT_EQ(g_TallyManTestSent[0].iValue, -1);
  EXPECT_EQ(g_TallyManTestSent[1].label, "Ranked_COMPLETED");
  EXPECT_EQ(g_TallyManTestSent[1].category, "OnlineMultiplayer");
  EXPECT_EQ(g_TallyManTestSent[2].label, "Local_COMPLETED");
  EXPECT_EQ(g_TallyManTestSent[2].category, "LocalMultiplayer");

  // Emptied so that the next record is found at index 0 again.
  g_TallyManTestSent.clear();
  // With this lobby kind the label is built from the UI's mission name, so a NUI_Cache has to be
  // alive. This is also the one case here that sends a third text.
  pNet->SetLobbyKind(0);
  QebPtr<NUI_Cache> pCache(new NUI_Cache);
  pCache->m_CurrentMissionID = 0x10007;
  pCache->SetMissionName("MissionA");
  level.m_infoType = LevelEventInfo::kLevelFailed;
  m_pTally->TallyLevelEvent(level);
  ASSERT_EQ(g_TallyManTestSent.size(), 1u);
  EXPECT_EQ(g_TallyManTestSent[0].label, "MissionA_FAILED");
  EXPECT_EQ(g_TallyManTestSent[0].category, "SinglePlayer");
  EXPECT_EQ(g_TallyManTestSent[0].third, "MissionFailed");
  EXPECT_EQ(g_TallyManTestSent[0].iValue, -1);
}

TEST_F(TallyManTest, ALevelStartWithoutRewardsSetsTheIdentityButSendsNoLevelStarted) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder recorder(*pCriteria);
  LevelEventInfo start;
  start.m_infoType = LevelEventInfo::kLevelStarted;
  start.m_MissionId = 4;
  m_pTally->TallyLevelEvent(start);
  // The start is carried out as usual and the presence is set; what is missing without a
  // RewardsMan is the criterion event.
  EXPECT_TRUE(m_pTally->IsMatchRunning());
  EXPECT_STREQ(PresenceHelper::GetPresenceModeText(PresenceHelper::GetPresenceMode()), "LocalDeathmatch");
  EXPECT_EQ(recorder.GetEventCount(kCE_LevelStarted), 0u);
}

// With the rewards service alive, a level start sends the mission id to the
// criteria.
TEST_F(TallyManTest, ALevelStartWithRewardsSendsLevelStartedWithTheMissionId) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder recorder(*pCriteria);
  QebAssertCapture asserts;  // no rewards file is mounted here
  // It is enough that the service exists. Its catalogue could not be read here, and the event is
  // sent all the same.
  QebPtr<RewardsMan> pRewards = new RewardsMan;
  LevelEventInfo start;
  start.m_infoType = LevelEventInfo::kLevelStarted;
  start.m_MissionId = 0x0123;
  m_pTally->TallyLevelEvent(start);
  ASSERT_EQ(recorder.GetEventCount(kCE_LevelStarted), 1u);
  ASSERT_EQ(recorder.GetLastValueCount(), 1u);
  EXPECT_EQ(recorder.GetLastValue(0).m_uValue, 0x0123u);
}

// A campaign or bonus level start shows the UI's current mission by its
// record's kind; a match type that disagrees with the record is reported.
TEST_F(TallyManTest, ACampaignOrBonusLevelStartShowsTheKindOfTheMissionRecord) {
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan;
  // The controller is obtained through the ResourceGroupMan made just above, which therefore has
  // to exist first and outlive the cases.
  RGCampaign* pMissions = RGCampaign::GetController();
  ASSERT_NE(pMissions, nullptr);
  // Two mission records that differ in their Type text, which is what decides the presence mode.
  // The names are those the cases give to the UI cache.
  const std::string strText =
      "D = { Camp1 = { Type = \"Mission\"; Mission = { Index = 1; Type = \"campaign\"; } } "
      "Bonus1 = { Type = \"Mission\"; Mission = { Index = 2; Type = \"bonus\"; } } }";
  QebPtr<QebScript::Datum> pTree =
      QebScript::Datum::Parse("missions", strText.c_str(), strText.c_str() + strText.size());
  ASSERT_TRUE(pTree);
  for (const char* pszName : {"Camp1", "Bonus1"})
    ASSERT_EQ(pMissions->AddGroup(ResourceGroup{1, pTree->FindChild(pszName)}), S_OK);
  // Removes a cache that an earlier test may have left, so that the one used here starts empty.
  NUI_Cache::Destroy();
  NUI_Cache::Create();
  struct Case {
    eMatchType eType;
    const char* pszMission;
    const char* pszMode;
    const char* pszReport;  // null: none
  };
  // The mode follows the record and not the match type: a campaign match on Bonus1 shows the bonus
  // mode and reports the disagreement. The first two cases agree and must stay silent.
  const Case kCases[] = {
      {kMatchType_Campaign, "Camp1", "SinglePlayerCampaign", nullptr},
      {kMatchType_Bonus, "Bonus1", "SinglePlayerBonus", nullptr},
      {kMatchType_Campaign, "Bonus1", "SinglePlayerBonus", "eType == kMatchType_Bonus"},
      {kMatchType_Bonus, "Camp1", "SinglePlayerCampaign", "eType == kMatchType_Campaign"},
      // No record of that name: a campaign mission.
      {kMatchType_Bonus, "Missing", "SinglePlayerCampaign", "eType == kMatchType_Campaign"},
  };
  for (const Case& c : kCases) {
    matchspec_test::OpenRepairedForEdit();
    // The type can be written only while the spec is open for editing, so each case reopens it and
    // locks it again before sending the start.
    g_Ms.m_Match.Type = c.eType;
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    NUI_Cache::GetInstance()->SetMissionName(c.pszMission);
    // Every case needs a fresh manager, since a second level start on the same one is reported.
    // The old one is released in a statement of its own; in a single assignment the new manager
    // would be built while the old one is still the instance.
    m_pTally = nullptr;
    m_pTally = new TallyMan;
    // Forgets the mode of the previous case, so that an old value cannot pass for a new one.
    PresenceHelper::Reset();
    QebAssertCapture asserts;
    LevelEventInfo start;
    start.m_infoType = LevelEventInfo::kLevelStarted;
    m_pTally->TallyLevelEvent(start);
    EXPECT_STREQ(PresenceHelper::GetPresenceModeText(PresenceHelper::GetPresenceMode()), c.pszMode) << c.pszMission << " " << c.eType;
    // Tests both texts each time, so a case fails if its own report is missing and also if the
    // other one appears.
    for (const char* pszReport : {"eType == kMatchType_Bonus", "eType == kMatchType_Campaign"})
      EXPECT_EQ(asserts.HasExpression(pszReport), c.pszReport != nullptr && std::string(c.pszReport) == pszReport)
          << c.pszMission << " " << c.eType;
  }
  NUI_Cache::Destroy();
}

// Shots, vehicles and kills as the team analytics and the profile see them:
// a signed-in human team's shot is reported with the mode text, a computer
// team's only as a criterion event.
TEST_F(TallyManTest, TeamAnalyticsAreForHumanTeamsAndKillsReachTheProfile) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  QebPtr<ProfileMan> pProfile = new ProfileMan;
  // Run with players, so teams 0 and 2 have signed-in gamers and team 2 is computer-controlled as
  // well.
  BuildAlliances(true);
  test_criteria::CriterionEventRecorder recorder(*pCriteria);
  ZarnEventInfo shot;
  shot.m_infoType = ZarnEventInfo::kWeaponFired;
  shot.m_Zarn = 2;
  shot.m_Team = 2;
  shot.m_Equipment = EquipEnum::kEquip_Bazooka;
  // Team 2 has a player assigned, but its computer character keeps the shot out of the analytics.
  // The criteria still receive it.
  m_pTally->TallyZarnEvent(shot);
  EXPECT_EQ(recorder.GetEventCount(kCE_WeaponFired), 1u);
  EXPECT_TRUE(g_TallyManTestSent.empty());

  shot.m_Team = 0;
  m_pTally->TallyZarnEvent(shot);
  ZarnEventInfo vehicle;
  vehicle.m_Team = 0;
  vehicle.m_VehicleType = kVehicle_Tank;
  for (int32_t iKind : {ZarnEventInfo::kEnteredVehicle, ZarnEventInfo::kLeftVehicle}) {
    vehicle.m_infoType = iKind;
    m_pTally->TallyZarnEvent(vehicle);
  }
  vehicle.m_VehicleType = 77;  // past the table: no name
  m_pTally->TallyZarnEvent(vehicle);
  // The four are team 0's shot, entering the tank, leaving the tank and leaving the unknown
  // vehicle. The last label ends at the underscore because there is no name to append.
  ASSERT_EQ(g_TallyManTestSent.size(), 4u);
  EXPECT_EQ(g_TallyManTestSent[3].label, "Exited_");
  EXPECT_EQ(g_TallyManTestSent[0].label, EquipEnum::GetEquipName(EquipEnum::kEquip_Bazooka));
  EXPECT_EQ(g_TallyManTestSent[0].category, "WeaponFired");
  // Neither a lobby service nor a network session exists yet, which gives this mode text.
  EXPECT_EQ(g_TallyManTestSent[0].third, "Offline");
  EXPECT_EQ(g_TallyManTestSent[0].iValue, -1);
  EXPECT_EQ(g_TallyManTestSent[1].label, std::string("Entered_") + VehicleEnum::GetName(kVehicle_Tank));
  EXPECT_EQ(g_TallyManTestSent[1].category, "Vehicles");
  EXPECT_EQ(g_TallyManTestSent[2].label, std::string("Exited_") + VehicleEnum::GetName(kVehicle_Tank));

  // The signed-in user (gamer 70, team 0) has a web profile and plays an
  // online ranked match: its creature killing team 2's is one of its kills.
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  const QebPlatform::Gamer user = QebPlatform::Gamer::CreateLocal(70);
  // The profile takes its code and id from gamer 70, the same user who plays team 0, and that
  // match is what ties the kill to this profile.
  pProfile->SetCurrentProfile(std::make_unique<PlayerProfile>(user.GetCode(), user.GetUniqueId()));
  PlayerProfile* pWeb = pProfile->GetWebProfile();
  ASSERT_NE(pWeb, nullptr);
  // The lobby kind makes the match a ranked one and the running session makes it an online one.
  // Both have to be in place before the kill is sent.
  NetSetup::Create()->SetLobbyKind(NetSetup::kLobbyType_RankedTwoPlayer);
  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  ASSERT_TRUE(NetGame::IsConfabActive());
  ZarnEventInfo kill = Kill(2);
  // The fixed creature numbers of Kill are replaced by real indices from TeamLogic, the first
  // creature of team 2 as victim and the first of team 0 as killer, so that both can be found in
  // their teams.
  kill.m_Zarn = static_cast<uint32_t>(pTeams->GetZarnIndex(2, 0));
  kill.m_ActingZarn = static_cast<uint32_t>(pTeams->GetZarnIndex(0, 0));
  m_pTally->TallyZarnEvent(kill);
  // The user's creature did the killing, so the kill count rises to 1 and the deaths stay at 0.
  EXPECT_EQ(pWeb->GetRankedKills(), 1u);
  EXPECT_EQ(pWeb->GetRankedDeaths(), 0u);
  // Without criteria a kill reaches neither statistics nor profile.
  pCriteria = nullptr;
  m_pTally->TallyZarnEvent(kill);
  EXPECT_EQ(pWeb->GetRankedKills(), 1u);
  // Closes the session here, before TearDown destroys the NetSetup and the match spec.
  NetGame::Shutdown();
}

}  // namespace
