// The round logic's play and wind-up, its restart from the start snapshot,
// and the round ender's rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/InGameTime.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/UISettings.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/progression/ProgressTracking.h"
#include "game/progression/TallyMan.h"
#include "game/render/FadeMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/LogicalData.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace matchflow_test;

class BaseRoundLogicTest : public OpenRoundTest {
 protected:
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
};

TEST_F(BaseRoundLogicTest, RestartBringsTheRoundBackToItsStart) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  const uint32_t uTurnsAtStart = 1;
  ASSERT_TRUE(TickUntil([&] { return BaseTurnStats::GetInstance()->GetTurnCount() == 3; }));
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  ASSERT_TRUE(ZarnMan::GetInstance()->IsInputEnabled(ZarnMan::GetInstance()->GetCurrentZarn()));
  ZarnMan::GetInstance()->AddPendingDamage(0, 40);
  // The current creature's remembered aim and target are logical: the
  // restart takes them back too. The loading states stay finished.
  UISettings* pSettings = UISettings::GetInstance();
  ASSERT_NE(pSettings, nullptr);
  pSettings->SetAimAngle(0.6f);
  pSettings->SetTargetPosition({10.0f, 20.0f});
  pSettings->SetTeamValue(5);
  ASSERT_TRUE(m_pRound->GetRoundSnapshot().IsValid());
  ASSERT_GT(m_pRound->GetRoundSnapshot().GetSnapSize(), 26u);
  m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 13; }, 200));
  ASSERT_TRUE(TickUntil([&] { return m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }, 10));
  // Everything logical is back at the start of play: the round ender too.
  EXPECT_LE(static_cast<uint32_t>(BaseTurnStats::GetInstance()->GetTurnCount()), uTurnsAtStart);
  EXPECT_EQ(ZarnMan::GetInstance()->GetZarn(0)->m_PendingDamage, 0);
  EXPECT_EQ(pSettings->GetAimAngle(), 0.25f);
  EXPECT_FALSE(pSettings->IsTargetPositionSet());
  EXPECT_EQ(pSettings->GetTeamValue(), 5u);  // not logical
  EXPECT_TRUE(NUI_Cache::GetInstance() == nullptr || NUI_Cache::GetInstance()->HasMissionLoadFinished());
  EXPECT_FALSE(InGameTime::IsLoadingPauseRequested());
  // No creature plays a turn at the start, so none keeps its input link.
  for (int32_t i = 0; i < ZarnMan::GetInstance()->GetNumZarns(); ++i)
    EXPECT_FALSE(ZarnMan::GetInstance()->IsInputEnabled(i)) << "creature " << i;
  EXPECT_TRUE(m_pHarness->GetTaskMan()->IsLocked());
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }, 20));
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
}

// The screen fade is drawing only, but the round keeps it out of play: a
// fade still running when the round starts is finished and cleared before
// the start snapshot, and the restarted round is unfaded again once its
// snapshot is back.
float g_fRoundFadeNow = 0.0f;
float RoundFadeClock() { return g_fRoundFadeNow; }

TEST_F(BaseRoundLogicTest, TheRoundAndTheRestartedRoundStartUnfaded) {
  ASSERT_EQ(FadeMan::GetInstance(), nullptr);
  FadeMan fade;
  FadeMan::SetClock(&RoundFadeClock);
  const float afClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  fade.StartFade(afBlack, afClear, 10.0f, "PostProcessA:PPL_Fade");
  fade.GraphicalUpdate(0.0f);
  ASSERT_FALSE(fade.IsIdle());
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return fade.IsIdle(); }));
  EXPECT_TRUE(m_pRound->GetRoundSnapshot().IsValid()) << "on the tick the start snapshot is taken";
  EXPECT_TRUE(fade.IsColour(0.0f, 0.0f, 0.0f, 0.0f));  // finished at its end
  EXPECT_TRUE(fade.IsClearColourRequested());
  fade.GraphicalUpdate(0.0f);
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  ASSERT_TRUE(m_pRound->GetRoundSnapshot().IsValid());
  EXPECT_TRUE(fade.IsIdle());  // nothing fades while the round plays

  // The restart asks for its fade to black and for the restore, which
  // comes at the end of that tick, before any frame has drawn the fade: the
  // restarted round drops it and starts unfaded.
  m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  bool bFadeAsked = false;
  ASSERT_TRUE(TickUntil(
      [&] {
        bFadeAsked = bFadeAsked || m_pRound->GetRoundState() == 13;
        return bFadeAsked && m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None);
      },
      200));
  EXPECT_TRUE(fade.IsIdle());
  EXPECT_TRUE(fade.IsClearColourRequested());
  fade.GraphicalUpdate(0.0f);
  EXPECT_TRUE(fade.IsIdle()) << "no fade to black starts after the restore";
  EXPECT_TRUE(fade.IsColour(0.0f, 0.0f, 0.0f, 0.0f));
  FadeMan::SetClock(nullptr);
}

