// The turn state machine, its clocks, damage application and sudden death,
// driven inside a real round (round logic, enders, teams and creatures).
#include <gtest/gtest.h>

#include <functional>

#include "MatchFlowTestSupport.h"
#include "RecordedDevice.h"
#include "game/app/GameOptions.h"
#include "game/audio/ChromaMan.h"
#include "tests/support/RecordingLightingLibrary.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/input/InputSystem.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xinput/QebInputTypes.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/ReplayMan.h"
#include "game/progression/StatsMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

class TurnLogicTest : public OpenRoundTest {
 protected:
  void Tick(uint32_t n = 1) { m_pHarness->Tick(n); }
  TurnLogic* Turn() const {
    TurnLogic* p = static_cast<TurnLogic*>(m_pRound->GetTurnLogic());
    EXPECT_NE(p, nullptr);
    return p;
  }
  int32_t State() const { return Turn() != nullptr ? Turn()->GetMainState() : -1; }
  // Ticks until the turn logic is in the state (false after the budget).
  bool TickUntil(int32_t iState, uint32_t uBudget = 2000) {
    for (uint32_t i = 0; i < uBudget; ++i) {
      if (State() == iState) return true;
      Tick();
    }
    return State() == iState;
  }
  // Records the main state after every tick.
  std::vector<int32_t> Trace(uint32_t uTicks, const std::function<void(uint32_t)>& before = nullptr) {
    std::vector<int32_t> states;
    for (uint32_t i = 0; i < uTicks; ++i) {
      if (before) before(i);
      Tick();
      if (states.empty() || states.back() != State()) states.push_back(State());
    }
    return states;
  }
};

TEST_F(TurnLogicTest, ClocksStayAtZeroUntilTheRoundIsInitialised) {
  BuildMatchSpec(SpecOptions());
  FlowHarness harness;
  QebPtr<BaseRoundEnder> pEnder = new BaseRoundEnder;
  QebPtr<BaseRoundLogic> pRound = new BaseRoundLogic;
  harness.GetRoot()->AddChild(pEnder.Get());
  harness.GetRoot()->AddChild(pRound.Get());
  harness.Tick(10);  // no Init: round state 0
  EXPECT_EQ(pRound->GetRoundState(), 0);
  EXPECT_EQ(harness.GetTaskMan()->GetLogicalTime(), 0.0f);
  EXPECT_EQ(harness.GetTaskMan()->GetLogicalFrame(), 0u);
  EXPECT_EQ(harness.GetTaskMan()->GetGraphicalTime(), 0.0f);
  TaskMan::RemoveAllChildren(harness.GetRoot());
}

TEST_F(TurnLogicTest, TurnsPassThroughTheTurnStatesAndTeamsAlternate) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_HotSeat));
  EXPECT_TRUE(m_pRound->IsTreeLockedByRound());
  EXPECT_TRUE(m_pHarness->GetTaskMan()->IsLocked());
  EXPECT_FALSE(TaskObject::IsCreationEnabled());
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const uint32_t uFirstTeam = pStats->GetCurrentTeamIndex();
  const std::vector<int32_t> states = Trace(60 * 6);
  // Hot seat (1 s), in turn (2 s), then the end of the turn and the next.
  const std::vector<int32_t> cycle = {TurnLogic::kMainState_HotSeat, TurnLogic::kMainState_InTurn, TurnLogic::kMainState_EndingTurn,
                                      TurnLogic::kMainState_ApplyingDamage2, TurnLogic::kMainState_WaitReactions,
                                      TurnLogic::kMainState_Replay1,        TurnLogic::kMainState_Replay2,
                                      TurnLogic::kMainState_RaisingWater,   TurnLogic::kMainState_ApplyingDamage3,
                                      TurnLogic::kMainState_WaitForScript,  TurnLogic::kMainState_Sync,
                                      TurnLogic::kMainState_InitTurn,       TurnLogic::kMainState_SuddenDeath,
                                      TurnLogic::kMainState_CrateDrop,      TurnLogic::kMainState_KnockoutCycle,
                                      TurnLogic::kMainState_HotSeat};
  // (The hot seat lasts a whole second; the states in between are passed in
  // a tick or two each.)
  ASSERT_GE(states.size(), cycle.size());
  EXPECT_EQ(std::vector<int32_t>(states.begin(), states.begin() + cycle.size()), cycle);
  EXPECT_NE(pStats->GetCurrentTeamIndex(), uFirstTeam);
  EXPECT_EQ(pStats->GetTurnCount(), 2);
}

