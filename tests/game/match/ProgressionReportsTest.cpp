// What the round and turn logic report to the statistics and tally managers
// while a round plays: the level start, each turn's start and end, the turn
// time used and the rankings; and a whole match whose damage, deaths and
// crates reach each team's statistics and end in the teams' awards.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/progression/CriteriaMan.h"
#include "tests/support/TestCriteria.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

class ProgressionReportsTest : public OpenRoundTest {
 protected:
  void SetUp() override {
    NUI_Cache::Destroy();
    NUI_Cache::Create()->m_CurrentMissionID = 0x00050012u;
    NUI_Cache::GetInstance()->SetMissionName("Test mission");
  }
  void TearDown() override {
    OpenRoundTest::TearDown();
    m_pTally = nullptr;
    NUI_Cache::Destroy();
  }
  int32_t State() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic())->GetMainState(); }

  FlowRecorder m_Recorder;
  QebPtr<TallyMan> m_pTally = new TallyMan;
};

TEST_F(ProgressionReportsTest, TheRoundAndItsTurnsAreCounted) {
  SpecOptions o;
  o.uTurnTimeSecs = 2;
  Start(o);
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  // The level started once, and the round made its statistics manager.
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kLevelStarted), 1u);
  EXPECT_TRUE(m_pTally->IsIDGenerated());
  EXPECT_EQ(m_pTally->GetMissionId(), 0x0012u);  // the low 16 bits of the interface's mission
  StatsMan* pStats = StatsMan::GetInstance();
  ASSERT_NE(pStats, nullptr);
  EXPECT_EQ(pStats->GetTurnStarts(), 1u);
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnStarted), 1u);
  EXPECT_EQ(m_pTally->GetLastTurnNumber(),
            static_cast<uint32_t>(BaseTurnStats::GetInstance()->GetTurnCount()));
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnEnded), 0u);
  EXPECT_EQ(pStats->GetRankingsCount(), 0u);

  // The turn time runs out: the turn ends having used all of it, the
  // rankings are worked out, and the next turn starts.
  ASSERT_TRUE(TickUntil([&] { return m_pTally->GetTurnEventCount(TurnEventInfo::kTurnEnded) == 1u; }));
  EXPECT_EQ(pStats->GetTurnStats().Get(TeamStats::kTurnSeconds), 2u);
  // What happens after the end-of-turn phase began (a shot's damage, the
  // deaths it causes) still belongs to the turn: it reaches the team once
  // the turn is settled.
  const uint32_t uTeam = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_ApplyingDamage2; }));
  pStats->AddDamage(35);
  pStats->AddKill(1);
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_Sync; }));
  EXPECT_EQ(pStats->GetTeamStats(uTeam).Get(TeamStats::kDamage), 35u);
  EXPECT_EQ(pStats->GetTeamStats(uTeam).Get(TeamStats::kKills), 1u);
  // The end-of-turn phase lasts many ticks: the team got the turn's seconds
  // and the rest once, and keeps them as the next turn starts afresh.
  EXPECT_EQ(pStats->GetTeamStats(uTeam).Get(TeamStats::kTurnSeconds), 2u);
  ASSERT_TRUE(TickUntil([&] { return m_pTally->GetTurnEventCount(TurnEventInfo::kTurnStarted) == 2u; }));
  EXPECT_EQ(pStats->GetTeamStats(uTeam).Get(TeamStats::kTurnSeconds), 2u);
  EXPECT_EQ(pStats->GetTeamStats(uTeam).Get(TeamStats::kDamage), 35u);
  EXPECT_GE(pStats->GetRankingsCount(), 1u);
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  EXPECT_EQ(pStats->GetTurnStats().Get(TeamStats::kDamage), 0u);
  EXPECT_EQ(pStats->GetTurnStarts(), 2u);
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kLevelStarted), 1u);
  EXPECT_FALSE(m_Asserts.HasExpression("!m_bIDGenerated && \"Non matching being and end calls.\""));
}