// The start snapshot is taken with the program's own state sources (the
// world system's among them), and a restart restores it whole: the tree's
// checksum is again that of the tree the take saved.
TEST_F(BaseRoundLogicTest, ARestoreOfTheStartSnapshotBringsBackTheSavedTree) {
  FlowRecorder recorder;
  Start(SpecOptions());
  TaskMan* pTaskMan = m_pHarness->GetTaskMan();
  const DataSnapshot& rSnapshot = m_pRound->GetRoundSnapshot();
  ASSERT_TRUE(TickUntil([&] { return rSnapshot.IsValid() && rSnapshot.GetSnapSize() != 0; }, 200));
  // The checksum of the tree that the take saved.
  ASSERT_GT(rSnapshot.GetHeaderSize(), DataSnapshot::kTreeOffset);
  const uint32_t uSaved = FlowHarness::HashSnapshot(rSnapshot.GetSnapData() + DataSnapshot::kTreeOffset,
                                                  rSnapshot.GetHeaderSize() - DataSnapshot::kTreeOffset);
  m_pHarness->Tick(90);
  EXPECT_TRUE(recorder.HasLine("BaseRoundLogic: the round's start snapshot is taken"));
  EXPECT_NE(m_pHarness->TreeChecksum(), uSaved);
  const uint32_t uFrameBefore = pTaskMan->GetLogicalFrame();
  m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  ASSERT_TRUE(TickUntil([&] { return pTaskMan->GetLogicalFrame() < uFrameBefore; }, 400));
  EXPECT_EQ(m_pHarness->TreeChecksum(), uSaved);
  EXPECT_FALSE(rSnapshot.HasRestoreFailed());
  EXPECT_FALSE(WS_System::GetInstance()->IsStateRestored());  // cleared after the restore
}

// Without a world system the start snapshot cannot be taken whole; a
// restart then reports once that it cannot be restored and asks no more.
TEST_F(BaseRoundLogicTest, AStartSnapshotThatCannotBeRestoredIsReportedOnce) {
  FlowRecorder recorder;
  Start(SpecOptions());
  WS_System::DestroyInstance();
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  EXPECT_EQ(m_pRound->GetRoundSnapshot().GetSnapSize(), 0u);
  EXPECT_TRUE(recorder.HasLine("BaseRoundLogic: the round's start snapshot could not be taken"));
  m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  QebAssertCapture asserts;
  m_pHarness->Tick(60);
  uint32_t uReports = 0;
  for (const std::string& strLine : FlowRecorder::Lines())
    if (strLine.find("start snapshot cannot be restored") != std::string::npos) ++uReports;
  EXPECT_EQ(uReports, 1u);
  EXPECT_FALSE(m_pRound->GetRoundSnapshot().IsPending());
  EXPECT_FALSE(asserts.HasExpression("XSUCCEEDED(Result)"));  // no failing restore was queued
}

TEST_F(BaseRoundLogicTest, EveryWayOutOfPlayOpensTheGateAndUnlocksTheTree) {
  struct Case {
    const char* pszWhat;
    bool bTurnFinal;
  };
  for (const Case& c : {Case{"round ender 3", false}, Case{"turn ender 4", true}}) {
    Start(SpecOptions());
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; })) << c.pszWhat;
    EXPECT_TRUE(m_pHarness->GetTaskMan()->IsLocked());
    EXPECT_FALSE(TaskObject::IsCreationEnabled());
    if (c.bTurnFinal)
      BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
    else
      m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); })) << c.pszWhat;
    EXPECT_FALSE(m_pHarness->GetTaskMan()->IsLocked()) << c.pszWhat;
    EXPECT_TRUE(TaskObject::IsCreationEnabled()) << c.pszWhat;
    EXPECT_EQ(m_pRound->GetFirstChild(), nullptr) << c.pszWhat;  // the world is torn down
    EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) << c.pszWhat;
    TearDown();
  }
}

