// The commands that steer timelines: loops and holds of their own event,
// stops, pauses, re-timing and messages to other items' events, the wait
// for inactivity and the data-index steps, through their events' passes.
#include "common/ui/cVI2_2DAni_Timeline.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>

#include "AniRoundTrip.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"

namespace cVI2_2DAniTimelineTestCases {

// A command that counts its runs.
class CountingAni : public cVI2_2DAni {
 public:
  int32_t Execute(float, float) override {
    ++m_iRuns;
    return VI2ANI_RESULT_CONTINUE;
  }
  int32_t m_iRuns = 0;
};

// Two items of a scene, A (3) and B (4), each with an event 9 that holds a
// counting command over 0 to 100.
class CVI22DAniTimelineTest : public ::testing::Test {
 protected:
  // Dropping the old singleton first gives every test a fresh system, so clock state left by one
  // test can't reach the next. The scene is set up only once the new instance exists.
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    m_Scene.Initialise(0);
    for (uint16_t u : {3, 4}) {
      cVI2_2DP* pItem = m_Scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, u).ToU32(), 0u);
      pItem->SetActive(true);
      cVI2_2DEvent* pEvent = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(9);
      // The event gets this raw pointer and the tests never delete it. m_Counters keeps a second
      // pointer only to read the count.
      auto* pCounter = new CountingAni();
      pCounter->SetWindow(0.0f, 100.0f);
      pEvent->AddCommand(pCounter);
      m_Items[u] = pItem;
      m_Counters[u] = pCounter;
    }
  }
  void TearDown() override {
    m_Scene.Clear();
    cVI2_2DSystem::DestroyInstance();
  }
  cVI2_2DEvent* Event(uint16_t uItem) { return m_Items[uItem]->GetEventSystem()->HandlerGet(9); }
  template <class T>
  T* Add(uint16_t uItem, float fStart, float fLength) {
    // The temporary T() supplies the type number, and the event creates the command from that
    // number. The static_cast is right only while the factory makes a T for it, which the factory
    // test at the end of this file checks.
    T* pCommand = static_cast<T*>(Event(uItem)->CreateCommand(T().GetAniType()));
    pCommand->SetWindow(fStart, fLength);
    // The window is set after the command joined the event, so a length worked out earlier would
    // no longer fit.
    Event(uItem)->MarkLengthDirty();
    return pCommand;
  }
  // Logic ticks of the UI clock, 1/60 s apart.
  void Tick(int iTicks) {
    for (int i = 0; i < iTicks; ++i) {
      m_dNow += 1.0 / 60.0;
      // Advance takes an absolute time in seconds, not a step, which is why m_dNow keeps growing
      // across calls within a test.
      m_p2D->GetClock().Advance(m_dNow);
    }
  }

  cVI2_2DSystem* m_p2D = nullptr;
  cVI2_2DScene m_Scene;
  std::map<uint16_t, cVI2_2DP*> m_Items;
  std::map<uint16_t, CountingAni*> m_Counters;
  double m_dNow = 100.0;
};

// The jump lands on 0 and the same pass then still advances by one tick, so the second round
// starts at 1. That makes the first round 101 passes and each later one 100.
TEST_F(CVI22DAniTimelineTest, GotoTimeAtTheEndLoopsTheEvent) {
  Add<cVI2_2DAni_GotoTime>(3, 100.0f, 0.0f);  // back to 0
  cVI2_2DEvent* pEvent = Event(3);
  pEvent->SetActive(true);
  // Passes at 0 to 100, the jump back to 0 and the step to 1: then rounds
  // of the 100 passes at 1 to 100, for ever.
  for (int i = 0; i < 250; ++i) pEvent->Update(1.0f);
  EXPECT_TRUE(pEvent->IsActive());
  // 250 passes less 101 and 100 leave 49 in the third round, at 1 to 49, so the time ends at 50.
  EXPECT_EQ(pEvent->GetTime(), 1.0f + (250 - 101 - 100));
  // One count per pass shows that the counter's window takes in both its ends, 0 and 100, and that
  // the pass that jumps still runs it.
  EXPECT_EQ(m_Counters[3]->m_iRuns, 250);
}

