// Computer teams in the match flow: the AI manager's life with the round,
// a computer team's turn, and matches of computer teams played to their end.
#include <gtest/gtest.h>

#include <string>

#include "MatchFlowTestSupport.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIMan.h"
#include "game/app/GameJobPool.h"
#include "game/creatures/ZarnMan.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

std::string Log() {
  std::string strLog;
  for (const std::string& line : FlowRecorder::Lines())
    if (line.find("TurnLogic: turn") == std::string::npos) strLog += line + "\n";
  return strLog;
}

uint32_t CountLines(const std::string& text) {
  uint32_t n = 0;
  for (const std::string& line : FlowRecorder::Lines())
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// A two-team match of computer teams with a one-minute round and no water
// rise used to play on for ever once the round clock ran out: the time-out
// knocks out human teams only, and nothing else ends the round. It ends as
// a draw now. (This round has no equipment data: the teams plan, find no
// shot and let their turns run out.)
TEST(AIManMatchTest, AllComputerMatchWithAOneMinuteRoundEndsAsADraw) {
  QebAssertCapture asserts;
  FlowRecorder recorder;
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uRoundTimeMins = 1;
  o.uTurnTimeSecs = 30;
  BuildMatchSpec(o);
  FlowHarness harness;
  const MatchRun run = RunMatch(harness, 60 * 60 * 4, false);
  ASSERT_TRUE(run.bDead) << "the match did not end in " << run.uTicks << " ticks\n" << Log();
  EXPECT_EQ(run.iWinner, -1);
  EXPECT_TRUE(recorder.HasLine("BaseMatchLogic: match over after 1 round(s)"));
  // Both teams played their turns.
  EXPECT_GE(CountLines("AIMan: turn started"), 2u) << Log();
  EXPECT_EQ(CountLines("AIMan: turn started"), CountLines("TurnLogic: turn"));
  EXPECT_EQ(AIMan::GetInstance(), nullptr);  // gone with the round
}

// A round with a human team keeps the time-out rule: when the round clock
// runs out without water rise, the human team is knocked out and the two
// computer alliances play on. Ganged up, they count as one survivor and the
// first of them wins.
TEST(AIManMatchTest, WhenARoundWithAHumanTeamTimesOutTheComputerAlliancesPlayOnUnlessTheyGangUp) {
  for (const bool bGangUp : {false, true}) {
    SCOPED_TRACE(bGangUp ? "ganged up" : "apart");
    QebAssertCapture asserts;
    FlowRecorder recorder;
    SpecOptions o;
    o.uTeams = 3;
    o.alliances = {0, 1, 2};
    o.aiTeams = {false, true, true};
    o.bGangUp = bGangUp;
    o.uRoundTimeMins = 1;
    BuildMatchSpec(o);
    FlowHarness harness;
    // Two minutes of play: the round clock runs out half-way. The teams'
    // state is read before each tick (the run removes the round at its end).
    bool abOut[3] = {false, false, false};
    std::string strReason;
    auto watch = [&](uint32_t) {
      if (const TeamLogic* pTeams = TeamLogic::GetInstance()) {
        for (uint32_t t = 0; t < 3; ++t) abOut[t] = pTeams->IsTeamOut(t);
        strReason = pTeams->GetLastKnockOutReason();
      }
    };
    const MatchRun run = RunMatch(harness, bGangUp ? 60 * 60 * 4 : 60 * 60 * 2, false, watch);
    if (bGangUp) {
      ASSERT_TRUE(run.bDead) << Log();
      EXPECT_EQ(run.iWinner, 1);
      continue;
    }
    ASSERT_FALSE(run.bDead) << Log();
    EXPECT_TRUE(abOut[0]);
    EXPECT_FALSE(abOut[1]);
    EXPECT_FALSE(abOut[2]);
    EXPECT_EQ(strReason, "RoundTimedOut");
  }
}

// Computer teams, vehicles and creatures that die on the game's job pool:
// two runs, and one worker against four, give the same state every tick.
TEST(AIManMatchTest, ComputerMatchesWithVehicleDeathsAreDeterministic) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uZarnsPerTeam = 3;
  uint32_t uVehicleDeaths = 0;
  auto hits = [&uVehicleDeaths](uint32_t uTick) {
    VehicleMan* pVehicles = VehicleMan::GetInstance();
    if (pVehicles != nullptr) {
      // A destroyed vehicle stays in play as a wreck.
      uint32_t uWrecks = 0;
      for (int32_t i = 0; i < VehicleMan::kMaxVehiclesCreated; ++i)
        if (const BaseVehicle* p = pVehicles->GetVehicle(i);
            p != nullptr && p->GetMeshIndex() == BaseVehicle::kDestroyedMesh)
          ++uWrecks;
      if (uWrecks > uVehicleDeaths) uVehicleDeaths = uWrecks;
    }
    HurtCreaturesAndVehiclesNowAndThen(uTick);
  };
  const std::vector<MatchRun> runs = RunMatchOnWorkers(o, {1, 4, 4}, hits);
  ASSERT_TRUE(runs[0].bDead);
  EXPECT_GT(runs[0].uDeaths, 1u);
  EXPECT_GT(uVehicleDeaths, 1u);  // vehicles died on the pool too
  for (int r = 1; r < 3; ++r) {
    ASSERT_EQ(runs[0].checksums.size(), runs[r].checksums.size()) << r;
    for (size_t i = 0; i < runs[0].checksums.size(); ++i)
      ASSERT_EQ(runs[0].checksums[i], runs[r].checksums[i]) << "run " << r << " tick " << i;
  }
}