TEST_F(BaseRoundLogicTest, SoleSurvivorWinsOnceTheCurrentTurnHasEnded) {
  SpecOptions o;
  o.uTeams = 3;
  o.alliances = {0, 1, 1};
  o.aiTeams = {false, true, true};
  Start(o);
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_None);
  // The human team's creatures die: alliance 1 is the sole survivor.
  ZarnMan* pZarns = ZarnMan::GetInstance();
  TeamLogic::GetInstance()->Surrender(0, "test");
  EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(BaseFlowEnder::kEnd_Ended));
  EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
  (void)pZarns;
  ASSERT_TRUE(TickUntil([&] { return !m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }));
  EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
  EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), 1);
}

TEST_F(BaseRoundLogicTest, ComputerAlliancesGangUpAsOneSurvivor) {
  struct Case {
    bool bGangUp;
    int32_t iWinner;  // -2: the round goes on
  };
  for (const Case& c : {Case{true, 1}, Case{false, -2}}) {
    SpecOptions o;
    o.uTeams = 3;
    o.alliances = {0, 1, 2};
    o.aiTeams = {false, true, true};
    o.bGangUp = c.bGangUp;
    Start(o);
    ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
    TeamLogic::GetInstance()->Surrender(0, "test");
    TickUntil([&] { return !m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }, 600);
    if (c.iWinner == -2) {
      EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
    } else {
      EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
      EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), c.iWinner);
    }
    TearDown();
  }
}

TEST_F(BaseRoundLogicTest, AHumanAllianceWithOnlyDisabledCreaturesIsKnockedOut) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }));
  // Both creatures of team 1 at 0 health but still in play (deaths not played).
  ZarnMan* pZarns = ZarnMan::GetInstance();
  pZarns->AddPendingDamage(2, 500);
  pZarns->AddPendingDamage(3, 500);
  pZarns->ApplyAllPendingDamage();
  m_pHarness->Tick();
  EXPECT_TRUE(TeamLogic::GetInstance()->IsTeamOut(1));
  EXPECT_EQ(TeamLogic::GetInstance()->GetLastKnockOutReason(), "NoAllyZarnsLeft");
  EXPECT_FALSE(TeamLogic::GetInstance()->IsTeamOut(0));
}

// The team on turn whose user is no longer active is out, in a local game
// and in a network game alike, each with its own reason; the other team and
// a team whose user is still there are not.
TEST_F(BaseRoundLogicTest, ADroppedPlayerIsKnockedOut) {
  for (const bool bNetwork : {false, true}) {
    SCOPED_TRACE(bNetwork ? "network game" : "local game");
    Start(SpecOptions());
    MatchSpec::SetIsNetworkGame(bNetwork);
    ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
    const uint32_t t = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
    m_pHarness->Tick();
    EXPECT_TRUE(NetSetup::IsCurrentPlayerPresent());
    EXPECT_FALSE(TeamLogic::GetInstance()->IsTeamOut(t));
    UserMan::GetInstance()->SetPeep(UserMan::GetInstance()->GetTeamPeep(t), false, Sibling());
    EXPECT_EQ(NetSetup::IsCurrentPlayerPresent(), !bNetwork);
    m_pHarness->Tick();
    EXPECT_TRUE(TeamLogic::GetInstance()->IsTeamOut(t));
    EXPECT_FALSE(TeamLogic::GetInstance()->IsTeamOut(1 - t));
    EXPECT_EQ(TeamLogic::GetInstance()->GetLastKnockOutReason(),
              bNetwork ? "NetRivalDropped" : "LocalDropped");
    TearDown();
  }
}

// The results of a versus round are counted for the local player: the team
// whose controlling user has the local gamer code (the network set-up's, or
// the primary user's without one).
class RoundResultsTest : public OpenRoundTest {
 protected:
  void TearDown() override {
    OpenRoundTest::TearDown();
    m_pTally = nullptr;
    m_pProfile = nullptr;
    NetSetup::Destroy();
    NUI_Cache::Destroy();
    UserMan::GetInstance()->Clear();
  }

