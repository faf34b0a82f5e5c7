/*
 * Exercises a replay segment's recording and reading back of input frames, events, equipment
 * selections and start states. The fixture brings a task manager and a segment to the point where
 * the start snapshot is finished, and the tests then record directly into that segment. Input and
 * equipment follow one order: append, Seal, Rewind, then a tick, because the rewind's restore is
 * queued and reads fail until it has run. The start state goes through static hooks instead, which
 * the last test installs and clears itself.
 */
#include "game/netplay/ReplaySeg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Valid channels are 0 to 7; ReadFrame gets this as its bound, so a stream naming channel 8 is
// corrupt.
constexpr uint32_t kChannels = 8;

// A segment whose start snapshot was taken at the end of a real logic tick,
// so that it is no longer busy.
class ReplaySegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pTasks = new TaskMan;
    m_pTasks->OnTaskBirth();
    ASSERT_EQ(m_Seg.Reset(DataSnapshot::kFlag_Tree), S_OK);
    EXPECT_TRUE(m_Seg.IsBusy());
    // Reset only queues the start snapshot; this tick completes it and ends the busy state.
    Tick();
    ASSERT_FALSE(m_Seg.IsBusy());
  }
  // Members are destroyed after TearDown, so m_Seg outlives this reference to the task manager.
  void TearDown() override { m_pTasks = nullptr; }
  // LogicalUpdate takes the accumulated engine time, not a delta, so the total has to grow by one
  // logic step per call.
  void Tick() {
    m_fEngineTime += TaskMan::kLogicStep;
    m_pTasks->LogicalUpdate(m_fEngineTime);
  }
  // Puts raw bytes into the input stream without the ReplayInput encoder, which lets tests build
  // malformed frames.
  void Append(const Bytes& bytes) { m_Seg.AppendInput(bytes.data(), static_cast<uint32_t>(bytes.size())); }

  float m_fEngineTime = 0.0f;
  QebPtr<TaskMan> m_pTasks;
  ReplaySeg m_Seg;
};

TEST_F(ReplaySegTest, RecordedFramesOfValuesAndReferencesReadBackFrameForFrame) {
  // Three frames: two values, then an empty frame, then a channel that takes
  // another's value and a fresh value.
  ReplayInput::AppendValue(m_Seg, 2, 0.75f);
  ReplayInput::AppendValue(m_Seg, 5, -1.0f);
  ReplayInput::AppendFrameEnd(m_Seg);
  ReplayInput::AppendFrameEnd(m_Seg);
  ReplayInput::AppendReference(m_Seg, 3, 2);
  ReplayInput::AppendValue(m_Seg, 7, 1.0e-7f);
  ReplayInput::AppendFrameEnd(m_Seg);
  // 5 + 5 + 1, 1, 2 + 5 + 1 bytes; the buffer grew once by its step.
  EXPECT_EQ(m_Seg.GetInputTail(), 20u);
  EXPECT_EQ(m_Seg.GetInput().size(), ReplaySeg::kInputGrowth);
  // Offset 11 is the empty frame's lone end marker 0xFF; the reference follows as 0x83, which is
  // 0x80 | channel 3, and then its source channel 2.
  EXPECT_EQ(Bytes(m_Seg.GetInput().begin() + 11, m_Seg.GetInput().begin() + 14), (Bytes{0xFF, 0x83, 0x02}));
  m_Seg.Seal();
  EXPECT_EQ(m_Seg.GetInputStop(), 20u);
  ASSERT_EQ(m_Seg.Rewind(), S_OK);
  Tick();

  // One array serves all the reads: channel 3 ends up with the 0.75 that channel 2 received two
  // frames earlier.
  std::array<float, kChannels> values{};
  uint32_t uChanged = 0;
  ASSERT_EQ(ReplayInput::ReadFrame(m_Seg, values.data(), kChannels, &uChanged), ReplayInput::FrameResult::kFrame);
  EXPECT_EQ(uChanged, 2u);
  EXPECT_EQ(values[2], 0.75f);
  EXPECT_EQ(values[5], -1.0f);
  ASSERT_EQ(ReplayInput::ReadFrame(m_Seg, values.data(), kChannels, &uChanged), ReplayInput::FrameResult::kFrame);
  EXPECT_EQ(uChanged, 0u);
  ASSERT_EQ(ReplayInput::ReadFrame(m_Seg, values.data(), kChannels, &uChanged), ReplayInput::FrameResult::kFrame);
  EXPECT_EQ(values[3], 0.75f);
  EXPECT_EQ(values[7], 1.0e-7f);
  EXPECT_EQ(ReplayInput::ReadFrame(m_Seg, values.data(), kChannels), ReplayInput::FrameResult::kEnd);
}

