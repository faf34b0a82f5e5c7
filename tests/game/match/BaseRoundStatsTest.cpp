// Round, turn and match statistics: rankings, elimination stamps, the wind,
// the countdown flash, the pulses, and refused indices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/audio/ChromaMan.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/TickSums.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/RecordingLightingLibrary.h"

namespace {

using namespace matchflow_test;

// A round of one team to each alliance given: its spec, team logic and
// statistics.
struct RoundOfTeams {
  explicit RoundOfTeams(std::vector<uint32_t> alliances) {
    SpecOptions o;
    o.uTeams = static_cast<uint32_t>(alliances.size());
    o.alliances = std::move(alliances);
    BuildMatchSpec(o);
    pTeams = new TeamLogic;
    pStats = new BaseRoundStats;
  }
  QebPtr<TeamLogic> pTeams;
  QebPtr<BaseRoundStats> pStats;
};

TEST(BaseRoundStatsTest, TeamsThatFellInOneTurnShareARankWithNoGaps) {
  QebAssertCapture asserts;
  RoundOfTeams round({0, 1, 2, 3});
  TeamLogic* pTeams = round.pTeams.Get();
  BaseRoundStats* pStats = round.pStats.Get();
  pStats->CalculateRankings();
  for (int32_t t = 0; t < 4; ++t) EXPECT_EQ(pStats->GetTeamRanking(t), 0);  // all alive
  EXPECT_EQ(pStats->GetLeadingTeam(), 0);
  pStats->CountTurnPlayed();  // turn 1: team 3 falls
  pTeams->Surrender(3, "test");
  pStats->CountTurnPlayed();  // turn 2: teams 0 and 1 fall together
  pTeams->Surrender(0, "test");
  pTeams->Surrender(1, "test");
  pStats->SetTeamHealth(0, 50);  // a health crate does not undo the stamp
  pStats->SetTeamHealth(0, 0);
  pStats->CalculateRankings();
  EXPECT_EQ(pStats->GetTeamEliminatedAt(0), 2u);
  EXPECT_EQ(pStats->GetTeamEliminatedAt(3), 1u);
  EXPECT_EQ(pStats->GetTeamRanking(2), 0);
  EXPECT_EQ(pStats->GetTeamRanking(0), 1);
  EXPECT_EQ(pStats->GetTeamRanking(1), 1);
  EXPECT_EQ(pStats->GetTeamRanking(3), 2);
  EXPECT_EQ(pStats->GetAllianceRanking(3), 2);
  EXPECT_EQ(pStats->GetLeadingTeam(), 2);
  MatchSpec::Kill();
}

TEST(BaseRoundStatsTest, AllianceOrderComesFirst) {
  QebAssertCapture asserts;
  RoundOfTeams round({0, 0, 1});
  TeamLogic* pTeams = round.pTeams.Get();
  BaseRoundStats* pStats = round.pStats.Get();
  pStats->CountTurnPlayed();
  pTeams->Surrender(0, "test");  // alliance 0 still has team 1
  pStats->CountTurnPlayed();
  pTeams->Surrender(2, "test");  // alliance 1 is gone
  pStats->CalculateRankings();
  EXPECT_EQ(pStats->GetTeamRanking(1), 0);
  EXPECT_EQ(pStats->GetTeamRanking(0), 1);  // a living alliance's fallen team ...
  EXPECT_EQ(pStats->GetTeamRanking(2), 2);  // ... ranks ahead of a dead alliance's last team
  EXPECT_EQ(pStats->GetAllianceRanking(0), 0);
  EXPECT_EQ(pStats->GetAllianceRanking(1), 1);
  MatchSpec::Kill();
}

TEST(BaseRoundStatsTest, IndicesOutsideTheirArraysAreRefused) {
  QebAssertCapture asserts;
  QebPtr<BaseRoundStats> pRound = new BaseRoundStats;
  pRound->AddTeamKills(6, 5);
  pRound->SetZarnHealth(5, 48, 7);  // would be element 288
  pRound->SetZarnHealth(-1, 0, 7);
  EXPECT_EQ(pRound->GetTeamKills(6), 0);
  EXPECT_EQ(pRound->GetAllianceRanking(-1), -1);
  EXPECT_GE(asserts.Count(), 4u);
  QebPtr<BaseMatchStats> pMatch = new BaseMatchStats;
  pMatch->CountAllianceRoundWon(6);
  EXPECT_EQ(pMatch->GetAllianceRoundsWon(6), 0);
  pMatch->CountAllianceRoundWon(2);
  EXPECT_EQ(pMatch->GetAllianceRoundsWon(2), 1);
  QebPtr<BaseTurnStats> pTurn = new BaseTurnStats;
  pTurn->SetCurrentTeamIndex(2);
  pTurn->SetCurrentTeamIndex(6);  // refused
  EXPECT_EQ(pTurn->GetCurrentTeamIndex(), 2u);
  pTurn->SetCurrentTeamIndex(~0u);  // "no team" is accepted
  EXPECT_EQ(pTurn->GetCurrentTeamIndex(), ~0u);
  pTurn->SetCurrentZarnIndex(48);
  EXPECT_EQ(pTurn->GetCurrentZarnIndex(), 0u);
  EXPECT_TRUE(asserts.HasExpression("(uTeamIndex < kMaxTeamsPerRound) || (uTeamIndex == ~0u)"));
  EXPECT_EQ(pTurn->GetWaterRiseAmount(4), 0.0f);
}

// Every write of the round's statistics marks them, so the per-tick
// checksums keep their hash between the changes: after each step (each
// setter, a team's and an alliance's fall written through the team logic,
// the rankings, a restore)
// the kept hash is the fresh one and the check finds nothing stale; a step
// that changes no byte (the same value, nothing added, a refused index)
// leaves no mark. (A field the construction leaves with the allocation's
// fill is set twice: the first may happen to change nothing.)
TEST(BaseRoundStatsTest, EveryWriteOfTheBlockMarksItForTheTickSums) {
  QebAssertCapture asserts;
  RoundOfTeams round({0, 1, 2, 2});
  TeamLogic* pTeams = round.pTeams.Get();
  BaseRoundStats* pStats = round.pStats.Get();
  ASSERT_TRUE(pStats->MarksLogicalWrites());
  std::vector<uint8_t> saved(pStats->GetDataSize());
  ASSERT_EQ(pStats->SaveData(saved.data()), saved.size());
  enum Marks { kNone, kMarked, kEither };
  struct Step {
    const char* pszWhat;
    std::function<void()> write;
    Marks eMarks;
  };
  BaseRoundStats& r = *pStats;
  const Step steps[] = {
      {"nothing", [] {}, kNone},
      {"the placement seed", [&] { r.SetPlacementSeed(7); }, kEither},
      {"another placement seed", [&] { r.SetPlacementSeed(8); }, kMarked},
      {"the same placement seed", [&] { r.SetPlacementSeed(8); }, kNone},
      {"the round time", [&] { r.SetRoundTime(90.0f); }, kMarked},
      {"counting up", [&] { r.SetRoundTimeCountingUp(true); }, kMarked},
      {"counting up again", [&] { r.SetRoundTimeCountingUp(true); }, kNone},
      {"a tick of round time played", [&] { r.AddRoundTimePlayed(1.0f / 60.0f); }, kMarked},
      {"no round time played", [&] { r.AddRoundTimePlayed(0.0f); }, kNone},
      {"the first reserved time", [&] { r.SetReservedTime1(1.5f); }, kEither},
      {"another first reserved time", [&] { r.SetReservedTime1(2.5f); }, kMarked},
      {"the second reserved time", [&] { r.SetReservedTime2(1.5f); }, kEither},
      {"another second reserved time", [&] { r.SetReservedTime2(2.5f); }, kMarked},
      {"a turn played", [&] { r.CountTurnPlayed(); }, kMarked},
      {"a team's turn played", [&] { r.CountTeamTurnPlayed(1); }, kMarked},
      {"a turn of a team out of range", [&] { r.CountTeamTurnPlayed(9); }, kNone},
      {"a team's rank", [&] { r.SetTeamRanking(2, 3); }, kMarked},
      {"an alliance's rank", [&] { r.SetAllianceRanking(1, 2); }, kMarked},
      {"the winning alliance", [&] { r.SetWinningAlliance(1); }, kMarked},
      {"a team's health", [&] { r.SetTeamHealth(0, 80); }, kMarked},
      {"the same team health", [&] { r.SetTeamHealth(0, 80); }, kNone},
      {"a team's peak health", [&] { r.SetTeamPeakHealth(0, 100); }, kMarked},
      {"a creature's health", [&] { r.SetZarnHealth(0, 1, 50); }, kEither},
      {"another creature health", [&] { r.SetZarnHealth(0, 1, 60); }, kMarked},
      {"a creature's status", [&] { r.SetZarnStatusFlag(0, 1, true); }, kEither},
      {"the status cleared", [&] { r.SetZarnStatusFlag(0, 1, false); }, kMarked},
      {"a kill", [&] { r.AddTeamKills(0, 1); }, kMarked},
      {"no kill", [&] { r.AddTeamKills(0, 0); }, kNone},
      {"creatures lost", [&] { r.AddTeamZarnsLost(1, 2); }, kMarked},
      {"damage dealt", [&] { r.IncrementTeamDamageDealt(2, 30); }, kMarked},
      {"a team surrendered (its fall stamped)", [&] { pTeams->Surrender(3, "test"); }, kMarked},
      {"the last team of an alliance surrendered (the alliance's fall too)",
       [&] { pTeams->Surrender(2, "test"); }, kMarked},
      {"the rankings", [&] { r.CalculateRankings(); }, kMarked},
      {"the same rankings", [&] { r.CalculateRankings(); }, kNone},
      {"the block restored from before", [&] { r.RestoreData(saved.data()); }, kMarked},
  };
  uint32_t uTick = 0;
  TickSums::KeptStateHash(uTick++, pStats);
  for (const Step& step : steps) {
    step.write();
    if (step.eMarks != kEither) {
      EXPECT_EQ(r.IsLogicalDataMarked(), step.eMarks == kMarked) << step.pszWhat;
    }
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pStats), TickSums::StateHash(uTick, pStats)) << step.pszWhat;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, pStats, true, &uStale);
    EXPECT_EQ(uStale, 0u) << step.pszWhat;
    ++uTick;
  }
  MatchSpec::Kill();
}