// The match makes the tally manager its child when the match starts, unless
// one exists already (the front end's).
TEST(ProgressionMatchTest, TheMatchMakesATallyManagerOnlyWhenThereIsNone) {
  for (const bool bExisting : {false, true}) {
    SCOPED_TRACE(bExisting ? "a tally manager exists" : "no tally manager");
    QebAssertCapture asserts;
    SpecOptions o;
    o.bRoundIsBrief = true;
    BuildMatchSpec(o);
    FlowHarness harness;
    QebPtr<TallyMan> pExisting = bExisting ? new TallyMan : nullptr;
    QebPtr<BaseMatchEnder> pEnder = new BaseMatchEnder;
    QebPtr<BaseMatchLogic> pMatch = new BaseMatchLogic;
    harness.GetRoot()->AddChild(pEnder.Get());
    harness.GetRoot()->AddChild(pMatch.Get());
    pMatch->Init(pEnder.Get());
    harness.Tick(6);
    TallyMan* pTally = TallyMan::GetInstance();
    ASSERT_NE(pTally, nullptr);
    bool bChildOfMatch = false;
    for (TaskObject* p = pMatch->GetFirstChild(); p != nullptr; p = p->GetNextSibling())
      bChildOfMatch = bChildOfMatch || p == pTally;
    if (bExisting) {
      EXPECT_EQ(pTally, pExisting.Get());
      EXPECT_FALSE(bChildOfMatch);
    } else {
      EXPECT_TRUE(bChildOfMatch);
    }
    EXPECT_FALSE(asserts.HasExpression("c_pTheInstance == 0"));
    TaskMan::RemoveAllChildren(harness.GetRoot());
    pMatch = nullptr;
    pEnder = nullptr;
    pExisting = nullptr;
    EXPECT_EQ(TallyMan::GetInstance(), nullptr);
  }
}

