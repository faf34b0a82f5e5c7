/*
 * Runs the statistics manager on a clock that the tests move by hand. Adders and stopped timers
 * write to the record of the current turn, and EndTurn stops the timers and folds that record into
 * the team named by the live BaseTurnStats. The turn record is cleared separately by
 * ResetTurnStats, so ending a turn twice without it counts the turn twice. The last test saves
 * this state as a block, disturbs it and restores it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/match/BaseTurnStats.h"
#include "game/progression/StatsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"

namespace {

// The time in seconds that the manager sees. SetClockSource takes a plain function pointer, which
// can carry no state, so the time is a global and SetUp has to put it back to 0.
float g_fStatsManTestNow = 0.0f;
float StatsManTestClock() { return g_fStatsManTestNow; }

class StatsManTest : public ::testing::Test {
 protected:
  // The clock is replaced before the manager exists and put back after it is released, so the
  // manager runs on test time for its whole life.
  void SetUp() override {
    g_fStatsManTestNow = 0.0f;
    m_pfnPrevious = StatsMan::SetClockSource(&StatsManTestClock);
    m_pStats = new StatsMan;
    m_pStats->Initialize();
  }
  void TearDown() override {
    m_pStats = nullptr;
    StatsMan::SetClockSource(m_pfnPrevious);
  }

  QebPtr<StatsMan> m_pStats;
  StatsMan::ClockSource m_pfnPrevious = nullptr;
};

TEST_F(StatsManTest, CreatedByClassIdItIsTheInstance) {
  // The fixture's manager has to go first; creating another while it lives would raise the report
  // checked further down.
  m_pStats = nullptr;
  EXPECT_EQ(StatsMan::GetInstance(), nullptr);
  QebClassManager::RegisterClass(&StatsMan::c_class);
  QebClassManager::Start();
  IXUnknown* pObject = QebCreateObject(CLSID_StatsMan);
  ASSERT_NE(pObject, nullptr);
  QebPtr<StatsMan> pStats(static_cast<StatsMan*>(static_cast<IXSerializable*>(pObject)));
  EXPECT_EQ(StatsMan::GetInstance(), pStats.Get());
  // A second one is reported and takes the place of the first.
  QebAssertCapture capture;
  QebPtr<StatsMan> pSecond(new StatsMan);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  EXPECT_EQ(StatsMan::GetInstance(), pSecond.Get());
  // The older manager is no longer the instance, so destroying it must leave the pointer to the
  // newer one alone. The pointer becomes null when the manager it names is destroyed.
  pStats = nullptr;
  EXPECT_EQ(StatsMan::GetInstance(), pSecond.Get());
  pSecond = nullptr;
  EXPECT_EQ(StatsMan::GetInstance(), nullptr);
}

TEST_F(StatsManTest, EachAdderFeedsItsStatisticOfTheTurnWithWrapAround) {
  struct Case {
    void (StatsMan::*pfnAdd)(uint32_t);
    uint32_t uStat;
  };
  const Case aCases[] = {
      {&StatsMan::AddDamage, TeamStats::kDamage},
      {&StatsMan::AddFriendlyDamage, TeamStats::kFriendlyDamage},
      {&StatsMan::AddKill, TeamStats::kKills},
      {&StatsMan::AddTurnSeconds, TeamStats::kTurnSeconds},
      {&StatsMan::AddTurnSkipped, TeamStats::kTurnsSkipped},
      {&StatsMan::AddCrateCollected, TeamStats::kCratesCollected},
      {&StatsMan::AddGirderPlaced, TeamStats::kGirdersPlaced},
      {&StatsMan::AddRopeFired, TeamStats::kRopesFired},
      {&StatsMan::AddWeaponsCrafted, TeamStats::kWeaponsCrafted},
      {&StatsMan::AddReplayRequested, TeamStats::kReplaysRequested},
      {&StatsMan::AddFriendlyKill, TeamStats::kFriendlyKills},
      {&StatsMan::AddFlaggedDamage, TeamStats::kFlaggedDamage},
      {&StatsMan::AddHealthCrateCollected, TeamStats::kHealthCratesCollected},
      {&StatsMan::AddShotFired, TeamStats::kShotsFired},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.uStat);
    // Starts from an empty turn, so the inner loop can demand zero from all statistics but the one
    // under test. That one gets UINT32_MAX + 3, which wraps to 2.
    m_pStats->ResetTurnStats();
    (m_pStats.Get()->*c.pfnAdd)(UINT32_MAX);
    (m_pStats.Get()->*c.pfnAdd)(3);
    for (uint32_t u = 0; u < TeamStats::kNumStats; ++u)
      EXPECT_EQ(m_pStats->GetTurnStats().Get(u), u == c.uStat ? 2u : 0u) << u;
  }
}

TEST_F(StatsManTest, EndTurnStopsTimersButFlightAndAddsTheTurnToTheCurrentTeam) {
  // The manager is not handed this object; it finds the current team through it when the turn
  // ends, so it has to stay alive until the last EndTurn.
  QebPtr<BaseTurnStats> pTurn(new BaseTurnStats);
  pTurn->SetCurrentTeamIndex(2);
  m_pStats->StartJetPackTimer();
  m_pStats->StartHelicopterTimer();
  m_pStats->StartVehicleTimer();
  m_pStats->StartHideTimer();
  m_pStats->StartDigTimer();
  m_pStats->StartFlightTimer();
  g_fStatsManTestNow = 2.0f;
  m_pStats->StartJetPackTimer();  // already running: keeps its first start
  // Timers count whole seconds: 5.75 is cut to 5. Had the second jet pack start at 2.0 been
  // accepted, the result would be 3.
  g_fStatsManTestNow = 5.75f;
  m_pStats->AddKill(1);
  m_pStats->EndTurn();
  const TeamStats& team = m_pStats->GetTeamStats(2);
  for (uint32_t uStat : {TeamStats::kJetPackSeconds, TeamStats::kHelicopterSeconds, TeamStats::kVehicleSeconds,
                         TeamStats::kHideSeconds, TeamStats::kDigSeconds})
    EXPECT_EQ(team.Get(uStat), 5u) << uStat;
  EXPECT_EQ(team.Get(TeamStats::kKills), 1u);
  EXPECT_EQ(team.Get(TeamStats::kLongestFlightSeconds), 0u);
  // A flight may outlast the turn, so its timer runs on and the team's figure stays 0 until the
  // flight has been stopped and another turn ended.
  EXPECT_TRUE(m_pStats->IsTimerRunning(StatsMan::kTimer_Flight));
  EXPECT_FALSE(m_pStats->IsTimerRunning(StatsMan::kTimer_JetPack));
  EXPECT_EQ(m_pStats->GetTeamStats(1).Get(TeamStats::kKills), 0u);

  // A stopped timer stopped again adds nothing.
  g_fStatsManTestNow = 9.0f;
  m_pStats->StopJetPackTimer();
  // Still 5 after EndTurn, which shows that ending the turn does not clear the turn record.
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kJetPackSeconds), 5u);

  // The flight keeps the longer flight of the turn; the team copies the
  // latest turn's value rather than summing it.
  m_pStats->StopFlightTimer();
  // The flight began at 0 and ran through the end of the turn, so it lasted 9 seconds.
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kLongestFlightSeconds), 9u);
  m_pStats->StartFlightTimer();
  g_fStatsManTestNow = 12.0f;
  m_pStats->StopFlightTimer();  // 3 s: shorter, not kept
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kLongestFlightSeconds), 9u);
  // The turn was not reset, so its one kill is added to team 2 a second time.
  m_pStats->EndTurn();
  EXPECT_EQ(m_pStats->GetTeamStats(2).Get(TeamStats::kLongestFlightSeconds), 9u);
  // An empty turn adds nothing to the kills but replaces the longest flight, taking it from 9 to
  // 0.
  m_pStats->ResetTurnStats();
  m_pStats->EndTurn();
  EXPECT_EQ(m_pStats->GetTeamStats(2).Get(TeamStats::kLongestFlightSeconds), 0u);
  EXPECT_EQ(m_pStats->GetTeamStats(2).Get(TeamStats::kKills), 2u);  // the first turn's kill, twice added
}

TEST_F(StatsManTest, TeamIndexPastTheSixTeamsAddsNothing) {
  m_pStats->AddDamage(40);
  TeamStats turn = m_pStats->GetTurnStats();
  // Reading a team out of range gives zeros too, so the calls below need no guard. The loop after
  // this one checks that the damage did not land in a valid team's record.
  for (uint32_t uTeam : {6u, 7u, UINT32_MAX}) {
    m_pStats->AddTurnToTeam(uTeam, turn);
    EXPECT_EQ(m_pStats->GetTeamStats(uTeam).Get(TeamStats::kDamage), 0u);
  }
  for (uint32_t uTeam = 0; uTeam < StatsMan::kNumTeams; ++uTeam)
    EXPECT_EQ(m_pStats->GetTeamStats(uTeam).Get(TeamStats::kDamage), 0u);
  // A clock running backwards adds nothing rather than a huge value.
  g_fStatsManTestNow = 10.0f;
  m_pStats->StartDigTimer();
  // The difference is -6 seconds, which would be an enormous count if it were converted to
  // unsigned.
  g_fStatsManTestNow = 4.0f;
  m_pStats->StopDigTimer();
  EXPECT_EQ(m_pStats->GetTurnStats().Get(TeamStats::kDigSeconds), 0u);
}

TEST_F(StatsManTest, TheTurnFlowCountersForward) {
  // OnRankings counts its calls, while AddToCounter sums its arguments, 3 + 4 = 7.
  m_pStats->OnRankings();
  m_pStats->AddToCounter(3);
  m_pStats->AddToCounter(4);
  EXPECT_EQ(m_pStats->GetRankingsCount(), 1u);
  EXPECT_EQ(m_pStats->GetCounter(), 7u);
}

}  // namespace

namespace {

TEST_F(StatsManTest, TheLogicalBlockRoundTripsThroughASnapshot) {
  QebPtr<BaseTurnStats> pTurn(new BaseTurnStats);
  pTurn->SetCurrentTeamIndex(4);
  m_pStats->AddKill(3);
  m_pStats->AddShotFired(2);
  m_pStats->StartVehicleTimer();
  g_fStatsManTestNow = 1.5f;
  m_pStats->EndTurn();
  // Started after EndTurn so that it is still running when the block is saved; a running timer is
  // part of the state to be restored.
  m_pStats->StartDigTimer();
  const uint32_t uSize = m_pStats->GetDataSize();
  ASSERT_GE(uSize, StatsMan::kOwnDataSize);
  // Filled with 0xAB here and with 0 in the later buffer. The two can match at the end only if
  // SaveData writes all the bytes of the block, leaving no gaps with old contents.
  std::vector<uint8_t> saved(uSize, 0xAB);
  EXPECT_EQ(m_pStats->SaveData(saved.data()), uSize);
  const uint32_t uChecksum = m_pStats->GetDataChecksum();
  std::string strText;
  m_pStats->GetChecksumText(strText);
  // The checksum text opens with a space, eight hex digits and a space, which are the ten
  // characters compared below.
  char szExpected[16];
  std::snprintf(szExpected, sizeof(szExpected), " %08x ", uChecksum);
  EXPECT_EQ(strText.substr(0, 10), szExpected);

  // Changes the turn record, stops the timer and adds more damage to team 4, so the restore has
  // something to undo in all three places.
  m_pStats->ResetTurnStats();
  m_pStats->AddTurnToTeam(4, m_pStats->GetTurnStats());
  m_pStats->StopDigTimer();
  m_pStats->AddDamage(99);
  m_pStats->EndTurn();
  EXPECT_NE(m_pStats->GetDataChecksum(), uChecksum);
  EXPECT_EQ(m_pStats->RestoreData(saved.data()), uSize);
  m_pStats->PostRestoreSnapshot();
  EXPECT_EQ(m_pStats->GetDataChecksum(), uChecksum);
  EXPECT_EQ(m_pStats->GetTeamStats(4).Get(TeamStats::kKills), 3u);
  EXPECT_EQ(m_pStats->GetTeamStats(4).Get(TeamStats::kDamage), 0u);
  EXPECT_TRUE(m_pStats->IsTimerRunning(StatsMan::kTimer_Dig));
  std::vector<uint8_t> again(uSize, 0);
  m_pStats->SaveData(again.data());
  EXPECT_EQ(again, saved);
}

}  // namespace