TEST(BaseRoundStatsTest, MatchEnderDecidesFromRoundsWon) {
  struct Case {
    uint32_t uAlliances, uRoundsToWin;
    int32_t iExpected, iWinner;
  };
  const Case kCases[] = {{2, 0, 1, -1}, {1, 0, 3, 0}, {2, 1, 0, -1}};
  for (const Case& c : kCases) {
    QebAssertCapture asserts;
    SpecOptions o;
    o.uTeams = c.uAlliances;
    o.uRoundsToWin = c.uRoundsToWin;
    BuildMatchSpec(o);
    QebPtr<BaseMatchStats> pStats = new BaseMatchStats;
    QebPtr<BaseMatchEnder> pEnder = new BaseMatchEnder;
    pEnder->LogicUpdate(0.0f);
    EXPECT_EQ(pEnder->GetEndSignal(), c.iExpected) << c.uAlliances << " " << c.uRoundsToWin;
    EXPECT_EQ(pStats->GetWinningAlliance(), c.iWinner);
    MatchSpec::Kill();
  }
}

TEST(BaseRoundStatsTest, WindCountdownFlashAndPulses) {
  QebAssertCapture asserts;
  SpecOptions o;
  BuildMatchSpec(o);
  QebPtr<BaseTurnStats> pTurn = new BaseTurnStats;
  // Fixed powers and directions.
  pTurn->RandomiseWind(1, 7);
  EXPECT_FLOAT_EQ(pTurn->GetWind(false), 0.7f);
  pTurn->RandomiseWind(2, 3);
  EXPECT_FLOAT_EQ(pTurn->GetWind(false), -0.3f);
  pTurn->RandomiseWind(0, 10);
  EXPECT_FLOAT_EQ(std::fabs(pTurn->GetWind(false)), 1.0f);
  // Countdown flash: one each time a whole second is crossed at 5 s or less.
  test_support::RecordingLightingLibrary lighting;
  ChromaMan* pChroma = ChromaMan::Create();
  ASSERT_NE(pChroma, nullptr);
  struct Step {
    float fFrom, fTo;
    uint32_t uFlashes;
  };
  for (const Step& s : {Step{5.9f, 4.9f, 1}, Step{5.0f, 4.99f, 1}, Step{4.5f, 4.1f, 0}, Step{9.0f, 6.0f, 0}}) {
    pTurn->SetTurnTime(s.fFrom);
    const int32_t iBefore = pChroma->GetPendingCount();
    for (float f = s.fFrom - 0.1f; f > s.fTo - 0.001f; f -= 0.1f) pTurn->SetTurnTime(f);
    pTurn->SetTurnTime(s.fTo);
    EXPECT_EQ(static_cast<uint32_t>(pChroma->GetPendingCount() - iBefore), s.uFlashes * 3)
        << s.fFrom << " to " << s.fTo;
  }
  const int32_t iLast = pChroma->GetPendingCount() - 1;
  ASSERT_GE(iLast, 0);
  const ChromaEffect* pLast = pChroma->FindEffect(iLast);
  ASSERT_NE(pLast, nullptr);
  ASSERT_EQ(pLast->GetDescription()->GetKind(), ChromaEffectData::kColorFlash);
  const auto* pFlash = static_cast<const ChromaColorFlashData*>(pLast->GetDescription());
  EXPECT_EQ(pFlash->GetColourB(), 0x0000FFu);  // red outside the hot seat
  EXPECT_EQ(pFlash->GetLayer(), 4);
  EXPECT_EQ(pLast->GetTarget()->GetKind(), ChromaHardwareData::kMouseMatStrip);
  ChromaMan::Destroy();
  // The sticky player-acted flag survives one clearing.
  pTurn->SetPlayerActed(true);
  pTurn->ClearPlayerActed();
  EXPECT_TRUE(pTurn->HasPlayerActed());
  pTurn->ClearPlayerActed();
  EXPECT_FALSE(pTurn->HasPlayerActed());
  // An acknowledged pulse is seen until the next tick.
  EXPECT_TRUE(pTurn->IsNewTurn());
  pTurn->AcknowledgeNewTurn();
  EXPECT_TRUE(pTurn->IsNewTurn());
  pTurn->LogicUpdate(0.0f);
  EXPECT_FALSE(pTurn->IsNewTurn());
  EXPECT_EQ(pTurn->GetWaterLevel(true), -pTurn->GetWaterLevel(false));
  pTurn->SetWaterLevel(12.0f, true);
  EXPECT_EQ(pTurn->GetWaterLevel(false), -12.0f);
  MatchSpec::Kill();
}

// The water starts at the bottom of the world's bounds: a world below 0
// (our first island lies at y -300 to -100) starts dry.
TEST(BaseTurnStatsWater, TheWaterStartsAtTheBottomOfTheWorldsBounds) {
  WS_System* pWorld = WS_System::GetInstance();
  float(&bounds)[4] = pWorld->GetWorldInfo().m_WorldBounds;
  const float fSaved = bounds[3];
  EXPECT_EQ(fSaved, -2048.0f);  // the world's default bounds
  bounds[3] = -640.0f;
  {
    QebPtr<BaseTurnStats> pTurn = new BaseTurnStats;
    EXPECT_EQ(pTurn->GetWaterLevel(false), -640.0f);
    EXPECT_EQ(pTurn->GetWaterLevel(true), 640.0f);
  }
  bounds[3] = fSaved;
}

}  // namespace