TEST_F(CVI22DAniTimelineTest, ANopHoldsItsEventUntilAnotherItemMovesItsTime) {
  Add<cVI2_2DAni_NOP>(3, 20.0f, 1.0f);
  auto* pAfter = new CountingAni();
  pAfter->SetWindow(30.0f, 5.0f);
  Event(3)->AddCommand(pAfter);
  Event(3)->SetActive(true);
  for (int i = 0; i < 60; ++i) Event(3)->Update(1.0f);
  // A held pass does not advance, so the time stays exactly at 20 after 60 updates and the command
  // at 30 is never reached.
  EXPECT_EQ(Event(3)->GetTime(), 20.0f);
  EXPECT_EQ(pAfter->m_iRuns, 0);

  // B's ExtSetTime puts A's event past the hold.
  auto* pSet = Add<cVI2_2DAni_ExtSetTime>(4, 0.0f, 1.0f);
  // The receiver is an item index, the message the number of an event on that item. Time 30 lies
  // beyond the hold's window of 20 to 21 and on the first tick of pAfter, so A's next pass runs it
  // once.
  pSet->m_iReceiver = 3;
  pSet->m_iMessage = 9;
  pSet->m_iTime = 30;
  Event(4)->SetActive(true);
  Event(4)->Update(1.0f);
  EXPECT_EQ(Event(4)->GetTime(), 2.0f);  // jumped to its end (1), then advanced
  Event(3)->Update(1.0f);
  EXPECT_EQ(pAfter->m_iRuns, 1);
}

TEST_F(CVI22DAniTimelineTest, TimeStopEndsItsOwnEventOrRewindsAnothers) {
  // With no receiver set, the command ends the event it sits in and leaves the time at the end of
  // its window, 30 + 10 = 40. The counter reaches to 100, so stopping at 40 is the command's doing
  // and not the end of the timeline.
  Add<cVI2_2DAni_TimeStop>(3, 30.0f, 10.0f);
  Event(3)->SetActive(true);
  while (Event(3)->IsActive()) Event(3)->Update(1.0f);
  EXPECT_EQ(Event(3)->GetTime(), 40.0f);

  auto* pStop = Add<cVI2_2DAni_TimeStop>(4, 0.0f, 1.0f);
  pStop->m_uReceiver = 3;
  pStop->m_iMessage = 9;
  Event(3)->SetActive(true);
  // A's event is restarted at a time other than 0, so that the rewind shows. It gets no pass of
  // its own after this; what changes comes from B's command.
  Event(3)->SetTimes(55.0f, 54.0f);
  Event(4)->SetActive(true);
  // Stopping another item's event must not stop the sender: B's pass reports CONTINUE and B stays
  // active.
  EXPECT_EQ(Event(4)->Update(1.0f), VI2ANI_RESULT_CONTINUE);
  EXPECT_FALSE(Event(3)->IsActive());
  EXPECT_EQ(Event(3)->GetTime(), 0.0f);
  EXPECT_TRUE(Event(4)->IsActive());
}

TEST_F(CVI22DAniTimelineTest, SendStartsTheReceiversEventKeepingOrSettingItsTime) {
  struct Case {
    int32_t iTime;
    uint32_t uReceiver;
    float fTimeAfter;  // the receiving event's time after the send
    uint16_t uReceiving;
  };
  const Case kCases[] = {
      {-1, 4, 33.0f, 4},  // keeps its time
      {0, 4, 0.0f, 4},    // restarts from 0
      {-1, 0, 33.0f, 3},  // receiver 0: the owning item
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.iTime);
    SCOPED_TRACE(c.uReceiver);
    // The message is event 8 of the receiving item.
    cVI2_2DEvent* pReceiving = m_Items[c.uReceiving]->GetEventSystem()->GetOrCreateEvent(8);
    // The first two cases share item 4's event 8, so its commands, active flag and times are put
    // back for each case. Otherwise the second would start from what the first send left.
    pReceiving->ClearCommands();
    pReceiving->AddCommand(new CountingAni());
    pReceiving->SetActive(false);
    pReceiving->SetTimes(33.0f, 33.0f);
    cVI2_2DAni_Send send;
    // The command is never added to the event. The owner alone ties it to an item and scene, and
    // calling Execute directly leaves out the pass, its window check and its advance.
    send.SetOwner(Event(3));
    send.m_iTime = c.iTime;
    send.m_uReceiver = c.uReceiver;
    send.m_iMessage = 8;
    EXPECT_EQ(send.Execute(0.0f, 1.0f), VI2ANI_RESULT_CONTINUE);
    EXPECT_TRUE(pReceiving->IsActive());
    EXPECT_EQ(pReceiving->GetTime(), c.fTimeAfter);
  }
}

