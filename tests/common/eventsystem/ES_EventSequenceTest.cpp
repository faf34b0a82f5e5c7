/*
 * Drives an event sequence by hand, one Update call at a time, and checks which events run, where
 * the position ends up and what the history keeps. Steps and jumps are appended first, then Update
 * is called with a time, an event type and a flag that lets every-update work run. Test steps
 * report through the global execution counter, while the position and history are read from the
 * sequence itself. A recording display target near the end captures the debug text instead of
 * drawing it.
 */
#include "common/eventsystem/ES_EventSequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/ES_ControlFlowJump.h"
#include "common/eventsystem/ES_ControlFlowRestart.h"
#include "common/eventsystem/ES_DebugTextTarget.h"
#include "common/eventsystem/ES_EventBase.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/eventsystem/ES_TestFunctions.h"

namespace {

// GoogleTest builds a new fixture for each test, so m_Sequence starts empty each time. The
// execution counter is global and would carry over.
class ES_EventSequenceTest : public ::testing::Test {
 protected:
  // The tests compare the counter with absolute numbers, so it has to start from zero.
  void SetUp() override { estest::g_iExecutions = 0; }

  // Appends a test step listening to the type.
  estest::Step* AddStep(int32_t iType, bool bChain = false, bool bCompletes = true) {
    // The raw pointer is taken before the move empties pStep. It lets a test change or query the
    // step while the sequence holds it, so don't use it after removing that event.
    auto pStep = std::make_unique<estest::Step>();
    estest::Step* p = pStep.get();
    p->SetChainNext(bChain);
    p->SetCompletes(bCompletes);
    m_Sequence.AddEvent(std::move(pStep))->SetEventType(iType);
    return p;
  }
  // No chain flag is set here, because a jump carries on to its target within the same Update by
  // itself.
  void AddJump(int32_t iTarget, int32_t iType = ES_EVENT_IN_TURN) {
    auto pJump = std::make_unique<ES_ControlFlowJump>();
    *static_cast<int32_t*>(pJump->GetArgs()[0].GetValue()) = iTarget;  // "NextIndex", as the editor sets it
    m_Sequence.AddEvent(std::move(pJump))->SetEventType(iType);
  }

