#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ValueEntry(uint8_t uChannel, float fValue) {
  Bytes b{uChannel, 0, 0, 0, 0};
  std::memcpy(b.data() + 1, &fValue, 4);
  return b;
}

// A task manager whose logic ticks run the replay manager's playback and
// recording steps, over three recorded channels and one that is not.
class ReplayRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    for (int i = 0; i < 3; ++i) m_aiChannel[i] = UserMan::RegisterAction(kNames[i], true, false);
    m_iUnrecorded = UserMan::RegisterAction("ReplayTestUnrecorded", false, false);
    m_pTasks = new TaskMan;
    m_pTasks->OnTaskBirth();
    m_pReplay = new ReplayMan;
  }
  void TearDown() override {
    m_pReplay = nullptr;
    m_pTasks = nullptr;
    MatchSpec::SetForceNetworkGame(false);
    GameOptions::Release();
  }
  // One logic tick, then its queued snapshot work.
  void Tick() {
    m_fEngineTime += TaskMan::kLogicStep;
    m_pTasks->LogicalUpdate(m_fEngineTime);
    DataSnapshot::ProcessToDos();
  }
  // The peep's target hands a change over, as routing does.
  void Change(int iChannel, float fValue) {
    m_pReplay->GetTarget()->SetChannelValue(static_cast<uint32_t>(iChannel), fValue);
  }
  Bytes Recorded() const {
    const ReplaySeg& seg = m_pReplay->GetCurrentSegment();
    return Bytes(seg.GetInput().begin(), seg.GetInput().begin() + seg.GetInputStop());
  }
  float Played(int iChannel) const { return m_pReplay->GetSource()->GetActionValue(static_cast<uint32_t>(iChannel)); }

  static constexpr const char* kNames[3] = {"ReplayTestA", "ReplayTestB", "ReplayTestC"};
  int32_t m_aiChannel[3] = {};
  int32_t m_iUnrecorded = -1;
  float m_fEngineTime = 0.0f;
  QebPtr<TaskMan> m_pTasks;
  QebPtr<ReplayMan> m_pReplay;
};

// The stream of a turn: an unchanged frame is the single byte 255, a value
// written twice is recorded once, a channel moving to another recorded
// channel's value refers to it (2 bytes), other changes take 5 bytes, an
// unrecorded channel takes none; the turn's end closes it with 255. Played
// back, each frame gives the channels the values they had when it was
// recorded.
TEST_F(ReplayRecordTest, ATurnsChangesAreRecordedCompactlyAndPlayBackFrameForFrame) {
  const int a = m_aiChannel[0], b = m_aiChannel[1], c = m_aiChannel[2];
  ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
  EXPECT_TRUE(m_pReplay->IsRecording());
  EXPECT_TRUE(m_pReplay->GetCurrentSegment().IsBusy());  // the start is being taken
  Tick();                                                // the capture completes at its end
  ASSERT_FALSE(m_pReplay->GetCurrentSegment().IsBusy());
  // Per frame, the changes handed over before its tick.
  struct Frame {
    std::vector<std::pair<int, float>> changes;
  };
  const std::vector<Frame> frames = {
      {{{a, 0.5f}, {a, 0.5f}}},    // written twice: once
      {},                          // nothing: 255 alone
      {{{b, 0.5f}, {c, -2.0f}}},   // b takes a's value: a reference
      {{{m_iUnrecorded, 1.0f}}},   // not recorded
      {{{a, 0.75f}, {b, 0.25f}}},
  };
  std::vector<std::vector<float>> expected;
  for (const Frame& f : frames) {
    for (const auto& [iChannel, fValue] : f.changes) Change(iChannel, fValue);
    Tick();
    expected.push_back({Played(a), Played(b), Played(c)});
  }
  m_pReplay->EndTurn();
  EXPECT_EQ(m_pReplay->GetMode(), ReplayMan::kMode_Limit);

  Bytes want;
  auto put = [&](const Bytes& part) { want.insert(want.end(), part.begin(), part.end()); };
  put(ValueEntry(static_cast<uint8_t>(a), 0.5f));
  put({255, 255});
  put({static_cast<uint8_t>(b | 0x80), static_cast<uint8_t>(a)});
  put(ValueEntry(static_cast<uint8_t>(c), -2.0f));
  put({255, 255});
  put(ValueEntry(static_cast<uint8_t>(a), 0.75f));
  put(ValueEntry(static_cast<uint8_t>(b), 0.25f));
  put({255, 255});
  EXPECT_EQ(Recorded(), want);

  ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Playback), S_OK);
  EXPECT_TRUE(m_pReplay->IsPlayingBack());
  EXPECT_EQ(Played(a), 0.0f);  // every source value starts at 0
  Tick();                      // the start snapshot's restore completes
  for (size_t i = 0; i < expected.size(); ++i) {
    Tick();
    EXPECT_EQ((std::vector<float>{Played(a), Played(b), Played(c)}), expected[i]) << "frame " << i;
  }
  m_pReplay->EndTurn();
  EXPECT_FALSE(m_pReplay->IsPlayingBack());
}

