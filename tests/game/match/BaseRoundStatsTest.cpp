// Round, turn and match statistics: rankings, elimination stamps, the wind,
// the countdown flash, the pulses, and refused indices.
#include <gtest/gtest.h>

#include <cmath>

#include "MatchFlowTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/audio/ChromaMan.h"
#include "tests/support/RecordingLightingLibrary.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

TEST(BaseRoundStatsTest, TeamsThatFellInOneTurnShareARankWithNoGaps) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.uTeams = 4;
  o.alliances = {0, 1, 2, 3};
  BuildMatchSpec(o);
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  QebPtr<BaseRoundStats> pStats = new BaseRoundStats;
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
  SpecOptions o;
  o.uTeams = 3;
  o.alliances = {0, 0, 1};
  BuildMatchSpec(o);
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  QebPtr<BaseRoundStats> pStats = new BaseRoundStats;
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
