#include <gtest/gtest.h>

#include <vector>

#include "game/app/GameOptions.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes>* g_pFed = nullptr;
bool g_bReplayPaused = false;

void CollectFed(const uint8_t* p, uint32_t n) {
  if (g_pFed != nullptr) g_pFed->emplace_back(p, p + n);
}

bool Record(ReplayMan& rReplay, const Bytes& bytes) {
  return rReplay.RecordInput(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A task manager whose logic ticks run the replay manager's two steps.
class ReplayTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bReplayPaused = false;
    g_pFed = &m_Fed;
    m_pTasks = new TaskMan;
    m_pTasks->OnTaskBirth();
    TaskMan::SetPausedQuery([] { return g_bReplayPaused; });
    m_pReplay = new ReplayMan;
    ReplayMan::SetPlaybackSink(&CollectFed);
  }
  void TearDown() override {
    ReplayMan::SetPlaybackSink(nullptr);
    m_pReplay = nullptr;
    TaskMan::SetPausedQuery(nullptr);
    m_pTasks = nullptr;
    g_pFed = nullptr;
  }
  // One logic tick whose input routing hands over these bytes.
  void Tick(const Bytes& input, bool bPaused = false) {
    if (!input.empty()) {
      ASSERT_TRUE(Record(*m_pReplay, input));
    }
    g_bReplayPaused = bPaused;
    m_fEngineTime += TaskMan::kLogicStep;
    m_pTasks->LogicalUpdate(m_fEngineTime);
    g_bReplayPaused = false;
  }
  std::vector<Bytes> m_Fed;
  float m_fEngineTime = 0.0f;
  QebPtr<TaskMan> m_pTasks;
  QebPtr<ReplayMan> m_pReplay;
};

TEST_F(ReplayTickTest, RecordingClosesOnlyTheTicksWhoseLogicalTimeChanged) {
  ASSERT_TRUE(m_pReplay->StartRecording());
  Tick({1, 2});     // time 0: closed
  Tick({3}, true);  // time 1/60: closed, the clock then stands still
  Tick({4});        // still 1/60: stays open, joins the next record
  Tick({});         // 2/60: closes 4 with a marker of its own
  Tick({});         // 3/60: an empty tick is the marker alone
  EXPECT_EQ(m_pReplay->GetRecordedStream(), (Bytes{1, 2, 255, 3, 255, 4, 255, 255}));
  EXPECT_EQ(m_pReplay->GetRecordedTickCount(), 4u);
  EXPECT_FALSE(m_pReplay->HasReplay());  // not while still recording

  // Input of an unclosed tick is dropped when recording stops.
  ASSERT_TRUE(Record(*m_pReplay, {9}));
  m_pReplay->StopRecording();
  EXPECT_EQ(m_pReplay->GetRecordedStream(), (Bytes{1, 2, 255, 3, 255, 4, 255, 255}));
  EXPECT_TRUE(m_pReplay->HasReplay());
  EXPECT_FALSE(Record(*m_pReplay, {1}));  // nothing is recorded any more
}

TEST_F(ReplayTickTest, PlaybackFeedsEachTickWhatWasRecordedForIt) {
  ASSERT_TRUE(m_pReplay->StartRecording());
  Tick({10, 11});
  Tick({});
  Tick({12});
  m_pReplay->StopRecording();
  EXPECT_TRUE(m_Fed.empty());  // recording feeds nothing back

  m_pTasks->ResetLogicalClocks();
  ASSERT_TRUE(m_pReplay->StartPlayback());
  EXPECT_TRUE(m_pReplay->IsPlayingBack());
  EXPECT_FALSE(m_pReplay->StartRecording());  // not over a playback
  Tick({});
  EXPECT_EQ(m_Fed, (std::vector<Bytes>{{10, 11}}));
  // A second step at the same logical time feeds nothing more.
  m_pReplay->PlaybackStep(m_pTasks->GetLogicalTime() - TaskMan::kLogicStep);
  EXPECT_EQ(m_Fed.size(), 1u);
  Tick({});
  Tick({});
  EXPECT_EQ(m_Fed, (std::vector<Bytes>{{10, 11}, {}, {12}}));
  EXPECT_FALSE(m_pReplay->IsPlayingBack());  // ended after the last tick
  Tick({});
  EXPECT_EQ(m_Fed.size(), 3u);
  EXPECT_TRUE(m_pReplay->HasReplay());  // and can be played again
}