  // A web profile whose experience shows the match-end reward taken:
  // each result its own amount.
  void MakeWebProfile() {
    m_pProfile->SetCurrentProfile(std::make_unique<PlayerProfile>(1, 1));
    const std::string strText =
        "XPRewards = { MultiplayerUnrankedWin = 100; MultiplayerUnrankedLoss = 40; MultiplayerUnrankedDraw = 7; "
        "Multiplayer1v1Win = 1000; Multiplayer1v1Loss = 2000; }";
    const QebPtr<QebScript::Datum> pTree =
        QebScript::Datum::Parse("xp", strText.data(), strText.data() + strText.size());
    m_pProfile->ReadXPRewards(pTree->FindChild("XPRewards") != nullptr ? pTree->FindChild("XPRewards") : pTree.Get());
  }
  uint32_t ProfileXP() const { return m_pProfile->GetWebProfile()->GetXP(); }

  QebPtr<TallyMan> m_pTally;
  QebPtr<ProfileMan> m_pProfile;
};

TEST_F(RoundResultsTest, TheLevelEndIsCountedForTheLocalPlayersTeam) {
  constexpr uint64_t kGamer0 = 0x1100000000000001ull, kGamer1 = 0x1100000000000002ull;
  enum Local { kPrimaryUser, kNetGamer1, kNoGamer };
  struct Case {
    const char* pszWhat;
    Local local;
    uint32_t uNetState;  // of the network set-up, when there is one
    int32_t iOutcome;    // -1: no level result is counted
    bool bNetworkGame;   // the match is a network game
  };
  const Case cases[] = {
      {"the primary user's team wins", kPrimaryUser, 0, LevelEventInfo::kLevelCompleted, false},
      {"the network's local player lost", kNetGamer1, 0, LevelEventInfo::kLevelFailed, true},
      {"a local game's second player lost", kNetGamer1, 0, LevelEventInfo::kLevelFailed, false},
      {"no local player", kNoGamer, 0, LevelEventInfo::kLevelNoLocalResult, false},
      {"the network game is in play", kNetGamer1, 27, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    NUI_Cache::Create()->m_CurrentMissionID = 0x00070003u;
    NUI_Cache::GetInstance()->SetMissionName("Results");
    m_pTally = new TallyMan;
    m_pProfile = new ProfileMan;
    MakeWebProfile();
    if (c.local == kNetGamer1) {
      NetSetup* pNet = NetSetup::Create();
      pNet->SetLocalGamerCode(kGamer1);
      pNet->SetState(c.uNetState);
    }
    Start(SpecOptions());
    UserMan* pUsers = UserMan::GetInstance();
    if (c.local != kNoGamer) {
      pUsers->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kGamer0), 0));
      pUsers->SetPeep(1, true, Sibling(QebPlatform::Gamer::CreateLocal(kGamer1), 1));
    }
    pUsers->SetPrimaryPeep(0);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }));
    MatchSpec::SetIsNetworkGame(c.bNetworkGame);
    TeamLogic::GetInstance()->Surrender(1, "test");
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() >= 15; }));

    EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), 0);
    // The match ends on the profile only for a local player's team.
    const bool bLocalTeam =
        c.iOutcome == LevelEventInfo::kLevelCompleted || c.iOutcome == LevelEventInfo::kLevelFailed;
    // A local match (the lobby service is there when a network set-up is)
    // takes the loss reward for the second player; a network match of no
    // ranked or unranked lobby takes nothing.
    EXPECT_EQ(ProfileXP(), bLocalTeam && !c.bNetworkGame && c.local == kNetGamer1 ? 40u : 0u);
    for (const int32_t iType : {LevelEventInfo::kLevelFailed, LevelEventInfo::kLevelCompleted,
                                LevelEventInfo::kLevelNoLocalResult}) {
      const uint32_t uCount = m_pTally->GetLevelEventCount(iType);
      EXPECT_EQ(uCount, iType == c.iOutcome ? 1u : 0u) << "outcome " << iType;
    }
    // The winners' wins are kept for the results screen, once; a network
    // game in play leaves the results to its session.
    const bool bCounted = c.iOutcome >= 0;
    EXPECT_EQ(NUI_Cache::GetInstance()->GetRoundsWon(0), bCounted ? 1 : 0);
    EXPECT_EQ(NUI_Cache::GetInstance()->GetRoundsWon(1), 0);
    EXPECT_EQ(BaseRoundStats::GetInstance()->AreResultsReported(), bCounted);
    if (const NetSetup* pNet = NetSetup::GetInstance(); pNet != nullptr) {
      EXPECT_EQ(pNet->GetRoundResultsCount(), bCounted ? 1u : 0u);
    }
    TearDown();
  }
}