TEST_F(TurnLogicTest, TurnClockRunsDownToExactlyZeroAndUntimedTurnsKeepMinusOne) {
  SpecOptions o;
  o.uTurnTimeSecs = 0;
  Start(o);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  Tick(300);
  EXPECT_EQ(State(), TurnLogic::kMainState_InTurn);  // ends only through the ender
  EXPECT_EQ(pStats->GetTurnTime(), -1.0f);
  // A clock of 0.01 s reaches exactly 0 in one tick and ends the turn.
  Turn()->SetFlag(TurnLogic::kFlag_NoTurnLimit, false);
  pStats->SetTurnTime(0.01f);
  Tick();
  EXPECT_EQ(pStats->GetTurnTime(), 0.0f);
  Tick();
  EXPECT_TRUE(pStats->HasTurnTimeExpired());
  EXPECT_EQ(State(), TurnLogic::kMainState_EndingTurn);
}

TEST_F(TurnLogicTest, RoundClockIsFrozenInHotSeatAndSyncAndCountsUpInMatchType1) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_HotSeat));
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  const float fStart = pRound->GetRoundTime();
  EXPECT_EQ(fStart, 60.0f);
  Tick(30);
  EXPECT_EQ(State(), TurnLogic::kMainState_HotSeat);
  EXPECT_EQ(pRound->GetRoundTime(), fStart);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  Tick(30);
  EXPECT_LT(pRound->GetRoundTime(), fStart);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_Sync));
  const float fAtSync = pRound->GetRoundTime();
  m_pHarness->GetTaskMan()->LockTaskTree(false);
  BaseTurnStats::GetInstance()->SetTurnTime(0.5f);  // a grace time
  Tick(10);
  EXPECT_EQ(State(), TurnLogic::kMainState_Sync);
  EXPECT_EQ(pRound->GetRoundTime(), fAtSync);

  // Match type 1: the round clock counts up from 0, and the death delay ends
  // after one tick.
  TearDown();
  SpecOptions t1;
  t1.uType = 1;
  Start(t1);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  pRound = BaseRoundStats::GetInstance();
  const float fBefore = pRound->GetRoundTime();
  Tick(6);
  EXPECT_FLOAT_EQ(pRound->GetRoundTime(), fBefore + 6.0f / 60.0f);
}

TEST_F(TurnLogicTest, DamagePassesThroughQuiescenceAndBackToTheTurn) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  ZarnMan* pZarns = ZarnMan::GetInstance();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const float fClock = pStats->GetTurnTime();
  pZarns->AddPendingDamage(1, 30);  // a hit that kills nobody
  const std::vector<int32_t> states = Trace(20);
  EXPECT_EQ(states, (std::vector<int32_t>{TurnLogic::kMainState_WaitQuiescence, TurnLogic::kMainState_ApplyingDamage1,
                                         TurnLogic::kMainState_InTurn}));
  EXPECT_EQ(pZarns->GetZarn(1)->m_Health, 70);
  EXPECT_FALSE(pStats->IsDamagePending());
  EXPECT_LT(pStats->GetTurnTime(), fClock);  // the turn clock kept running
  EXPECT_GT(pStats->GetTurnTime(), 0.0f);
}

TEST_F(TurnLogicTest, DeathsPlayOneAtATimeEachAfterTheDeathDelay) {
  const float fDelay = 0.25f;
  GameOptions::Create();
  GameOptions::SetFloat("ZarnDeathDelaySecs", fDelay);
  Start(SpecOptions());
  EXPECT_EQ(Turn()->GetDeathDelay(), fDelay);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  ZarnMan* pZarns = ZarnMan::GetInstance();
  pZarns->AddPendingDamage(0, 500);
  pZarns->AddPendingDamage(3, 500);
  std::vector<std::pair<uint32_t, int32_t>> deaths;  // tick, creature
  for (uint32_t i = 0; i < 600 && deaths.size() < 2; ++i) {
    Tick();
    for (int32_t z : {0, 3})
      if (pZarns->GetZarn(z)->m_State == ZarnMan::kState_Dying &&
          (deaths.empty() || deaths.back().second != z))
        deaths.emplace_back(i, z);
  }
  ASSERT_EQ(deaths.size(), 2u);
  EXPECT_EQ(deaths[0].second, 0);  // in creature order
  EXPECT_EQ(deaths[1].second, 3);
  // Each death follows a fresh delay; the second also waits for the first
  // death's activity to end.
  EXPECT_GE(deaths[0].first, static_cast<uint32_t>(fDelay * 60.0f));
  EXPECT_GE(deaths[1].first - deaths[0].first, static_cast<uint32_t>(ZarnMan::kDeathTicks));
  EXPECT_GE(deaths[1].first - deaths[0].first, static_cast<uint32_t>(fDelay * 60.0f));
  EXPECT_EQ(pZarns->GetDeathCount(), 2u);
  GameOptions::Release();
}