  ES_EventSequence m_Sequence{"Script"};
};

TEST_F(ES_EventSequenceTest, AnEventRunsOnlyOnItsOwnType) {
  AddStep(ES_EVENT_TURN_START);
  for (int32_t iType : {ES_EVENT_IN_TURN, ES_EVENT_TURN_END, ES_EVENT_EVERY_UPDATE}) {
    // The flag is true here, so only the type mismatch can hold the event back.
    m_Sequence.Update(1.0f, iType, true);
    EXPECT_EQ(m_Sequence.GetPosition(), 0u) << iType;
  }
  EXPECT_EQ(estest::g_iExecutions, 0);
  EXPECT_FALSE(m_Sequence.GetEvent(0)->GetFunction()->IsActive());
  m_Sequence.Update(2.0f, ES_EVENT_TURN_START, false);
  EXPECT_EQ(m_Sequence.GetPosition(), 1u);
  EXPECT_FALSE(m_Sequence.GetEvent(0)->GetFunction()->IsActive());  // deactivated on completion
  // A history entry holds the time of the move and the position that was left (0), not the one
  // reached (1).
  EXPECT_EQ(m_Sequence.GetHistoryEntry(0).fTime, 2.0f);
  EXPECT_EQ(m_Sequence.GetHistoryEntry(0).uPosition, 0u);
  m_Sequence.Update(3.0f, ES_EVENT_TURN_START, false);  // idle now
  EXPECT_EQ(estest::g_iExecutions, 1);
}

TEST_F(ES_EventSequenceTest, EveryUpdateWorkRunsOnlyWhileUpdatesAreEnabled) {
  estest::Step* pStep = AddStep(ES_EVENT_IN_TURN);
  // Such a step is activated by its own type, but its work is done under ES_EVENT_EVERY_UPDATE
  // with the flag set. The updates below supply these conditions one at a time.
  pStep->SetRunsEveryUpdate(true);
  // The turn logic clears the flag before its types: activated, not run.
  m_Sequence.Update(1.0f, ES_EVENT_IN_TURN, false);
  EXPECT_TRUE(pStep->IsActive());
  EXPECT_EQ(estest::g_iExecutions, 0);
  m_Sequence.Update(1.0f, ES_EVENT_EVERY_UPDATE, false);
  EXPECT_EQ(estest::g_iExecutions, 0);
  m_Sequence.Update(1.0f, ES_EVENT_EVERY_UPDATE, true);
  EXPECT_EQ(estest::g_iExecutions, 1);
  EXPECT_EQ(m_Sequence.GetPosition(), 1u);

  // A type-4 event does not run while updates are disabled either.
  AddStep(ES_EVENT_EVERY_UPDATE);
  m_Sequence.Update(2.0f, ES_EVENT_EVERY_UPDATE, false);
  EXPECT_EQ(m_Sequence.GetPosition(), 1u);
  m_Sequence.Update(2.0f, ES_EVENT_EVERY_UPDATE, true);
  EXPECT_EQ(m_Sequence.GetPosition(), 2u);
}

TEST_F(ES_EventSequenceTest, AnUnfinishedFunctionStaysCurrentAndActive) {
  estest::Step* pWait = AddStep(ES_EVENT_IN_TURN, true, false);
  AddStep(ES_EVENT_IN_TURN);
  // An incomplete function is executed again on each matching update, hence three executions with
  // no move. Its chain flag has no effect until it completes.
  for (int i = 0; i < 3; ++i) m_Sequence.Update(1.0f, ES_EVENT_IN_TURN, false);
  EXPECT_EQ(m_Sequence.GetPosition(), 0u);
  EXPECT_TRUE(pWait->IsActive());
  EXPECT_EQ(estest::g_iExecutions, 3);
  pWait->SetCompletes(true);
  m_Sequence.Update(1.0f, ES_EVENT_IN_TURN, false);  // chains into the next event
  EXPECT_EQ(m_Sequence.GetPosition(), 2u);
}

TEST_F(ES_EventSequenceTest, AJumpLoopRunsFifteenStepsPerCallAndNeverHangs) {
  for (int i = 0; i < 3; ++i) AddStep(ES_EVENT_IN_TURN, true);
  AddJump(0);
  m_Sequence.Update(1.0f, ES_EVENT_IN_TURN, false);
  // Fifteen moves: three rounds of four, then three more.
  EXPECT_EQ(estest::g_iExecutions, 12);
  EXPECT_EQ(m_Sequence.GetPosition(), 3u);
  EXPECT_EQ(m_Sequence.GetHistoryIndex(), 15u);
  // This call starts on the jump at 3: one move, then three rounds of four, then steps 0 and 1,
  // making 15 moves. That is 9 + 2 = 11 executions, so 12 becomes 23. After 30 moves the history
  // index is 5, which fits a ring of 25 entries.
  m_Sequence.Update(2.0f, ES_EVENT_IN_TURN, false);
  EXPECT_EQ(estest::g_iExecutions, 23);
  EXPECT_EQ(m_Sequence.GetPosition(), 2u);
  EXPECT_EQ(m_Sequence.GetHistoryIndex(), 5u);  // the ring wrapped

  // A plain chain advances fifteen events per call; the rest follow.
  ES_EventSequence chain("Chain");
  for (int i = 0; i < 20; ++i) {
    auto pStep = std::make_unique<estest::Step>();
    pStep->SetChainNext(true);
    chain.AddEvent(std::move(pStep));
  }
  chain.Update(1.0f, ES_EVENT_IN_TURN, false);
  EXPECT_EQ(chain.GetPosition(), 15u);
  chain.Update(1.0f, ES_EVENT_IN_TURN, false);
  EXPECT_EQ(chain.GetPosition(), 20u);
}

TEST_F(ES_EventSequenceTest, JumpAndRestartMoveTheSequence) {
  AddJump(3);
  AddStep(ES_EVENT_IN_TURN);
  AddStep(ES_EVENT_IN_TURN);
  AddStep(ES_EVENT_IN_TURN);
  m_Sequence.Update(1.0f, ES_EVENT_IN_TURN, false);
  // The jump chains: event 3 ran in the same call, 1 and 2 never.
  EXPECT_EQ(m_Sequence.GetPosition(), 4u);
  EXPECT_EQ(estest::g_iExecutions, 1);

  ES_EventSequence restart("Restart");
  auto pFirst = std::make_unique<estest::Step>();
  pFirst->SetChainNext(true);
  restart.AddEvent(std::move(pFirst));
  // The counter still holds 1 from the jump above. The first step raises it to 2 and chains into
  // the restart; had the call gone on from there, the first step would have run again.
  restart.AddEvent(std::make_unique<ES_ControlFlowRestart>());
  restart.AddEvent(std::make_unique<estest::Step>());
  restart.Update(1.0f, ES_EVENT_IN_TURN, false);
  // Back to the first event, and the call ends there.
  EXPECT_EQ(restart.GetPosition(), 0u);
  EXPECT_EQ(estest::g_iExecutions, 2);

  // A jump beyond the events leaves the sequence idle.
  ES_EventSequence away("Away");
  auto pJump = std::make_unique<ES_ControlFlowJump>();
  *static_cast<int32_t*>(pJump->GetArgs()[0].GetValue()) = 40;
  away.AddEvent(std::move(pJump));
  away.Update(1.0f, ES_EVENT_IN_TURN, false);
  // The target is stored as given, not clamped to the event count of 1.
  EXPECT_EQ(away.GetPosition(), 40u);
  EXPECT_STREQ(away.GetDebugText().c_str(), "Idle");
}

TEST_F(ES_EventSequenceTest, MovesAreRecordedAndARewindGoesBack) {
  estest::Step* pFirst = AddStep(ES_EVENT_IN_TURN, false, false);
  for (int i = 0; i < 8; ++i) AddStep(ES_EVENT_IN_TURN, false, false);
  m_Sequence.Update(1.0f, ES_EVENT_IN_TURN, false);  // the first function is active
  m_Sequence.SetPosition(5.0f, 7);
  EXPECT_EQ(m_Sequence.GetPosition(), 7u);
  EXPECT_EQ(m_Sequence.GetHistoryEntry(0).fTime, 5.0f);
  EXPECT_EQ(m_Sequence.GetHistoryEntry(0).uPosition, 0u);
  EXPECT_TRUE(pFirst->IsActive());  // a move does not touch the function

  // Nothing later than the time: nothing changes.
  m_Sequence.Rewind(6.0f);
  EXPECT_EQ(m_Sequence.GetPosition(), 7u);
  EXPECT_TRUE(pFirst->IsActive());

  // The history now holds (5.0, from 0) and (8.0, from 7). Rewinding to 4.0 undoes both, newest
  // first: 2 back to 7, then 7 back to 0.
  m_Sequence.SetPosition(8.0f, 2);
  m_Sequence.Rewind(4.0f);
  // Back before both moves; the functions of the undone moves are reset.
  EXPECT_EQ(m_Sequence.GetPosition(), 0u);
  EXPECT_EQ(m_Sequence.GetHistoryIndex(), 0u);
  EXPECT_FALSE(pFirst->IsActive());
}

TEST_F(ES_EventSequenceTest, EventsAreAddedRemovedSwappedAndReset) {
  AddStep(ES_EVENT_IN_TURN);
  AddStep(ES_EVENT_TURN_END);
  AddStep(ES_EVENT_TURN_START);
  EXPECT_EQ(m_Sequence.GetEvent(0)->GetID(), XID(ES_Types::ES_TYPE_EVENT, 1));
  EXPECT_EQ(m_Sequence.GetEvent(2)->GetID(), XID(ES_Types::ES_TYPE_EVENT, 3));
  EXPECT_STREQ(m_Sequence.GetEvent(0)->GetName(), "Test Step");
  m_Sequence.RemoveEvent(XID(ES_Types::ES_TYPE_EVENT, 2));
  // Fatal on failure, because the next line dereferences event 1.
  ASSERT_EQ(m_Sequence.GetEventCount(), 2u);
  EXPECT_EQ(m_Sequence.GetEvent(1)->GetEventType(), ES_EVENT_TURN_START);
  AddStep(ES_EVENT_IN_TURN);  // takes the freed index
  EXPECT_EQ(m_Sequence.GetEvent(2)->GetID().GetIndex(), 2u);
  // The order by ID index goes from 1, 3, 2 to 3, 1, 2. Removing the front event later leaves 1
  // and 2, both in-turn steps.
  m_Sequence.SwapEvents(0, 1);
  EXPECT_EQ(m_Sequence.GetEvent(0)->GetEventType(), ES_EVENT_TURN_START);
  m_Sequence.SwapEvents(0, 3);  // out of range: nothing
  EXPECT_EQ(m_Sequence.GetEvent(0)->GetEventType(), ES_EVENT_TURN_START);
  m_Sequence.RemoveEvent(m_Sequence.GetEvent(0));
  EXPECT_EQ(m_Sequence.GetEventCount(), 2u);

  // Moves to position 1 and writes a history entry at time 1.0, so that Reset has a position, a
  // pause and a history to clear.
  m_Sequence.Update(1.0f, ES_EVENT_IN_TURN, false);
  m_Sequence.SetPaused(true);
  m_Sequence.Reset();
  EXPECT_EQ(m_Sequence.GetPosition(), 0u);
  EXPECT_FALSE(m_Sequence.IsPaused());
  EXPECT_EQ(m_Sequence.GetHistoryIndex(), 0u);
  EXPECT_EQ(m_Sequence.GetHistoryEntry(0).fTime, 0.0f);

  // A paused sequence does not advance.
  m_Sequence.SetPaused(true);
  m_Sequence.Update(2.0f, ES_EVENT_IN_TURN, false);
  EXPECT_EQ(m_Sequence.GetPosition(), 0u);

  QebAssertCapture asserts;
  // A null function is refused: no event is returned and the count stays at 2.
  EXPECT_EQ(m_Sequence.AddEvent(nullptr), nullptr);
  EXPECT_EQ(m_Sequence.GetEventCount(), 2u);
}

// Stands in for the display and keeps each queued line with its position, so that RenderDebug can
// be checked without drawing.
struct RecordingTarget : ES_DebugTextTarget {
  struct Line {
    float fX, fY;
    std::string strText;
  };
  void GetDisplaySize(float& fWidth, float& fHeight) override {
    fWidth = 1280.0f;
    fHeight = 720.0f;
  }
  void ResetFont() override { ++iResets; }
  float GetTextWidth(const char* pszText) override { return 10.0f * static_cast<float>(std::string(pszText).size()); }
  void QueueText(float fX, float fY, const float (&afColour)[4], const char* pszText) override {
    EXPECT_EQ(afColour[0] + afColour[1] + afColour[2] + afColour[3], 4.0f);  // white
    // The text is copied into a std::string, so the record stays valid after the caller's buffer
    // is gone.
    lines.push_back({fX, fY, pszText});
  }
  int iResets = 0;
  std::vector<Line> lines;
};

TEST_F(ES_EventSequenceTest, TheDebugTextShowsTheCurrentEventOrIdle) {
  EXPECT_STREQ(m_Sequence.GetDebugText().c_str(), "Idle");
  for (int i = 0; i < 3; ++i) AddStep(ES_EVENT_IN_TURN);
  // Moves straight to the last event without running anything. The number in brackets is this
  // zero-based position.
  m_Sequence.SetPosition(0.0f, 2);
  m_Sequence.SetPaused(true);
  EXPECT_STREQ(m_Sequence.GetDebugText().c_str(), "[2] Test Step - PAUSED");
  RecordingTarget target;
  m_Sequence.RenderDebug(12.0f, 34.0f, target);
  ASSERT_EQ(target.lines.size(), 1u);
  EXPECT_EQ(target.lines[0].fX, 12.0f);
  EXPECT_EQ(target.lines[0].fY, 34.0f);
  EXPECT_EQ(target.iResets, 1);
}

}  // namespace