// A vital crate gives its alliance a crate objective: collecting it wins the
// round; losing it ends the round, won by the human players' alliance
// unless it was theirs. While the human players' objective is open, being
// the last alliance standing does not end the round.
TEST_F(RoundResultsTest, CrateObjectivesEndTheRound) {
  enum End { kCollect, kDestroy };
  struct Case {
    const char* pszWhat;
    bool bAllAI;
    uint32_t uCrateAlliance;
    End end;
    int32_t iWinner;
    int32_t iOutcome;  // the level event the ender counts, -1 for none
  };
  const Case cases[] = {
      {"the humans collect their crate", false, 0, kCollect, 0, -1},
      {"the humans lose their crate", false, 0, kDestroy, -1, LevelEventInfo::kLevelFailed},
      {"the computers lose theirs", false, 1, kDestroy, 0, LevelEventInfo::kLevelCompleted},
      {"no human alliance", true, 0, kDestroy, -1, LevelEventInfo::kLevelFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    NUI_Cache::Create();
    m_pTally = new TallyMan;
    SpecOptions o;
    o.aiTeams = {c.bAllAI, true};
    Start(o);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }));
    CrateMan* pCrates = CrateMan::GetInstance();
    ASSERT_NE(pCrates, nullptr);
    vehicletest::ApplyMinimalCrateTweak(pCrates);
    BaseCrate* pCrate = pCrates->PlaceCrate(CrateMan::kUtilityCrate, {0.0f, 0.0f}, false, 0, 1, true, true, false,
                                            false, false, -1.0f, static_cast<int32_t>(c.uCrateAlliance), 0xFFFFFFFFu);
    ASSERT_NE(pCrate, nullptr);
    // This round has no land: the crate is held where it was put.
    pCrate->MakeStatic();
    if (c.end == kCollect) {
      // The computers are out, but the humans' objective is still open.
      TeamLogic::GetInstance()->Surrender(1, "test");
      m_pHarness->Tick(300);
      EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
      pCrate->FinishCollection();
    } else {
      pCrates->OnVitalCrateDestroyed(c.uCrateAlliance);
      pCrate->FinishCollection();
    }
    ASSERT_TRUE(TickUntil([&] { return !m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }, 300));
    EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
    EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(BaseFlowEnder::kEnd_Ended));
    EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), c.iWinner);
    for (const int32_t iType : {LevelEventInfo::kLevelFailed, LevelEventInfo::kLevelCompleted})
      EXPECT_EQ(m_pTally->GetLevelEventCount(iType), iType == c.iOutcome ? 1u : 0u) << "outcome " << iType;
    EXPECT_EQ(NUI_Cache::GetInstance()->m_bMissionFailed, c.iOutcome == LevelEventInfo::kLevelFailed);
    TearDown();
  }
}