// A creature of the other team blasted away as the turn ends holds that
// turn for as long as it flies (here it flies until the test lands it):
// the next turn starts only after it has come down, and its fatal landing
// is a kill of the team whose turn threw it.
TEST_F(TurnLogicTest, ACreatureFlyingAtTheTurnsEndHoldsItAndItsFatalLandingIsThatTurnsKill) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_EndingTurn));
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ASSERT_EQ(pStats->GetCurrentTeamIndex(), 0u);
  const int32_t iTurn = pStats->GetTurnCount();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pThrown = pZarns->GetZarnEntity(2);
  ASSERT_NE(pThrown, nullptr);
  ASSERT_EQ(pThrown->GetTeamIndex(), 1);
  pThrown->SetHealth(1);
  pThrown->Blast(false);
  pThrown->SetVelocityXY(0.0f, -12.0f);
  // Far longer than the end of a turn takes when nothing moves.
  constexpr uint32_t kFlightTicks = 600;
  for (uint32_t i = 0; i < kFlightTicks; ++i) {
    Tick();
    ASSERT_EQ(pStats->GetTurnCount(), iTurn) << i;
    ASSERT_TRUE(pThrown->IsBlasted()) << i;
  }
  EXPECT_TRUE(ActivityMan::IsAnyActivity());
  // It lands, hurt by the fall.
  pThrown->SetVelocityXY(0.0f, 0.0f);
  pThrown->SetState(ZarnState_Standing);
  pThrown->AddPendingDamage(10, 0);
  for (uint32_t i = 0; i < 3000 && pStats->GetTurnCount() == iTurn; ++i) Tick();
  ASSERT_NE(pStats->GetTurnCount(), iTurn);
  EXPECT_EQ(pZarns->GetZarn(2)->m_State, ZarnMan::kState_Dead);
  EXPECT_EQ(BaseRoundStats::GetInstance()->GetTeamKills(0), 1);
  EXPECT_EQ(BaseRoundStats::GetInstance()->GetTeamKills(1), 0);
}

// The round's end waits for the world to settle (something moving, a
// creature left dying): when one side has lost meanwhile, the turn that
// took its last creature is the round's last, with no turn started after
// it. While the round goes on, a busy world holds no turn start back.
TEST_F(TurnLogicTest, NoTurnStartsWhileTheRoundsEndWaitsForTheWorldToSettle) {
  struct Case {
    const char* pszWhat;
    bool bTeamOneLoses;
    bool bDyingCreature;  // else a flagged activity holds the world
  };
  for (const Case& c : {Case{"activity, one side lost", true, false},
                        Case{"a creature left dying, one side lost", true, true},
                        Case{"activity, both sides play on", false, false}}) {
    SCOPED_TRACE(c.pszWhat);
    TearDown();
    Start(SpecOptions());
    ASSERT_TRUE(TickUntil(TurnLogic::kMainState_WaitForScript));
    BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    const int32_t iTurn = pStats->GetTurnCount();
    ZarnMan* pZarns = ZarnMan::GetInstance();
    ActivityMan* pActivities = ActivityMan::GetInstance();
    int32_t iActivity = -1;
    Zarn* pDying = nullptr;
    if (c.bDyingCreature) {
      pDying = pZarns->GetZarnEntity(0);
      ASSERT_NE(pDying, nullptr);
      ASSERT_EQ(pDying->GetTeamIndex(), 0);
      pDying->SetHealth(0);
      ASSERT_TRUE(pZarns->IsAnyZarnDying(true));
    } else {
      iActivity = pActivities->AddActivity({4242, 0});
      pActivities->SetActivityFlag(iActivity, 1);
    }
    if (c.bTeamOneLoses) TeamLogic::GetInstance()->Surrender(1, "test");
    // Far past the end-of-turn grace.
    for (uint32_t i = 0; i < 300; ++i) {
      Tick();
      if (c.bTeamOneLoses) {
        ASSERT_EQ(pStats->GetTurnCount(), iTurn) << i;
        ASSERT_NE(State(), TurnLogic::kMainState_Dead) << i;
      }
    }
    if (!c.bTeamOneLoses) {
      EXPECT_GT(pStats->GetTurnCount(), iTurn);
      pActivities->RemoveActivity(iActivity);
      continue;
    }
    EXPECT_EQ(State(), TurnLogic::kMainState_Sync);
    EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
    EXPECT_TRUE(m_pEnder->IsEndDue());
    // The world settles: the round ends, still in the same turn.
    if (pDying != nullptr)
      pDying->SetHealth(40);
    else
      pActivities->RemoveActivity(iActivity);
    for (uint32_t i = 0; i < 60 && State() != TurnLogic::kMainState_Dead; ++i) Tick();
    EXPECT_EQ(State(), TurnLogic::kMainState_Dead);
    EXPECT_EQ(pStats->GetTurnCount(), iTurn);
    EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
    EXPECT_FALSE(m_pEnder->IsEndDue());
    EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), 0);
  }
}