TEST_F(ReplaySegTest, ReadsFromABusySegmentOrPastTheRecordedDataAnswerFalseAndLeaveTheDestination) {
  Append({1, 2, 3});
  m_Seg.AddEquip(1.5f, 42);
  m_Seg.Seal();
  ASSERT_EQ(m_Seg.Rewind(), S_OK);
  ASSERT_TRUE(m_Seg.IsBusy());  // the restore is queued until the tick ends
  uint8_t aOut[3] = {9, 9, 9};
  int32_t iValue = -5;
  EXPECT_FALSE(m_Seg.ReadInput(aOut, 1));
  EXPECT_FALSE(m_Seg.ReadEquip(1.5f, &iValue));
  EXPECT_EQ(ReplayInput::ReadFrame(m_Seg, nullptr, 0), ReplayInput::FrameResult::kEnd);
  Tick();

  {
    QebAssertCapture asserts;
    // The oversized read asserts once and consumes nothing: aOut keeps its 9s, and the read of
    // exactly 3 bytes below still gets them all.
    EXPECT_FALSE(m_Seg.ReadInput(aOut, 4));  // more than was recorded
    EXPECT_EQ(asserts.Count(), 1u);
  }
  EXPECT_EQ(aOut[0], 9);
  ASSERT_TRUE(m_Seg.ReadInput(aOut, 3));
  EXPECT_EQ(aOut[2], 3);
  EXPECT_FALSE(m_Seg.ReadInput(aOut, 1));
  // A selection is read back only at exactly the time it was made.
  EXPECT_FALSE(m_Seg.ReadEquip(1.5000001f, &iValue));
  EXPECT_EQ(iValue, -5);
  ASSERT_TRUE(m_Seg.ReadEquip(1.5f, &iValue));
  EXPECT_EQ(iValue, 42);
  // The successful read used the selection up, so the same time no longer matches.
  EXPECT_FALSE(m_Seg.ReadEquip(1.5f, &iValue));
}

TEST_F(ReplaySegTest, FindEventStopsAtTheFirstLaterEventAndGetEventCountsByKind) {
  // Each event's position in this list is stored as its creature index, which tells apart events
  // that share a time or kind.
  const std::array<std::pair<float, uint32_t>, 4> events = {{{1.0f, 4}, {2.0f, 11}, {2.0f, 4}, {3.0f, 11}}};
  for (uint32_t i = 0; i < events.size(); ++i)
    ASSERT_EQ(m_Seg.AddEvent(events[i].second, events[i].first, 0.0f, 0.0f, i, 0, 0), S_OK);
  // Only the sealed events are searched.
  EXPECT_EQ(m_Seg.FindEvent(2.0f, 4), nullptr);
  EXPECT_EQ(m_Seg.GetEventCount(), 4u);
  m_Seg.Seal();

  struct Case {
    float fTime;
    uint32_t uKind;
    int32_t iFound;  // creature index of the event found, -1 for none
  };
  // For time 2.0 and kind 4 the search passes events 0 and 1 and finds 2. For time 1.0 and kind 11
  // it stops at event 1, which has the right kind but is later, and gives null.
  for (const Case& c : {Case{2.0f, 4, 2}, Case{2.5f, 4, -1}, Case{2.0f, 11, 1}, Case{3.0f, 11, 3},
                        Case{1.0f, 11, -1}, Case{9.0f, 7, -1}}) {
    const ReplaySeg::Event* pEvent = m_Seg.FindEvent(c.fTime, c.uKind);
    SCOPED_TRACE(testing::Message() << c.fTime << " kind " << c.uKind);
    if (c.iFound < 0) {
      EXPECT_EQ(pEvent, nullptr);
    } else {
      ASSERT_NE(pEvent, nullptr);
      EXPECT_EQ(pEvent->m_uZarnIndex, static_cast<uint32_t>(c.iFound));
    }
  }
  // The first argument is a zero-based position among events of that kind: kind 11 sits at 1 and
  // 3, so position 1 gives creature 3. Kind 4 has only two events, so position 2 gives null.
  ASSERT_NE(m_Seg.GetEvent(1, 11), nullptr);
  EXPECT_EQ(m_Seg.GetEvent(1, 11)->m_uZarnIndex, 3u);
  EXPECT_EQ(m_Seg.GetEvent(2, 4), nullptr);
}