TEST_F(ReplayTickTest, AnInterruptEndsAPlaybackAtItsNextTickAndIsNothingOtherwise) {
  // Not playing back: an interrupt leaves nothing behind.
  m_pReplay->Interrupt();
  EXPECT_FALSE(m_pReplay->TakeInterrupt());
  ASSERT_TRUE(m_pReplay->StartRecording());
  Tick({1});
  Tick({2});
  Tick({3});
  m_pReplay->Interrupt();  // recording: nothing
  m_pReplay->StopRecording();
  EXPECT_FALSE(m_pReplay->IsInterrupted());

  m_pTasks->ResetLogicalClocks();
  ASSERT_TRUE(m_pReplay->StartPlayback());
  Tick({});
  m_pReplay->Interrupt();
  EXPECT_TRUE(m_pReplay->IsInterrupted());
  Tick({});
  EXPECT_FALSE(m_pReplay->IsPlayingBack());  // the rest of the replay is skipped
  EXPECT_FALSE(m_pReplay->TakeInterrupt());  // the step took it
  EXPECT_EQ(m_Fed, (std::vector<Bytes>{{1}}));

  // A flag left from an earlier playback is cleared when one starts, and
  // TakeInterrupt answers it once.
  m_pTasks->ResetLogicalClocks();
  ASSERT_TRUE(m_pReplay->StartPlayback());
  m_pReplay->Interrupt();
  EXPECT_TRUE(m_pReplay->TakeInterrupt());
  EXPECT_FALSE(m_pReplay->TakeInterrupt());
  m_pReplay->Interrupt();
  ASSERT_TRUE(m_pReplay->StartPlayback());
  Tick({});
  Tick({});
  Tick({});
  EXPECT_EQ(m_Fed, (std::vector<Bytes>{{1}, {1}, {2}, {3}}));
}

TEST_F(ReplayTickTest, RefusesTheMarkerByteAndWhatItCannotPlay) {
  EXPECT_FALSE(m_pReplay->StartPlayback());  // no replay yet
  EXPECT_FALSE(Record(*m_pReplay, {1}));     // not recording
  ASSERT_TRUE(m_pReplay->StartRecording());
  EXPECT_FALSE(Record(*m_pReplay, {1, 255}));  // would split a tick
  Tick({});
  EXPECT_FALSE(m_pReplay->StartPlayback());  // still recording
  m_pReplay->StopRecording();
  EXPECT_EQ(m_pReplay->GetRecordedStream(), (Bytes{255}));
  // The turn's clear forgets a finished replay.
  m_pReplay->ClearTurn();
  EXPECT_FALSE(m_pReplay->HasReplay());
  EXPECT_TRUE(m_pReplay->GetRecordedStream().empty());
  EXPECT_FALSE(m_pReplay->StartPlayback());
}