TEST_F(TurnLogicTest, TurnEnderDecidesTheTurnsCourse) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  // 4: Dead on the next tick, signalling 7; a 4 survives the next turn start.
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
  Tick();
  EXPECT_EQ(State(), TurnLogic::kMainState_Dead);
  EXPECT_TRUE(Turn()->IsSignalled(BaseFlowLogic::kSignal_Dead));
  EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(BaseFlowEnder::kEnd_Final));
}

TEST_F(TurnLogicTest, KnockOutDuringCreatureChoiceEndsTheTurnAtOnce) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_HotSeat));
  MatchSpecDebug::BeginHack();
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamIsZarnSelectEnabled(t, true);
  MatchSpecDebug::EndHack();
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_ZarnSelect, 200));
  TeamLogic::GetInstance()->Surrender(BaseTurnStats::GetInstance()->GetCurrentTeamIndex(), "test");
  EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(BaseFlowEnder::kEnd_Ended));
  Tick();
  EXPECT_EQ(State(), TurnLogic::kMainState_EndingTurn);
}

TEST_F(TurnLogicTest, SuddenDeathStartsAtARoundClockOfExactlyZero) {
  SpecOptions o;
  o.uWaterRise = 2;
  test_support::RecordingLightingLibrary lighting;
  ChromaMan* pChroma = ChromaMan::Create();
  ASSERT_NE(pChroma, nullptr);
  Start(o);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  pRound->SetRoundTime(0.001f);  // not yet exactly 0 at the next turn start
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_SuddenDeath));
  if (pRound->GetRoundTime() != 0.0f) {
    EXPECT_FALSE(Turn()->IsFlag(TurnLogic::kFlag_SuddenDeath));
    pRound->SetRoundTime(0.0f);
    ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
    ASSERT_TRUE(TickUntil(TurnLogic::kMainState_SuddenDeath));
  }
  EXPECT_TRUE(Turn()->IsFlag(TurnLogic::kFlag_SuddenDeath));
  EXPECT_EQ(Turn()->GetSuddenDeathCount(), 1u);
  uint32_t uSuddenFlashes = 0;
  for (int32_t iId = 0; iId < ChromaMan::kMaxEffects; ++iId)
    if (const ChromaEffect* pEffect = pChroma->FindEffect(iId))
      if (pEffect->GetDescription()->GetKind() == ChromaEffectData::kColorFlash &&
          pEffect->GetDescription()->GetLayer() == 8)
        ++uSuddenFlashes;
  EXPECT_EQ(uSuddenFlashes, 3u);  // keyboard, mouse and mouse mat
  // Sudden death stays and is counted once; nobody was knocked out.
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_SuddenDeath));
  EXPECT_EQ(Turn()->GetSuddenDeathCount(), 1u);
  EXPECT_FALSE(TeamLogic::GetInstance()->IsTeamOut(0));
  EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
  ChromaMan::Destroy();
}