TEST_F(CVI22DAniTimelineTest, MessagesOutsideTheEventTableOrToMissingItemsReachNothing) {
  // The numbers fall on both sides of the valid range. 1 << 30 would index far beyond any table if
  // it were used unchecked.
  const int32_t kMessages[] = {0, -1, 83, 1 << 30};
  for (int32_t iMessage : kMessages) {
    SCOPED_TRACE(iMessage);
    cVI2_2DAni_Send send;
    send.SetOwner(Event(3));
    send.m_uReceiver = 4;
    send.m_iMessage = iMessage;
    send.Execute(0.0f, 1.0f);
    cVI2_2DAni_Pause pause;
    pause.SetOwner(Event(3));
    pause.m_uReceiver = 4;
    pause.m_iMessage = iMessage;
    pause.m_bState = true;
    pause.Execute(0.0f, 1.0f);
    EXPECT_FALSE(Event(4)->IsActive());
    EXPECT_FALSE(Event(4)->IsPaused());
  }
  // Receivers no item holds, including indices past the scene's table.
  for (uint32_t uReceiver : {7u, 9999u, 65535u, 0xFFFFFFFFu}) {
    cVI2_2DAni_TimeStop stop;
    stop.SetOwner(Event(3));
    stop.m_uReceiver = uReceiver;
    stop.m_iMessage = 9;
    Event(3)->SetActive(true);
    EXPECT_EQ(stop.Execute(0.0f, 1.0f), VI2ANI_RESULT_CONTINUE);
    EXPECT_TRUE(Event(3)->IsActive());
  }
}

// B's event is never activated here, so the pause flag is seen to change on its own, whatever the
// active flag says.
TEST_F(CVI22DAniTimelineTest, PauseTrueThenFalseResumesTheEventWhereItStopped) {
  cVI2_2DAni_Pause pause;
  pause.SetOwner(Event(3));
  pause.m_uReceiver = 4;
  pause.m_iMessage = 9;
  pause.m_bState = true;
  pause.Execute(0.0f, 1.0f);
  EXPECT_TRUE(Event(4)->IsPaused());
  pause.m_bState = false;
  pause.Execute(0.0f, 1.0f);
  EXPECT_FALSE(Event(4)->IsPaused());
}

TEST_F(CVI22DAniTimelineTest, InactivityWaitsForSecondsWithoutInputOnTheLogicalClock) {
  m_p2D->GetClock().Start();
  Tick(1);
  auto* pWait = Add<cVI2_2DAni_Inactivity>(3, 0.0f, 1.0f);
  pWait->m_fTimeInSeconds = 10.0f;
  cVI2_2DEvent* pEvent = Event(3);
  pEvent->SetActive(true);
  // The wait is measured on the UI clock, not on the event's time, so the clock has to move before
  // each pass.
  auto step = [&] {
    Tick(1);
    return pEvent->Update(1.0f);
  };
  // 300 ticks at 60 per second are 5 of the 10 seconds, so every pass still holds.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(step(), VI2ANI_RESULT_HOLD) << i;
  // Input five seconds in restarts the count.
  m_p2D->GetClock().SetLastInputTime(static_cast<float>(m_p2D->GetClock().GetLastTickTime()));
  int iHeld = 0;
  while (step() == VI2ANI_RESULT_HOLD) ++iHeld;
  // A full 10 seconds after the input is 600 ticks; had the input not counted, only about 300
  // would be left. The tolerance of 2 takes up float rounding and the ticks at either end.
  EXPECT_NEAR(iHeld, 600, 2);
  EXPECT_FALSE(pWait->m_bStarted);

  // With the flow stopped it never waits.
  m_p2D->GetClock().Reset();
  pWait->Stop();
  // Back to the start of the command's window, so that the next pass runs it again.
  pEvent->SetTimes(0.0f, 0.0f);
  EXPECT_EQ(pEvent->Update(1.0f), VI2ANI_RESULT_CONTINUE);
}