// A whole headless match with the criteria service running, as the boot
// starts it: creatures take damage and die at fixed ticks, as weapons would
// do it, and the current creature collects a health crate now and then.
// What the tallies make of it reaches each team's statistics, the round ends
// with each team's award on the results screen, and a second run keeps the
// same statistics tick by tick.
TEST(ProgressionMatchTest, AHeadlessMatchTalliesEachTeamAndEndsWithItsAwards) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.uZarnsPerTeam = 3;
  o.uTurnTimeSecs = 3;
  struct Result {
    MatchRun run;
    std::vector<uint32_t> statsChecksums;
    std::array<TeamStats, 2> teams{};
    uint32_t uKillEvents = 0, uDamageEvents = 0, uCratesCollected = 0;
    std::array<NUI_Cache::TeamAward, 2> awards{};
  };
  // The game's own crate settings, as the crate manager reads them when the
  // program's data is mounted.
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  ASSERT_NE(pszSource, nullptr);
  std::ifstream file(std::string(pszSource) + "/data/Scripts/crates.txt");
  ASSERT_TRUE(file.good());
  const std::string strCrates((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  QebPtr<QebScript::Datum> pCrateData =
      QebScript::Datum::Parse("crates.txt", strCrates.c_str(), strCrates.c_str() + strCrates.size());
  ASSERT_TRUE(pCrateData);
  Result results[2];
  for (Result& r : results) {
    bool bCrateDataSet = false;
    NUI_Cache::Destroy();
    NUI_Cache::Create();
    QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
    BuildMatchSpec(o);
    FlowHarness harness;
    test_criteria::CriterionEventRecorder recorder(*pCriteria);
    auto onTick = [&](uint32_t uTick) {
      StatsMan* pStats = StatsMan::GetInstance();
      if (pStats == nullptr) return;
      r.statsChecksums.push_back(pStats->GetDataChecksum());
      for (uint32_t t = 0; t < 2; ++t) r.teams[t] = pStats->GetTeamStats(t);
      ZarnMan* pZarns = ZarnMan::GetInstance();
      if (pZarns == nullptr || pZarns->GetNumZarns() == 0) return;
      if (uTick % 89 == 0)
        pZarns->AddPendingDamage(
            static_cast<int32_t>((uTick / 89) % static_cast<uint32_t>(pZarns->GetNumZarns())), 35);
      Zarn* pCurrent = pZarns->GetCurrentZarnEntity();
      CrateMan* pCrates = CrateMan::GetInstance();
      if (pCrates != nullptr && !bCrateDataSet) bCrateDataSet = pCrates->ApplyTweakData(pCrateData.Get());
      if (uTick % 131 == 0 && pCurrent != nullptr && pCrates != nullptr) {
        BaseCrate* pCrate = pCrates->PlaceCrate(CrateMan::kHealthCrate, {0.0f, 0.0f}, false, -1, 10, false,
                                                true, false, false, false, -1.0f, -1, 0xFFFFFFFFu);
        if (pCrate != nullptr) {
          pCrates->CollectCrate(pCrate, pCurrent);
          ++r.uCratesCollected;
        }
      }
    };
    r.run = RunMatch(harness, 60 * 60 * 4, true, onTick);
    r.uKillEvents = recorder.GetEventCount(kCE_ZarnKilled);
    r.uDamageEvents = recorder.GetEventCount(kCE_ZarnDamaged);
    for (uint32_t t = 0; t < 2; ++t) r.awards[t] = NUI_Cache::GetInstance()->GetTeamAward(t);
  }
  NUI_Cache::Destroy();
  const Result& r = results[0];
  ASSERT_TRUE(r.run.bDead);
  EXPECT_GT(r.uKillEvents, 1u);
  EXPECT_GT(r.uDamageEvents, 1u);
  EXPECT_GT(r.uCratesCollected, 1u);
  // Every turn's statistics went to the team whose turn it was: between
  // them the teams hold the kills, damage and crates of the match's turns.
  uint32_t uKills = 0, uDamage = 0, uCrates = 0, uHealthCrates = 0, uTurnSeconds = 0;
  for (const TeamStats& team : r.teams) {
    uKills += team.Get(TeamStats::kKills);
    uDamage += team.Get(TeamStats::kDamage);
    uCrates += team.Get(TeamStats::kCratesCollected);
    uHealthCrates += team.Get(TeamStats::kHealthCratesCollected);
    uTurnSeconds += team.Get(TeamStats::kTurnSeconds);
  }
  // Every kill reached a team, the round's last turn's too.
  EXPECT_GT(uKills, 0u);
  EXPECT_EQ(uKills, r.uKillEvents);
  EXPECT_GT(uDamage, 0u);
  EXPECT_GT(uCrates, 0u);
  EXPECT_EQ(uHealthCrates, uCrates);
  EXPECT_LE(uCrates, r.uCratesCollected);
  EXPECT_GT(uTurnSeconds, 0u);
  for (uint32_t t = 0; t < 2; ++t) EXPECT_GT(r.teams[t].Get(TeamStats::kTurnSeconds), 0u) << t;
  // The results screen has each team's award: at least one team took one,
  // and a team without shows the no-award image.
  bool bAnyAward = false;
  for (const NUI_Cache::TeamAward& award : r.awards) {
    bAnyAward = bAnyAward || award.m_uImageId != StatsMan::kNoAwardImageId;
    EXPECT_EQ(award.m_uImageId == StatsMan::kNoAwardImageId, award.m_TextKey.empty());
  }
  EXPECT_TRUE(bAnyAward);
  // The same match twice: the same statistics every tick, the same tree.
  ASSERT_EQ(r.statsChecksums.size(), results[1].statsChecksums.size());
  for (size_t i = 0; i < r.statsChecksums.size(); ++i)
    ASSERT_EQ(r.statsChecksums[i], results[1].statsChecksums[i]) << "tick " << i;
  EXPECT_EQ(r.run.checksums, results[1].run.checksums);
  EXPECT_EQ(r.awards[0].m_TextKey, results[1].awards[0].m_TextKey);
  EXPECT_EQ(r.awards[1].m_TextKey, results[1].awards[1].m_TextKey);
}

}  // namespace