// Timed levels count a failed or completed level by the interface's failed
// mark; missions by whether the winning alliance has a human team.
TEST_F(RoundResultsTest, TimedLevelsAndMissionsCountTheirOwnOutcome) {
  enum Record { kNothing, kTraining, kMission, kCampaign, kChallenge };
  struct Case {
    const char* pszWhat;
    uint32_t uType;
    int32_t iKnockedOut;  // team knocked out to end the round; -1: the ender is signalled
    bool bMarkedFailed;   // the interface marks the level failed first
    int32_t iOutcome;
    Record eRecord;  // what the player's progress records
    // The mission is named by the level's own match set-up, not by the
    // interface (a level loaded without a mission screen).
    bool bNamedByTheLevel = false;
  };
  const Case cases[] = {
      {"a timed level finished", 1, -1, false, LevelEventInfo::kLevelCompleted, kTraining},
      {"a timed level failed", 1, -1, true, LevelEventInfo::kLevelFailed, kNothing},
      {"a mission won", 2, 1, false, LevelEventInfo::kLevelCompleted, kMission},
      {"a mission lost", 3, 0, false, LevelEventInfo::kLevelFailed, kNothing},
      {"a campaign level won", 3, 1, false, LevelEventInfo::kLevelCompleted, kCampaign},
      {"a challenge won", 4, 1, false, LevelEventInfo::kLevelCompleted, kChallenge},
      {"a campaign level its set-up names, won", 3, 1, false, LevelEventInfo::kLevelCompleted, kCampaign, true},
      {"a timed level its set-up names, finished", 1, -1, false, LevelEventInfo::kLevelCompleted, kTraining,
       true},
  };
  constexpr uint32_t kMissionId = 17;
  // The mission's record: its "Index" numbers its saved keys.
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan;
  pGroups->Initialise();
  const QebPtr<QebScript::Datum> missions = savetest::ParseTree(
      "D = { TrainingGround = { Mission = { Index = 3; Type = \"training\"; Unlocks = \"OpensNext\"; } } }");
  ASSERT_EQ(RGCampaign::GetController()->AddGroup(ResourceGroup{1, missions->FindChild("TrainingGround")}),
            S_OK);
  // The progress names both are declared under, so the player's save keeps
  // their states.
  const QebPtr<QebScript::Datum> locks = savetest::ParseTree(
      "Locks = { Type = \"ProgressLocks\"; Objective = { Name = \"TrainingGround\"; } "
      "Objective = { Name = \"OpensNext\"; } }");
  ASSERT_EQ(RGProgressLocks::GetController()->AddGroup(ResourceGroup{1, locks}), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    NUI_Cache::Create()->m_bMissionFailed = c.bMarkedFailed;
    NUI_Cache::GetInstance()->m_CurrentMissionID = kMissionId;
    NUI_Cache::GetInstance()->SetMissionName(c.bNamedByTheLevel ? "" : "TrainingGround");
    NetLeaderboards::GetInstance()->Reset();
    ProgressTracking::Shutdown();
    ProgressTracking::InitialiseCriteriaNames();
    SaveGameHelper::Clear();
    m_pTally = new TallyMan;
    m_pProfile = new ProfileMan;
    MakeWebProfile();
    SpecOptions o;
    o.uType = c.uType;
    o.aiTeams = {false, true};
    if (c.bNamedByTheLevel) o.strMissionName = "TrainingGround";
    Start(o);
    // The primary user is a signed-in gamer with a new save.
    const QebPlatform::Gamer player = QebPlatform::Gamer::CreateLocal(0x1717);
    UserMan::SetPeep(0, true, Sibling(player, 0));
    UserMan::SetPrimaryPeep(0);
    const uint64_t uPlayer = SaveGameHelper::GetPrimaryGamer();
    ASSERT_EQ(uPlayer, player.GetCode());
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(uPlayer);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }));
    if (c.iKnockedOut >= 0)
      TeamLogic::GetInstance()->Surrender(static_cast<uint32_t>(c.iKnockedOut), "test");
    else
      m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() >= 15; }));
    for (const int32_t iType :
         {LevelEventInfo::kLevelFailed, LevelEventInfo::kLevelCompleted, LevelEventInfo::kLevelNoLocalResult})
      EXPECT_EQ(m_pTally->GetLevelEventCount(iType), iType == c.iOutcome ? 1u : 0u) << "outcome " << iType;
    EXPECT_EQ(NUI_Cache::GetInstance()->m_bMissionFailed, c.iOutcome == LevelEventInfo::kLevelFailed);
    EXPECT_EQ(NUI_Cache::GetInstance()->GetRoundsWon(0), 0);  // wins are kept for versus rounds only

    // A finished timed level writes its time in milliseconds to the level's
    // board (held until the platform grants access) and is the player's
    // training result.
    const NetLeaderboards::PendingWrite& write = NetLeaderboards::GetInstance()->GetPendingWrite();
    ASSERT_EQ(write.strBoard.empty(), c.eRecord != kTraining);
    uint32_t uDone = 0;
    SaveGameHelper::GetTrainingCompleted(uPlayer, 3, uDone);
    EXPECT_EQ(uDone, c.eRecord == kTraining ? 1u : 0u);
    if (c.eRecord == kTraining) {
      const float fTime = BaseRoundStats::GetInstance()->GetRoundTimePlayed();
      // (The board is the interface's mission, else the mission id's.)
      EXPECT_EQ(write.strBoard, c.bNamedByTheLevel ? "Mission 17" : "TrainingGround");
      EXPECT_EQ(write.strColumn, "Time");
      EXPECT_EQ(write.iValue, static_cast<int32_t>(fTime * 1000.0f + 0.5f));
      float fMedal = 0.0f;
      EXPECT_EQ(SaveGameHelper::GetTrainingMedalTime(uPlayer, 3, fMedal), S_OK);
      EXPECT_EQ(fMedal, fTime);
    }
    // The profile earns no match reward: a timed level's medal and a
    // mission's goals count through their progress.
    EXPECT_EQ(ProfileXP(), 0u);
    // A mission won is the primary user's progress, and a campaign level or
    // a challenge is also marked completed.
    const bool bWon = c.eRecord == kMission || c.eRecord == kCampaign || c.eRecord == kChallenge;
    // A training result completes the mission's progress id too.
    EXPECT_EQ(
        ProgressTracking::IsComplete(player, ProgressTracking::GetCriteriaIndex(XString("TrainingGround"))),
        bWon || c.eRecord == kTraining);
    // ... and the one its record unlocks, both kept in the save.
    EXPECT_EQ(ProgressTracking::IsComplete(player, ProgressTracking::GetCriteriaIndex(XString("OpensNext"))),
              bWon || c.eRecord == kTraining);
    uint32_t uLock = 0;
    EXPECT_EQ(SaveGameHelper::GetProgressLock(player, "OpensNext", uLock), S_OK);
    EXPECT_EQ(uLock, bWon || c.eRecord == kTraining ? 3u : 0u);
    uDone = 0;
    SaveGameHelper::GetCampaignCompleted(uPlayer, 3, uDone);
    EXPECT_EQ(uDone, c.eRecord == kCampaign ? 1u : 0u);
    SaveGameHelper::GetBonusCompleted(uPlayer, 3, uDone);
    EXPECT_EQ(uDone, c.eRecord == kChallenge ? 1u : 0u);
    SaveGame::Shutdown();
    UserMan::SetPeep(0, false, Sibling());
    TearDown();
  }
  NetLeaderboards::GetInstance()->Reset();
  ProgressTracking::Shutdown();
  SaveGameHelper::Clear();
  SaveGame::SetTemplate(nullptr);
  pGroups = nullptr;
}

}  // namespace