// Without water rise a run-out round clock times out the human teams only:
// where human teams play, the computer teams play on; a round of computer
// teams only, which nothing else could end, ends as a draw.
TEST_F(TurnLogicTest, WithoutWaterRiseTheRoundTimesOutInstead) {
  struct Case {
    const char* pszWhat;
    std::vector<bool> aiTeams;
    bool bEndsAsADraw;
  };
  for (const Case& c : {Case{"two human teams", {false, false}, true},
                        Case{"one human and two computer alliances", {false, true, true}, false},
                        Case{"computer teams only", {true, true, true}, true}}) {
    SCOPED_TRACE(c.pszWhat);
    TearDown();
    SpecOptions o;
    o.uTeams = static_cast<uint32_t>(c.aiTeams.size());
    o.aiTeams = c.aiTeams;
    Start(o);
    ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
    BaseRoundStats::GetInstance()->SetRoundTime(0.0f);
    BaseTurnStats::GetInstance()->SetTurnTime(0.05f);
    Tick(3);
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    for (uint32_t t = 0; t < o.uTeams; ++t)
      EXPECT_EQ(pTeams->IsTeamOut(t), !c.aiTeams[t] || c.bEndsAsADraw) << "team " << t;
    EXPECT_EQ(pTeams->GetLastKnockOutReason(), "RoundTimedOut");
    EXPECT_FALSE(Turn()->IsFlag(TurnLogic::kFlag_SuddenDeath));
    for (int i = 0; i < 300 && m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); ++i) Tick();
    if (c.bEndsAsADraw) {
      EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
      EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), -1);
    } else {
      // The two computer alliances play on: neither is knocked out by the
      // clock, however many turns pass with it at 0.
      EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
      EXPECT_FALSE(pTeams->IsTeamOut(1));
      EXPECT_FALSE(pTeams->IsTeamOut(2));
    }
  }
}

// At each turn's start the input is given to the users who play it: at one
// machine those of the team whose turn it is (a computer team's turn leaves
// them as they were and opens the camera to everyone); in a network game
// always the users of this machine's own team.
TEST_F(TurnLogicTest, TheUsersOfTheTurnsTeamTakeTheInput) {
  struct Case {
    const char* pszWhat;
    bool bNetwork;
    bool bTeam1AI;
  };
  for (const Case& c : {Case{"human teams at one machine", false, false}, Case{"a network game", true, false},
                        Case{"a computer team", false, true}}) {
    SCOPED_TRACE(c.pszWhat);
    SpecOptions o;
    o.aiTeams = {false, c.bTeam1AI};
    MatchSpec::SetForceNetworkGame(c.bNetwork);
    Start(o);
    UserMan* pUsers = UserMan::GetInstance();
    pUsers->SetPrimaryPeep(1);  // this machine's user controls team 1
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    uint32_t uLastHumanUser = 0;
    for (int iTurn = 1; iTurn <= 2; ++iTurn) {
      ASSERT_TRUE(OpenRoundTest::TickUntil(
          [&] { return pStats->GetTurnCount() == iTurn && State() == TurnLogic::kMainState_HotSeat; }));
      const uint32_t uTeam = pStats->GetCurrentTeamIndex();
      const bool bAI = MatchSpec::IsAITeam(uTeam);
      const uint32_t uTeamUser = 1u << pUsers->GetTeamPeep(uTeam);
      if (!bAI) uLastHumanUser = uTeamUser;
      const uint32_t uExpected = c.bNetwork ? 1u << 1 : uLastHumanUser;
      EXPECT_EQ(pUsers->GetActivatedUsersMask(), uExpected) << "turn " << iTurn;
      EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_Turn), uTeamUser) << "turn " << iTurn;
      EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_CameraMan), bAI ? 0x7FFu : uTeamUser)
          << "turn " << iTurn;
      EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_CrateMan), bAI ? 0x7FFu : uTeamUser)
          << "turn " << iTurn;
    }
    TearDown();
    MatchSpec::SetForceNetworkGame(false);
    pUsers->Clear();
  }
}

// The creature whose turn it is holds the creature node's input link from
// its turn's start until the turn ends; no other creature holds one.
TEST_F(TurnLogicTest, OnlyTheCurrentCreatureTakesInputUntilItsTurnEnds) {
  Start(SpecOptions());
  ZarnMan* pZarns = ZarnMan::GetInstance();
  auto linked = [&] {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
      if (pZarns->IsInputEnabled(i)) v.push_back(i);
    return v;
  };
  for (int iTurn = 1; iTurn <= 2; ++iTurn) {
    ASSERT_TRUE(OpenRoundTest::TickUntil([&] {
      return BaseTurnStats::GetInstance()->GetTurnCount() == iTurn && State() == TurnLogic::kMainState_InTurn;
    }));
    const int32_t iCurrent = pZarns->GetCurrentZarn();
    ASSERT_GE(iCurrent, 0);
    EXPECT_EQ(linked(), std::vector<int32_t>{iCurrent}) << "turn " << iTurn;
    ASSERT_TRUE(TickUntil(TurnLogic::kMainState_EndingTurn));
    EXPECT_TRUE(linked().empty()) << "turn " << iTurn;
  }
}