TEST_F(ReplaySegTest, BuffersThatCannotGrowLoseTheAppendAndKeepWhatWasRecorded) {
  // The event buffer holds one growth step of 64 records.
  m_Seg.SetBufferLimit(ReplaySeg::kEventGrowth * sizeof(ReplaySeg::Event));
  for (uint32_t i = 0; i < ReplaySeg::kEventGrowth; ++i)
    ASSERT_EQ(m_Seg.AddEvent(ReplaySeg::kType_ZarnDamage, 0.5f, 0.0f, 0.0f, i, 0, 10), S_OK);
  // Index 99 marks the refused record; the last stored one must still be kEventGrowth - 1.
  EXPECT_EQ(m_Seg.AddEvent(ReplaySeg::kType_ZarnDamage, 0.5f, 0.0f, 0.0f, 99, 0, 10), E_OUTOFMEMORY);
  EXPECT_EQ(m_Seg.GetEventCount(), ReplaySeg::kEventGrowth);
  EXPECT_EQ((m_Seg.GetEventsEnd() - 1)->m_uZarnIndex, ReplaySeg::kEventGrowth - 1);
  EXPECT_TRUE(m_Seg.IsComplete());  // a lost event does not change how the turn plays

  // Input past the limit stops the recording: the turn is incomplete, and
  // later appends (even small ones) are dropped too.
  m_Seg.SetBufferLimit(ReplaySeg::kInputGrowth);
  // A value takes 5 bytes, so this loop leaves fewer than 5 below the limit and the next value
  // cannot fit.
  for (uint32_t i = 0; i < ReplaySeg::kInputGrowth / 5; ++i) ReplayInput::AppendValue(m_Seg, 1, 1.0f);
  const uint32_t uTail = m_Seg.GetInputTail();
  ReplayInput::AppendValue(m_Seg, 1, 2.0f);
  EXPECT_FALSE(m_Seg.IsComplete());
  ReplayInput::AppendFrameEnd(m_Seg);
  EXPECT_EQ(m_Seg.GetInputTail(), uTail);

  // A new recording starts whole.
  ASSERT_EQ(m_Seg.Reset(DataSnapshot::kFlag_Tree), S_OK);
  Tick();
  EXPECT_TRUE(m_Seg.IsComplete());
  EXPECT_EQ(m_Seg.GetEventCount(), 0u);
  EXPECT_EQ(m_Seg.GetInputTail(), 0u);
}