namespace {

// Each object's data checksum, named by class, in tree order. The names are
// the class infos' own: a string made for every object of every tick was a
// third of the restore test's time.
using BaseRoundLogicTestSum = std::pair<std::string_view, uint32_t>;
void BaseRoundLogicTestSums(TaskObject* pObject, std::vector<BaseRoundLogicTestSum>& out) {
  if (pObject == nullptr) return;
  const QebClassInfo* pInfo = pObject->GetClass()->GetClassInfo();
  out.emplace_back(pInfo != nullptr && pInfo->pszName != nullptr ? pInfo->pszName : "?", pObject->GetDataChecksum());
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    BaseRoundLogicTestSums(pChild, out);
}

// A restored snapshot plays on exactly as the state it was taken from did:
// no state outside the logical blocks and the random generator steers the
// logic, across turn ends and wind draws.
TEST_F(BaseRoundLogicTest, ARestoredSnapshotPlaysOnAsTheSavedStateDid) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  m_pHarness->Tick(20);
  DataSnapshot snapshot;
  ASSERT_TRUE(snapshot.QueueTake(DataSnapshot::kFlag_Tree));
  m_pHarness->Tick(1);  // taken at the end of this tick
  ASSERT_TRUE(snapshot.IsValid());
  using Sums = std::vector<BaseRoundLogicTestSum>;
  std::vector<Sums> after(3000);
  for (Sums& sums : after) {
    m_pHarness->Tick(1);
    BaseRoundLogicTestSums(m_pHarness->GetRoot(), sums);
  }
  ASSERT_GT(BaseTurnStats::GetInstance()->GetTurnCount(), 3);  // several turns and wind draws
  ASSERT_TRUE(snapshot.QueueRestore());
  m_pHarness->Tick(1);  // restored at the end of this tick
  ASSERT_FALSE(snapshot.HasRestoreFailed());
  Sums now;
  for (size_t i = 0; i < after.size(); ++i) {
    m_pHarness->Tick(1);
    now.clear();
    BaseRoundLogicTestSums(m_pHarness->GetRoot(), now);
    ASSERT_EQ(now.size(), after[i].size()) << "tick " << i;
    std::string strDiffering;
    for (size_t j = 0; j < now.size(); ++j)
      if (now[j] != after[i][j]) strDiffering += std::string(now[j].first) + " ";
    ASSERT_EQ(strDiffering, "") << "tick " << i;
  }
}

}  // namespace