TEST_F(CVI22DAniTimelineTest, IndexStepsTheDataIndexWithAndWithoutWrap) {
  m_p2D->GetClock().Start();
  cVI2_2DP* pList = m_Items[4];
  Json::Value binding;
  // The index belongs to an item bound to data, so the binding is loaded first, and the asserts
  // end the test if it did not take.
  binding["m_FieldID"] = XID(6001, 7).ToU32();
  ASSERT_TRUE(pList->GetNDSID().LoadJSON(binding));
  ASSERT_TRUE(pList->HasDataBinding());
  struct Case {
    int32_t iAt, iStep;
    bool bWrap;
    int32_t iExpected;
  };
  // With 5 elements the valid indices are 0 to 4. Without wrap a step past an end stays there,
  // with wrap it goes to the other end. A step of 999 gives 0, where plain clamping would give 4.
  // The smallest int32_t with wrap also gives 0, not the remainder 3 that a true modulo would. It
  // is written as a subtraction because 2147483648 does not fit an int.
  const Case kCases[] = {
      {4, 1, false, 4}, {4, 1, true, 0}, {0, -1, false, 0}, {0, -1, true, 4},
      {2, 999, false, 0}, {2, 1, false, 3}, {3, -2, false, 1}, {1, -2147483647 - 1, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.iStep);
    SCOPED_TRACE(c.iAt);
    pList->SetNDSDataMaxElements(5);
    pList->SetNDSDataIndex(c.iAt);
    // Cleared for each case, because the request is expected even when the index stays put, as in
    // {4, 1, false}.
    pList->m_bNDSDataIndexChangeRequest = 0;
    cVI2_2DAni_Index index;
    index.SetOwner(Event(3));
    // This command holds a full ID, type and index together, while Send, Pause and TimeStop hold a
    // bare index.
    index.m_uReceiverID = XID(VI2UI_TYPE_POLY, 4).ToU32();
    index.m_iIndex = c.iStep;
    index.m_bSpecialReset = c.bWrap;
    EXPECT_EQ(index.Execute(0.0f, 1.0f), VI2ANI_RESULT_CONTINUE);
    EXPECT_EQ(pList->GetNDSDataIndex(), c.iExpected);
    EXPECT_EQ(pList->m_bNDSDataIndexChangeRequest, 1);
  }
}