TEST_F(ReplayTickTest, TheStreamStopsAtItsCapKeepingItsClosedTicks) {
  m_pReplay->SetRecordCapacity(8);
  ASSERT_TRUE(m_pReplay->StartRecording());
  Tick({1, 2, 3});  // 4 bytes
  Tick({4, 5, 6});  // 8 bytes: exactly the cap
  QebAssertCapture asserts;
  EXPECT_FALSE(Record(*m_pReplay, {7}));
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(m_pReplay->IsRecordFull());
  EXPECT_FALSE(m_pReplay->IsRecording());
  EXPECT_TRUE(m_pReplay->HasReplay());
  EXPECT_EQ(m_pReplay->GetRecordedStream(), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

  // A tick whose marker no longer fits stops the recording the same way.
  m_pReplay->SetRecordCapacity(3);
  ASSERT_TRUE(m_pReplay->StartRecording());
  EXPECT_FALSE(m_pReplay->IsRecordFull());
  Tick({1});
  Tick({});  // 1 255 255: exactly the cap
  EXPECT_TRUE(m_pReplay->IsRecording());
  Tick({});  // no room for this tick's marker
  EXPECT_TRUE(m_pReplay->IsRecordFull());
  EXPECT_FALSE(m_pReplay->IsRecording());
  EXPECT_EQ(m_pReplay->GetRecordedStream(), (Bytes{1, 255, 255}));
  EXPECT_EQ(m_pReplay->GetRecordedTickCount(), 2u);
  EXPECT_EQ(asserts.Count(), 2u);
}

TEST(ReplayManTest, NothingIsRecordedSoThereIsNoReplayToPlay) {
  QebPtr<ReplayMan> pReplay(new ReplayMan);
  EXPECT_EQ(ReplayMan::GetInstance(), pReplay.Get());
  EXPECT_FALSE(pReplay->IsRecordingTurn());
  EXPECT_FALSE(pReplay->HasReplay());
  EXPECT_FALSE(pReplay->StartInstantReplay(0));
  EXPECT_FALSE(pReplay->IsInstantReplayActive());
  EXPECT_FALSE(pReplay->IsPlayingBack());
  uint32_t uSelection = 0;
  EXPECT_FALSE(pReplay->TakeEquipSelection(1.0f, &uSelection));
  // A request is noted once per turn; the turn's clear forgets it.
  EXPECT_TRUE(pReplay->RequestReplay());
  EXPECT_FALSE(pReplay->RequestReplay());
  pReplay->ClearTurn();
  EXPECT_FALSE(pReplay->IsReplayRequested());
  EXPECT_TRUE(pReplay->RequestReplay());
  pReplay->EndTurn();
  EXPECT_EQ(pReplay->GetEndTurnCount(), 1u);
  EXPECT_EQ(pReplay->GetClearTurnCount(), 1u);
  pReplay = nullptr;
  EXPECT_EQ(ReplayMan::GetInstance(), nullptr);
}

// The automatic replay's rules over a turn's events, with the shipped
// thresholds unless a case changes one.
class ReplayEvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    GameOptions::SetBool("Replay_EnableAutoReplays", true);
    GameOptions::SetUint("Replay_MinNumKilledZarns", 3);
    GameOptions::SetInt("Replay_HighValueDamage", 60);
    GameOptions::SetFloat("Replay_ZarnBlastedTheshold", 0.0015f);
    GameOptions::SetFloat("Replay_WeaponTravelTheshold", 1.5f);
    GameOptions::SetInt("Replay_WeaponTravelDamage", 30);
    m_pReplay = new ReplayMan;
  }
  void TearDown() override {
    m_pReplay = nullptr;
    MatchSpec::SetForceNetworkGame(false);
    GameOptions::Release();
  }
  void Add(uint32_t uKind, uint32_t uZarn, uint32_t uAmount) {
    ASSERT_EQ(m_pReplay->GetCurrentSegment().AddEvent(uKind, 1.0f, 0.0f, 0.0f, uZarn, 0, uAmount), S_OK);
  }
  QebPtr<ReplayMan> m_pReplay;
};