// The numbers a round finished with are kept for the results screen in the
// interface cache, and outlast the round: its statistics are gone once it
// is torn down, before the results come up. A round quit before its end (the
// pause menu's quit ends the turn for good) keeps none.
TEST_F(RoundResultsTest, TheTeamsNumbersOutlastTheRoundThatFinished) {
  enum End { kWon, kDraw, kQuit };
  struct Case {
    const char* pszWhat;
    End end;
  };
  for (const Case& c : {Case{"a won round", kWon}, Case{"a draw", kDraw}, Case{"a quit before the end", kQuit}}) {
    SCOPED_TRACE(c.pszWhat);
    NUI_Cache::Create();
    Start(SpecOptions());
    ASSERT_TRUE(TickUntil([&] { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic())->GetMainState() == TurnLogic::kMainState_InTurn; }));
    // The team on turn hurts a creature of the other side.
    const uint32_t uOnTurn = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
    const int32_t iVictim = uOnTurn == 0 ? 2 : 0;
    ZarnMan::GetInstance()->AddPendingDamage(iVictim, 30);
    m_pHarness->Tick(30);
    switch (c.end) {
      case kWon:
        TeamLogic::GetInstance()->Surrender(1 - uOnTurn, "test");
        break;
      case kDraw:
        TeamLogic::GetInstance()->Surrender(0, "test");
        TeamLogic::GetInstance()->Surrender(1, "test");
        break;
      case kQuit:
        BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
        break;
    }
    // What the statistics hold once the round is over and its last turn has
    // handed in its record.
    int32_t aiHealth[2] = {-1, -1}, aiKills[2] = {-1, -1}, aiDamage[2] = {-1, -1};
    ASSERT_TRUE(TickUntil([&] {
      if (m_pRound->GetRoundState() >= 16 && m_pRound->GetRoundState() < 20 && aiHealth[0] < 0) {
        const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
        for (int32_t t = 0; t < 2; ++t) {
          aiHealth[t] = pStats->GetTeamHealth(t);
          aiKills[t] = pStats->GetTeamKills(t);
          aiDamage[t] = pStats->GetTeamDamageDealt(t);
        }
      }
      return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead);
    }));
    ASSERT_EQ(BaseRoundStats::GetInstance(), nullptr) << "the round's statistics outlived it";
    const NUI_Cache* pCache = NUI_Cache::GetInstance();
    if (c.end == kQuit) {
      EXPECT_EQ(aiHealth[0], -1) << "a quit round reached its results";
      for (uint32_t t = 0; t < 2; ++t) EXPECT_EQ(pCache->FindTeamResult(t), nullptr) << "team " << t;
    } else {
      for (uint32_t t = 0; t < 2; ++t) {
        const NUI_Cache::TeamResult* pResult = pCache->FindTeamResult(t);
        ASSERT_NE(pResult, nullptr) << "team " << t;
        EXPECT_EQ(pResult->m_Health, aiHealth[t]) << "team " << t;
        EXPECT_EQ(pResult->m_Kills, aiKills[t]) << "team " << t;
        EXPECT_EQ(pResult->m_DamageDealt, aiDamage[t]) << "team " << t;
      }
      // The side on turn dealt the damage; the winners keep their health,
      // the side that gave up (both, in a draw) has none.
      EXPECT_EQ(aiDamage[uOnTurn], 30);
      EXPECT_EQ(aiDamage[1 - uOnTurn], 0);
      EXPECT_EQ(aiHealth[1 - uOnTurn], 0);
      if (c.end == kWon) {
        EXPECT_GT(aiHealth[uOnTurn], 0);
      } else {
        EXPECT_EQ(aiHealth[uOnTurn], 0);
      }
    }
    // Nothing outside the teams of the match, nor a team of the next one.
    EXPECT_EQ(pCache->FindTeamResult(2), nullptr);
    EXPECT_EQ(pCache->FindTeamResult(6), nullptr);
    NUI_Cache::GetInstance()->ResetMatchValues();
    EXPECT_EQ(pCache->FindTeamResult(0), nullptr);
    TearDown();
  }
}