// Programming errors are reported and the call goes on; a network game
// records nothing; weapon selections repeat at their exact times in
// playback only; an interrupt counts only during a playback.
TEST_F(ReplayRecordTest, MisuseNetworkGamesSelectionsAndInterrupts) {
  QebAssertCapture asserts;
  ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
  m_pReplay->Begin(0, ReplayMan::kMode_Record);
  EXPECT_TRUE(asserts.HasExpression("m_Mode == kMode_Limit"));
  Tick();
  m_pReplay->RecordEquip(2.0f, 17);
  m_pReplay->Interrupt();
  EXPECT_FALSE(m_pReplay->TakeInterrupt());
  int32_t iValue = -1;
  EXPECT_FALSE(m_pReplay->ReadEquip(2.0f, &iValue));  // not while recording
  m_pReplay->EndTurn();

  ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Playback), S_OK);
  Tick();
  EXPECT_FALSE(m_pReplay->ReadEquip(1.0f, &iValue));
  EXPECT_TRUE(m_pReplay->ReadEquip(2.0f, &iValue));
  EXPECT_EQ(iValue, 17);
  m_pReplay->Interrupt();
  EXPECT_TRUE(m_pReplay->TakeInterrupt());
  EXPECT_FALSE(m_pReplay->TakeInterrupt());
  m_pReplay->EndTurn();

  MatchSpec::SetForceNetworkGame(true);
  EXPECT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
  EXPECT_EQ(m_pReplay->GetMode(), ReplayMan::kMode_Limit);
  EXPECT_EQ(m_pReplay->GetActiveSegment(), nullptr);
}

// Kinds with recorders of their own are reported when passed to AddEvent
// and recorded all the same; a team is eliminated once per segment; a
// gadget fired by a human team starts the recording afresh.
TEST_F(ReplayRecordTest, EventsAreRecordedIntoTheActiveSegment) {
  using S = ReplaySeg;
  QebAssertCapture asserts;
  m_pReplay->AddEvent(S::kType_WeaponTravel, 0, 0, 0, 5);  // nothing active: dropped
  EXPECT_EQ(m_pReplay->GetEventCount(), 0u);
  ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
  Tick();
  m_pReplay->AddEvent(S::kType_ZarnDamage, 0, 0, 1, 10);
  m_pReplay->AddEvent(S::kType_ZarnKilled, 0, 0, 1, 1);
  m_pReplay->AddEvent(S::kType_WeaponsPanel, 0, 0, 0, 1);
  EXPECT_TRUE(asserts.HasExpression("eEventType != ReplaySeg::kType_ZarnDamage"));
  EXPECT_TRUE(asserts.HasExpression("eEventType != ReplaySeg::kType_ZarnKilled"));
  EXPECT_TRUE(asserts.HasExpression("eEventType != ReplaySeg::kType_WeaponsPanel"));
  EXPECT_EQ(m_pReplay->GetEventCount(), 3u);
  m_pReplay->AddEvent(S::kType_TeamEliminated, 0, 0, 4, 0);
  m_pReplay->AddEvent(S::kType_TeamEliminated, 0, 0, 4, 0);
  EXPECT_EQ(m_pReplay->GetEventCount(), 4u);
  m_pReplay->AddDamageEvent(2, 30, 1.0f, 2.0f);
  m_pReplay->AddKilledEvent(2, 7, true, 1.0f, 2.0f);
  m_pReplay->AddWeaponsPanelEvent(false);
  ASSERT_EQ(m_pReplay->GetEventCount(), 7u);
  const S::Event* pKilled = m_pReplay->GetCurrentSegment().GetEventsEnd() - 2;
  EXPECT_EQ(pKilled->m_uAmount, 1u);
  EXPECT_EQ(pKilled->m_uValue2, 7u);
  // The shot: what came before it is no longer the turn's replay.
  m_pReplay->AddEvent(S::kType_GadgetFired, 3.0f, 4.0f, 0, 0);
  EXPECT_TRUE(m_pReplay->IsRecording());
  ASSERT_EQ(m_pReplay->GetEventCount(), 1u);
  EXPECT_EQ(m_pReplay->GetCurrentSegment().GetEventsBegin()->m_uKind, S::kType_GadgetFired);
  EXPECT_TRUE(m_pReplay->GetCurrentSegment().IsBusy());  // a new start is being taken
}

// A channel past what the stream can name is reported and not recorded.
TEST_F(ReplayRecordTest, AChannelPastTheStreamsRangeIsReported) {
  ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
  Tick();
  const uint32_t uBefore = m_pReplay->GetCurrentSegment().GetInputTail();
  QebAssertCapture asserts;
  m_pReplay->RecordChange(ReplaySeg::kMaxChannels, 1.0f);
  EXPECT_TRUE(asserts.HasExpression("Channel < 0x7F"));
  EXPECT_EQ(m_pReplay->GetCurrentSegment().GetInputTail(), uBefore);
  m_pReplay->EndTurn();
}

TEST(ReplayManTest, RequestsAndTheTurnsStart) {
  QebPtr<ReplayMan> pReplay(new ReplayMan);
  EXPECT_EQ(ReplayMan::GetInstance(), pReplay.Get());
  EXPECT_FALSE(pReplay->IsRecording());
  EXPECT_FALSE(pReplay->IsPlayingBack());
  // A request is noted once per turn; the turn's start forgets it and gives
  // disabled automatic replays back.
  EXPECT_TRUE(pReplay->RequestReplay());
  EXPECT_FALSE(pReplay->RequestReplay());
  pReplay->DisableAutoReplays();
  pReplay->ClearTurn();
  EXPECT_FALSE(pReplay->IsReplayRequested());
  EXPECT_FALSE(pReplay->AreAutoReplaysDisabled());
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
  // A new turn's events: the segment starts empty.
  void NewTurn() { m_pReplay->GetCurrentSegment().FreeBuffers(); }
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
    NewTurn();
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

  NewTurn();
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
  NewTurn();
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