TEST_F(CVI22DAniTimelineTest, DirtyDataMarksTheNamedItemAndItsDefaultOnlyJumps) {
  auto* pDirty = Add<cVI2_2DAni_DirtyData>(3, 0.0f, 5.0f);
  // Creating and activating the item may have left dirty bits set, so all are cleared before the
  // test looks for one.
  m_Items[4]->ClearDirty(0xFFFFFFFFu);
  Event(3)->SetTimes(2.0f, 1.0f);
  pDirty->Execute(2.0f, 1.0f);
  // The jump goes to the end of the window, 0 + 5. Execute is called directly, so no advance
  // follows.
  EXPECT_EQ(Event(3)->GetTime(), 5.0f);
  EXPECT_EQ(m_Items[4]->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);

  pDirty->m_uIDToDirty = XID(VI2UI_TYPE_POLY, 4).ToU32();
  pDirty->m_bSetGet = true;
  pDirty->Execute(2.0f, 1.0f);
  EXPECT_NE(m_Items[4]->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
  // m_bSetGet adds this request to the dirty mark.
  EXPECT_EQ(m_Items[4]->m_bNDSSetGetRequest, 1);
}

TEST_F(CVI22DAniTimelineTest, HeldItemIndicesFollowReplacementAndRenumbering) {
  cVI2_2DAni_Send send;
  send.m_uReceiver = 4;
  send.ReplaceReference(XID(VI2UI_TYPE_POLY, 4), XID(VI2UI_TYPE_POLY, 12));
  // A bare index has no type of its own; here 4 simply becomes 12. The full ID below must match in
  // type as well.
  EXPECT_EQ(send.m_uReceiver, 12u);
  cVI2_2DAni_Index index;
  index.m_uReceiverID = XID(VI2UI_TYPE_POLY, 4).ToU32();
  index.ReplaceReference(XID(VI2UI_TYPE_TEXTURE, 4), XID(VI2UI_TYPE_POLY, 12));  // another type: not it
  EXPECT_EQ(index.m_uReceiverID, XID(VI2UI_TYPE_POLY, 4).ToU32());
  index.ReplaceReference(XID(VI2UI_TYPE_POLY, 4), XID(VI2UI_TYPE_POLY, 12));
  EXPECT_EQ(index.m_uReceiverID, XID(VI2UI_TYPE_POLY, 12).ToU32());
}

// Every class with each saved field changed keeps it through save, load
// and Clone; Reset brings the defaults back.
TEST(CVI22DAniTimelineFileTest, EveryClassKeepsItsFieldsThroughSaveLoadAndClone) {
  // The casts are tried one after another, and a class without fields of its own, such as the NOP,
  // just gets the window and editor flag. Within a class the numbers differ, so two swapped fields
  // would show.
  auto fill = [](cVI2_2DAni& command) {
    command.SetWindow(4.0f, 6.0f);
    command.SetEditorActive(false);
    if (auto* p = dynamic_cast<cVI2_2DAni_GotoTime*>(&command)) p->m_iTime = 17;
    if (auto* p = dynamic_cast<cVI2_2DAni_TimeStop*>(&command)) {
      p->m_uReceiver = 5;
      p->m_iMessage = 6;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_ExtSetTime*>(&command)) {
      p->m_iTime = 1;
      p->m_iMessage = 2;
      p->m_iReceiver = 3;
      p->m_iDirection = 4;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_Send*>(&command)) {
      p->m_iTime = 9;
      p->m_iMessage = 10;
      p->m_uReceiver = 11;
      p->m_iDirection = 3;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_Pause*>(&command)) {
      p->m_iMessage = 12;
      p->m_uReceiver = 13;
      p->m_bState = true;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_Inactivity*>(&command)) p->m_fTimeInSeconds = 2.5f;
    if (auto* p = dynamic_cast<cVI2_2DAni_Index*>(&command)) {
      p->m_uReceiverID = 0x12340005u;
      p->m_iIndex = -3;
      p->m_bSpecialReset = true;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_DirtyData*>(&command)) {
      p->m_uIDToDirty = 0x43210006u;
      p->m_bSetGet = true;
    }
  };
  const uint32_t kTypes[] = {VI2UI_TYPE_ANI_GOTOTIME, VI2UI_TYPE_ANI_NOP,        VI2UI_TYPE_ANI_TIMESTOP,
                             VI2UI_TYPE_ANI_EXTSETTIME, VI2UI_TYPE_ANI_SEND,     VI2UI_TYPE_ANI_PAUSE,
                             VI2UI_TYPE_ANI_INACTIVITY, VI2UI_TYPE_ANI_DATAINDEX, VI2UI_TYPE_ANI_DIRTYDATA};
  for (uint32_t uType : kTypes) {
    anitest::ExpectFileRoundTrip(uType, fill);
    std::unique_ptr<cVI2_2DAni> pCommand(cVI2_2DAni::Create(uType));
    EXPECT_EQ(pCommand->GetCategory(), uType == VI2UI_TYPE_ANI_SEND ? VI2ANI_CAT_MESSAGE : VI2ANI_CAT_LOGIC);
  }
  cVI2_2DAni_Send fresh;
  // -1 is the value that keeps the receiver's time, so a Send left at its defaults does not
  // rewind.
  EXPECT_EQ(fresh.m_iTime, -1);
}

TEST(CVI22DAniFactoryTest, EveryCommandTypeOfTheTableMakesItsOwnClassAndNoOtherNumberMakesOne) {
  // 8000 and 8050 border the range walked below. 0x10000 + 8001 would pass for 8001 if the type
  // were cut to 16 bits.
  for (uint32_t uType : {0u, 8000u, 8050u, 0x10000u + 8001u}) EXPECT_EQ(cVI2_2DAni::Create(uType), nullptr) << uType;
  for (uint32_t uType = 8001; uType <= 8049; ++uType) {
    const char* pszName = cVI2_2DAni::TypeName(uType);
    std::unique_ptr<cVI2_2DAni> pCommand(cVI2_2DAni::Create(uType));
    // An empty name marks a gap in the table. The factory must have the same gaps, so a type added
    // to only one of the two fails here.
    if (!*pszName) {
      EXPECT_EQ(pCommand, nullptr) << uType;
      continue;
    }
    ASSERT_NE(pCommand, nullptr) << pszName;
    // A class registered under another class's number would be caught here; the casts in the
    // fixtures' Add rely on this match.
    EXPECT_EQ(pCommand->GetAniType(), uType);
    EXPECT_STRNE(pCommand->GetName(), "cVI2_2DAni::Not_Defined");
  }
}

}  // namespace cVI2_2DAniTimelineTestCases