// A key press goes from the keyboard device through the input service, the
// raw input translator (listening to the service as the program's does) and the
// team user's binding to the tick's input routing: it reaches the current
// creature's link and no other, and a key on the "ZarnRequestReplay"
// channel counts a replay request once. Keys and pad buttons that no user
// binds go nowhere and report nothing, tick after tick.
TEST_F(TurnLogicTest, KeysReachTheCurrentCreatureAndRequestReplays) {
  Start(SpecOptions());
  ZarnMan* pZarns = ZarnMan::GetInstance();
  InputSystem::Initialise();
  QebPtr<InputService> pService = new InputService();  // its devices are the recording above
  QebPtr<RawInputTranslator> pTranslator = new RawInputTranslator();
  // What its birth among the engine's tasks does (this harness runs no
  // engine task tree): it listens to the input service.
  pTranslator->Register();
  constexpr uint32_t kMoveKey = 205, kReplayKey = 19;  // "Right", "R"
  const int32_t iReplay = InputSystem::AddChannel("ZarnRequestReplay");
  ASSERT_GE(iReplay, 0);
  ASSERT_GE(InputSystem::AddChannel("ZarnRight"), 0);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_InTurn));
  const int32_t iCurrent = pZarns->GetCurrentZarn();
  ASSERT_GE(iCurrent, 0);
  const PeepIndex uPeep = UserMan::GetTeamPeep(BaseTurnStats::GetInstance()->GetCurrentTeamIndex());
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  ASSERT_EQ(UserMan::AddGetBinding(uPeep, "ZarnRight", "Keyboard", "Right"), 0);
  ASSERT_EQ(UserMan::AddGetBinding(uPeep, "ZarnRequestReplay", "Keyboard", "R"), 0);
  std::vector<uint32_t> before;
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) before.push_back(pZarns->GetInputCount(i));
  RecordedDevice::Key(kMoveKey, true);
  EXPECT_EQ(pZarns->GetInputCount(iCurrent), before[iCurrent]);  // not before the tick
  Tick();
  RecordedDevice::Key(kMoveKey, false);
  Tick();
  // The press, the release and the click the GUI's pump gives after it.
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
    EXPECT_EQ(pZarns->GetInputCount(i), before[i] + (i == iCurrent ? 3u : 0u)) << "creature " << i;

  ASSERT_EQ(State(), TurnLogic::kMainState_InTurn);
  StatsMan* pStats = StatsMan::GetInstance();
  ASSERT_NE(pStats, nullptr);
  const uint32_t uRequests = pStats->GetTurnStats().Get(TeamStats::kReplaysRequested);
  QebPtr<ReplayMan> pReplay = new ReplayMan;
  for (int i = 0; i < 2; ++i) {
    RecordedDevice::Key(kReplayKey, true);
    Tick();
    RecordedDevice::Key(kReplayKey, false);
    Tick();
  }
  EXPECT_TRUE(pReplay->IsReplayRequested());
  EXPECT_EQ(pStats->GetTurnStats().Get(TeamStats::kReplaysRequested), uRequests + 1);  // the second press finds it requested

  // A key and a pad that no user binds go nowhere, and nothing on the input
  // road reports it, tick after tick.
  const uint32_t uCount = pZarns->GetInputCount(iCurrent);
  {
    QebAssertCapture capture;
    RecordedDevice::Key(57, true);  // "Space"
    RecordedDevice::PadButton(5, 1, true);
    for (int i = 0; i < 30 && State() == TurnLogic::kMainState_InTurn; ++i) Tick();
    RecordedDevice::Key(57, false);
    RecordedDevice::PadButton(5, 1, false);
    // (This harness's engine has no message pool and its creatures no
    // animations: those reports are not the input road's.)
    for (const QebAssertRecord& r : capture.Records())
      for (const char* pszUnit : {"RawInputTranslator", "UserMan", "Input", "LogicalGuiInput", "Gui"})
        if (r.strFile.find(pszUnit) != std::string::npos) ADD_FAILURE() << r.strReport;
  }
  EXPECT_EQ(pZarns->GetInputCount(iCurrent), uCount);
  pReplay = nullptr;
  pTranslator = nullptr;
  pService = nullptr;
  InputSystem::Shutdown();
}