TEST_F(ReplayEvaluationTest, TheTurnsEventsDecideAgainstTheThresholds) {
  using S = ReplaySeg;
  struct Event {
    uint32_t uKind, uZarn, uAmount;
  };
  struct Case {
    const char* pszWhat;
    std::vector<Event> events;
    bool bReplay;
  };
  const std::vector<Case> cases = {
      {"nothing happened", {}, false},
      {"three kills", {{S::kType_ZarnKilled, 1, 0}, {S::kType_ZarnKilled, 2, 0}, {S::kType_ZarnKilled, 3, 0}}, true},
      {"two kills", {{S::kType_ZarnKilled, 1, 0}, {S::kType_ZarnKilled, 2, 0}}, false},
      {"three kills and a random strike",
       {{S::kType_ZarnKilled, 1, 0}, {S::kType_ZarnKilled, 2, 0}, {S::kType_ZarnKilled, 3, 0},
        {S::kType_RandomStrike, 0, 0}},
       false},
      {"the team's own current creature killed", {{S::kType_ZarnKilled, 4, 1}}, true},
      {"a killed creature blasted for 2 s", {{S::kType_ZarnBlasted, 5, 2}, {S::kType_ZarnKilled, 5, 0}}, true},
      {"a killed creature blasted for 1 s", {{S::kType_ZarnBlasted, 5, 1}, {S::kType_ZarnKilled, 5, 0}}, false},
      {"a living creature blasted for 9 s", {{S::kType_ZarnBlasted, 5, 9}, {S::kType_ZarnKilled, 6, 0}}, false},
      {"damage summed past the high value", {{S::kType_ZarnDamage, 7, 40}, {S::kType_ZarnDamage, 7, 21}}, true},
      {"damage at the high value", {{S::kType_ZarnDamage, 7, 60}}, false},
      {"a long travel then damage", {{S::kType_WeaponTravel, 0, 1500}, {S::kType_ZarnDamage, 8, 30}}, true},
      {"a short travel then damage", {{S::kType_WeaponTravel, 0, 1499}, {S::kType_ZarnDamage, 8, 30}}, false},
      {"a long travel and too little damage", {{S::kType_WeaponTravel, 0, 4000}, {S::kType_ZarnDamage, 8, 29}}, false},
      {"a narrow escape", {{S::kType_EscapeDeath, 9, 0}}, true},
      {"a forced replay", {{S::kType_ForceReplay, 0, 0}}, true},
      {"a team eliminated", {{S::kType_TeamEliminated, 10, 0}}, true},
      {"only panel use and shots", {{S::kType_WeaponsPanel, 0, 1}, {S::kType_GadgetFired, 0, 0},
                                    {S::kType_GadgetFirstShot, 0, 0}, {99, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    m_pReplay->ClearTurn();
    for (const Event& e : c.events) Add(e.uKind, e.uZarn, e.uAmount);
    EXPECT_EQ(m_pReplay->EvaluateAutoReplay(0), c.bReplay);
  }
}

TEST_F(ReplayEvaluationTest, RequestsDisablingNetworkGamesAndTheOptionComeBeforeTheEvents) {
  Add(ReplaySeg::kType_RandomStrike, 0, 0);
  ASSERT_TRUE(m_pReplay->RequestReplay());
  EXPECT_TRUE(m_pReplay->EvaluateAutoReplay(0));  // asked for: the strike is never read
  m_pReplay->DisableAutoReplays();
  EXPECT_FALSE(m_pReplay->EvaluateAutoReplay(0));
  m_pReplay->EnableAutoReplays();
  m_pReplay->ClearReplayRequest();

  m_pReplay->ClearTurn();
  Add(ReplaySeg::kType_EscapeDeath, 1, 0);
  EXPECT_TRUE(m_pReplay->EvaluateAutoReplay(0));
  MatchSpec::SetForceNetworkGame(true);
  EXPECT_FALSE(m_pReplay->EvaluateAutoReplay(0));
  MatchSpec::SetForceNetworkGame(false);
  GameOptions::SetBool("Replay_EnableAutoReplays", false);
  EXPECT_FALSE(m_pReplay->EvaluateAutoReplay(0));
  GameOptions::Create();  // no option at all
  EXPECT_FALSE(m_pReplay->EvaluateAutoReplay(0));
}

TEST_F(ReplayEvaluationTest, AMissingThresholdTurnsItsRuleOffAndAForeignCreatureIndexIsSkipped) {
  GameOptions::Create();
  GameOptions::SetBool("Replay_EnableAutoReplays", true);
  // Without the thresholds no kill, damage or travel rule fires: they are
  // never compared with values that were not read.
  for (uint32_t i = 0; i < 5; ++i) Add(ReplaySeg::kType_ZarnKilled, i, 0);
  Add(ReplaySeg::kType_ZarnDamage, 7, 1000);
  Add(ReplaySeg::kType_WeaponTravel, 0, 100000);
  EXPECT_FALSE(m_pReplay->EvaluateAutoReplay(0));
  GameOptions::SetInt("Replay_HighValueDamage", 60);
  EXPECT_TRUE(m_pReplay->EvaluateAutoReplay(0));

  // Creature index 48 is past the round's creatures: reported and skipped.
  m_pReplay->ClearTurn();
  QebAssertCapture asserts;
  Add(ReplaySeg::kType_ZarnDamage, ReplayMan::kMaxZarnsPerRound, 1000);
  Add(ReplaySeg::kType_ZarnKilled, ReplayMan::kMaxZarnsPerRound + 5, 1);
  EXPECT_FALSE(m_pReplay->EvaluateAutoReplay(0));
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(asserts.HasExpression("pEvent->m_uZarnIndex < kMaxZarnsPerRound"));
}

TEST_F(ReplayEvaluationTest, ATurnWhoseRecordingWasCutShortIsNeverOffered) {
  ReplaySeg& seg = m_pReplay->GetCurrentSegment();
  Add(ReplaySeg::kType_EscapeDeath, 1, 0);
  ASSERT_TRUE(m_pReplay->EvaluateAutoReplay(0));
  seg.SetBufferLimit(ReplaySeg::kInputGrowth);
  for (uint32_t i = 0; i <= ReplaySeg::kInputGrowth / 5; ++i) ReplayInput::AppendValue(seg, 1, 1.0f);
  ASSERT_FALSE(seg.IsComplete());
  EXPECT_FALSE(m_pReplay->EvaluateAutoReplay(0));
}

}  // namespace