TEST_F(ReplaySegTest, ACorruptStreamStopsItsFrameAndNeverReadsPastItsEnd) {
  struct Case {
    const char* pszWhat;
    Bytes bytes;
  };
  // The channel cases carry complete operands and a closing 0xFF, so the channel number alone
  // makes them corrupt. The others run out of bytes instead.
  const std::vector<Case> cases = {
      {"a value cut short", {0x01, 0x00, 0x00}},
      {"a reference without its channel", {0x81}},
      {"a value for a channel past the device's", {kChannels, 0, 0, 0x80, 0x3F, 0xFF}},
      {"a reference to a channel past the device's", {0x81, kChannels + 1, 0xFF}},
      {"a reference of a channel past the device's", {0x80 | kChannels, 0x01, 0xFF}},
      {"a frame without its end", {0x02, 0, 0, 0x80, 0x3F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    ASSERT_EQ(m_Seg.Reset(DataSnapshot::kFlag_Tree), S_OK);
    Tick();
    Append(c.bytes);
    m_Seg.Seal();
    ASSERT_EQ(m_Seg.Rewind(), S_OK);
    Tick();
    std::array<float, kChannels> values{};
    // Created just before the read, so it counts only ReadFrame's assertions. Corrupt data must be
    // reported through the result, unlike an oversized ReadInput, which asserts.
    QebAssertCapture asserts;
    EXPECT_EQ(ReplayInput::ReadFrame(m_Seg, values.data(), kChannels), ReplayInput::FrameResult::kCorrupt);
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_LE(m_Seg.GetInputTail(), m_Seg.GetInputStop());
  }
}

// The hook lambdas capture nothing, so the users' bytes and the restore count live at namespace
// scope.
Bytes g_aUsers[ReplaySeg::kGuiUsers];
uint32_t g_uRestored = 0;

TEST_F(ReplaySegTest, TheStartStateIsEachGuiUsersCaptureAndIsUsedUpWhenRestoredWithClear) {
  ReplaySeg::StartStateHooks hooks;
  hooks.pfnCapture = [](uint32_t u, std::vector<uint8_t>& bytes) -> HRESULT {
    bytes = g_aUsers[u];
    return S_OK;
  };
  hooks.pfnRestore = [](uint32_t u, const std::vector<uint8_t>& bytes) -> HRESULT {
    g_aUsers[u] = bytes;
    ++g_uRestored;
    return S_OK;
  };
  ReplaySeg::SetStartStateHooks(hooks);
  // User u gets u + 1 bytes of value u, so sizes and contents both differ: user 4 holds five bytes
  // of 4.
  for (uint32_t u = 0; u < ReplaySeg::kGuiUsers; ++u) g_aUsers[u] = Bytes(u + 1, static_cast<uint8_t>(u));
  g_uRestored = 0;

  EXPECT_FALSE(m_Seg.HasStartState());
  EXPECT_EQ(m_Seg.RestoreStartState(false), E_FAIL);
  ASSERT_EQ(m_Seg.CaptureStartState(), S_OK);
  EXPECT_TRUE(m_Seg.HasStartState());
  for (Bytes& user : g_aUsers) user.assign(3, 0xEE);  // the users' input moves on

  // Passing false keeps the capture, so the second restore still succeeds; passing true drops it,
  // and the third fails.
  ASSERT_EQ(m_Seg.RestoreStartState(false), S_OK);
  EXPECT_EQ(g_aUsers[4], Bytes(5, 4));
  EXPECT_EQ(g_uRestored, ReplaySeg::kGuiUsers);
  ASSERT_EQ(m_Seg.RestoreStartState(true), S_OK);
  EXPECT_FALSE(m_Seg.HasStartState());
  EXPECT_EQ(m_Seg.RestoreStartState(true), E_FAIL);
  // A reset forgets the start state.
  ASSERT_EQ(m_Seg.CaptureStartState(), S_OK);
  ASSERT_EQ(m_Seg.Reset(DataSnapshot::kFlag_Tree), S_OK);
  Tick();
  EXPECT_FALSE(m_Seg.HasStartState());
  // The hooks are static and would carry over into later tests; with empty ones a capture fails
  // and leaves no start state.
  ReplaySeg::SetStartStateHooks(ReplaySeg::StartStateHooks());
  EXPECT_EQ(m_Seg.CaptureStartState(), E_FAIL);
  EXPECT_FALSE(m_Seg.HasStartState());
}

}  // namespace