// The hot seat of a people's team is the hand-over between two persons at
// one machine: it ends early at the first press of the user of the team on
// turn, well before its clock; a press of the other team's user ends
// nothing. No creature is current in it, so the jump pressed to end it
// reaches no creature and does not jump one once the turn begins; the turn
// then runs on its full clock, and its creature hears that user's keys.
TEST_F(TurnLogicTest, APressOfTheTeamOnTurnEndsTheHotSeatEarlyAndDropsItsJump) {
  SpecOptions o;
  o.uHotSeatTimeSecs = 5;
  o.uTurnTimeSecs = 30;
  Start(o);
  ZarnMan* pZarns = ZarnMan::GetInstance();
  InputSystem::Initialise();
  QebPtr<InputService> pService = new InputService();
  QebPtr<RawInputTranslator> pTranslator = new RawInputTranslator();
  pTranslator->Register();
  for (const char* pszChannel : {"ZarnRight", "ZarnJumpPrimary"}) ASSERT_GE(InputSystem::AddChannel(pszChannel), 0);
  ASSERT_TRUE(TickUntil(TurnLogic::kMainState_HotSeat));
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const uint32_t uTeam = pStats->GetCurrentTeamIndex();
  const PeepIndex uOnTurn = UserMan::GetTeamPeep(uTeam), uOther = UserMan::GetTeamPeep(1 - uTeam);
  ASSERT_NE(uOnTurn, uOther);
  constexpr uint32_t kRight = 205, kOtherRight = 32, kReturn = 28;  // "Right", "d", "Return"
  ASSERT_EQ(UserMan::AddGetBinding(uOnTurn, "ZarnRight", "Keyboard", "Right"), 0);
  ASSERT_EQ(UserMan::AddGetBinding(uOnTurn, "ZarnJumpPrimary", "Keyboard", "Return"), 0);
  ASSERT_EQ(UserMan::AddGetBinding(uOther, "ZarnRight", "Keyboard", "d"), 0);
  EXPECT_TRUE(pStats->IsInHotSeatTime());
  EXPECT_EQ(pZarns->GetCurrentZarn(), -1);

  RecordedDevice::Key(kOtherRight, true);
  Tick(10);
  RecordedDevice::Key(kOtherRight, false);
  Tick(10);
  EXPECT_EQ(State(), TurnLogic::kMainState_HotSeat) << "the other team's user ended the hot seat";
  EXPECT_FALSE(pStats->IsEndOfHotSeatRequested());

  RecordedDevice::Key(kReturn, true);
  Tick(3);
  EXPECT_EQ(State(), TurnLogic::kMainState_InTurn);
  EXPECT_FALSE(pStats->IsInHotSeatTime());
  EXPECT_GT(pStats->GetTurnTime(), 29.0f);  // the turn's own clock, started early
  const int32_t iCurrent = pZarns->GetCurrentZarn();
  ASSERT_GE(iCurrent, 0);
  Zarn* pZarn = pZarns->GetZarnEntity(iCurrent);
  ASSERT_NE(pZarn, nullptr);
  RecordedDevice::Key(kReturn, false);
  for (int i = 0; i < 30; ++i) {
    Tick();
    ASSERT_NE(pZarn->GetState(), ZarnState_PreJump) << "the hot seat's jump reached the creature";
    ASSERT_NE(pZarn->GetState(), ZarnState_Jumping) << "the hot seat's jump reached the creature";
  }
  // In the turn the same user's keys reach the creature, the other's none.
  const uint32_t uCount = pZarns->GetInputCount(iCurrent);
  RecordedDevice::Key(kOtherRight, true);
  Tick(2);
  RecordedDevice::Key(kOtherRight, false);
  Tick(2);
  EXPECT_EQ(pZarns->GetInputCount(iCurrent), uCount);
  RecordedDevice::Key(kRight, true);
  Tick(2);
  EXPECT_GT(pZarns->GetInputCount(iCurrent), uCount);
  RecordedDevice::Key(kRight, false);
  Tick();
  pTranslator = nullptr;
  pService = nullptr;
  InputSystem::Shutdown();
}

}  // namespace