class AIManRoundTest : public OpenRoundTest {
 protected:
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  int32_t State() const { return Turn()->GetMainState(); }
};

TEST_F(AIManRoundTest, AComputerTeamCutsItsHotSeatShortAndLeavesTheHumanTeamsTurnAlone) {
  SpecOptions o;
  o.aiTeams = {true, false};
  o.uTurnTimeSecs = 30;
  o.uHotSeatTimeSecs = 5;
  Start(o);
  AIMan* pAI = AIMan::GetInstance();
  ASSERT_NE(pAI, nullptr);
  ASSERT_NE(AIInfluenceMap::GetInstance(), nullptr);
  AIProcessor& processor = pAI->GetProcessor();
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_HotSeat; }));
  ASSERT_EQ(BaseTurnStats::GetInstance()->GetCurrentTeamIndex(), 0u);
  EXPECT_TRUE(processor.IsInHotSeat());
  EXPECT_FALSE(processor.GetStack().IsEmpty());
  // The turn's creature is the creature manager's current one from the
  // hot seat on: the plan is made for it.
  EXPECT_EQ(static_cast<uint32_t>(ZarnMan::GetInstance()->GetCurrentZarn(-1)),
            BaseTurnStats::GetInstance()->GetCurrentZarnIndex());
  // The turn start marks the whole influence map for recomputation.
  EXPECT_EQ(AIInfluenceMap::GetInstance()->GetKind(), 5u);
  // The plan ends the five-second hot seat within its hot-seat time-out.
  uint32_t uTicks = 0;
  ASSERT_TRUE(TickUntil([&] { return ++uTicks, State() == TurnLogic::kMainState_InTurn; }, 5 * 60));
  EXPECT_LE(uTicks, static_cast<uint32_t>(processor.GetHotSeatTimeOut() * 60.0f) + 2u);
  EXPECT_TRUE(processor.IsInTurn());
  EXPECT_FALSE(processor.IsInHotSeat());
  // The human team's turn that follows is left to the human.
  ASSERT_TRUE(TickUntil(
      [&] {
        return BaseTurnStats::GetInstance()->GetCurrentTeamIndex() == 1u &&
               State() == TurnLogic::kMainState_InTurn;
      },
      60 * 60));
  m_pHarness->Tick(120);
  EXPECT_EQ(State(), TurnLogic::kMainState_InTurn);
  EXPECT_TRUE(processor.GetStack().IsEmpty());
  // The round's teardown removes the AI manager.
  m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
  EXPECT_EQ(AIMan::GetInstance(), nullptr);
}

TEST_F(AIManRoundTest, ARoundWithoutComputerTeamsHasNoAIManager) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  EXPECT_EQ(AIMan::GetInstance(), nullptr);
  EXPECT_EQ(AIInfluenceMap::GetInstance(), nullptr);
}

}  // namespace
