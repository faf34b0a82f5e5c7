/*
 * Drives command timelines by hand and checks what each step leaves behind. Scripted commands are
 * put into an event, the event is activated, and Update moves its time while the tests compare the
 * returned answer, the active flag, the time and the times at which commands ran. Further tests go
 * through the table that holds one event per type: starting, stepping in type order, loading,
 * saving and copying. The last group needs a live system and scene, because its events hang on a
 * real item. An event must be active before it is stepped, either through SetActive or through
 * StartEvent.
 */
#include "common/ui/cVI2_2DEvent.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DAni_Flow.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace cVI2_2DEventTestCases {

// A command that answers a scripted code and records the times it ran at.
class ScriptedAni : public cVI2_2DAni {
 public:
  ScriptedAni(float fStart, float fLength, std::vector<int32_t> codes = {})
      : m_Codes(std::move(codes)) {
    SetWindow(fStart, fLength);
  }
  int32_t Execute(float fTime, float) override {
    m_Runs.push_back(fTime);
    // With no script the command lets time run on, so a plain ScriptedAni serves as filler that
    // gives an event its length.
    if (m_Codes.empty()) return VI2ANI_RESULT_CONTINUE;
    const int32_t iCode = m_Codes.front();
    // The last code stays in the list and is repeated from then on: {2, 2, 2, 1} answers 2 three
    // times and then 1 on every later run. It also keeps front() valid.
    if (m_Codes.size() > 1) m_Codes.erase(m_Codes.begin());
    return iCode;
  }
  std::vector<int32_t> m_Codes;
  std::vector<float> m_Runs;
};

// A command with a 3-component family, for the eased values.
class EasedAni : public cVI2_2DAni {
 public:
  const float* GetStartVec3() const override { return m_afStart; }
  const float* GetEndVec3() const override { return m_afEnd; }
  // The in and out times are fractions of the window. The defaults 0 and 1 leave no ramp at either
  // end, so the value moves linearly until a test changes them.
  float GetMaxVelInTime() const override { return m_fIn; }
  float GetMaxVelOutTime() const override { return m_fOut; }
  float m_afStart[3] = {0.0f, 0.0f, 0.0f};
  float m_afEnd[3] = {100.0f, 0.0f, 0.0f};
  float m_fIn = 0.0f;
  float m_fOut = 1.0f;
};

TEST(CVI22DEventTest, ACommandEndingAt3Point7RunsSteps0To3AndStep3EndsIt) {
  cVI2_2DEvent event(nullptr, 9);
  auto* pCommand = new ScriptedAni(0.0f, 3.7f);
  event.AddCommand(pCommand);
  // The end at 3.7 is cut to 3, and step 3 still runs. That makes four updates, at 0, 1, 2 and 3;
  // the fourth answers 4, switches the event off and puts its time back to 0.
  EXPECT_EQ(event.GetLength(), 3u);
  event.SetActive(true);
  std::vector<int32_t> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(event.Update(1.0f));
  EXPECT_EQ(answers, (std::vector<int32_t>{1, 1, 1, 4}));
  EXPECT_EQ(pCommand->m_Runs, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
  EXPECT_FALSE(event.IsActive());
  EXPECT_EQ(event.GetTime(), 0.0f);
}

TEST(CVI22DEventTest, EachResultCodeLeavesTheTimelineAsItsTableSays) {
  struct Case {
    int32_t iCode;
    float fStartTime;  // the event's time before the step
    int32_t iAnswer;
    bool bActive;
    float fTimeAfter;
  };
  // A command at 2 of length 4 in an event of length 6.
  const Case kCases[] = {
      {VI2ANI_RESULT_CONTINUE, 3.0f, 1, true, 4.0f}, {VI2ANI_RESULT_HOLD, 3.0f, 2, true, 2.0f},
      {VI2ANI_RESULT_STOP_EVENT, 3.0f, 3, false, 3.0f}, {VI2ANI_RESULT_ABORT, 3.0f, 4, true, 3.0f},
      {VI2ANI_RESULT_REWIND, 3.0f, 4, false, 0.0f},   {VI2ANI_RESULT_ERROR, 3.0f, 0, true, 3.0f},
      {9, 3.0f, 1, true, 4.0f},
  };
  for (const Case& c : kCases) {
    cVI2_2DEvent event(nullptr, 9);
    event.AddCommand(new ScriptedAni(2.0f, 4.0f, {c.iCode}));
    event.AddCommand(new ScriptedAni(0.0f, 6.0f));
    event.SetActive(true);
    // The second time lies one step behind the first, as if an Update(1.0f) had just brought the
    // event to 3. From there the codes differ clearly: continue goes to 4, hold falls back to the
    // command's start at 2, rewind goes to 0, and the others stay at 3. The unlisted code 9 acts
    // like continue.
    event.SetTimes(c.fStartTime, c.fStartTime - 1.0f);
    EXPECT_EQ(event.Update(1.0f), c.iAnswer) << c.iCode;
    EXPECT_EQ(event.IsActive(), c.bActive) << c.iCode;
    EXPECT_EQ(event.GetTime(), c.fTimeAfter) << c.iCode;
  }
}

TEST(CVI22DEventTest, AHoldingCommandKeepsTheEventAtItsStartUntilItAnswersOtherwise) {
  cVI2_2DEvent event(nullptr, 9);
  auto* pHold = new ScriptedAni(2.0f, 1.0f, {2, 2, 2, 1});
  event.AddCommand(new ScriptedAni(0.0f, 5.0f));
  event.AddCommand(pHold);
  event.SetActive(true);
  // Eight updates are spent as two to reach time 2, three held there, one released there, one at 3
  // and one at 4, where the command no longer runs.
  for (int i = 0; i < 8; ++i) event.Update(1.0f);
  // Reached at 2 and held three times; once released it runs through the
  // rest of its window (2 to 3) and no more.
  EXPECT_EQ(pHold->m_Runs, (std::vector<float>{2.0f, 2.0f, 2.0f, 2.0f, 3.0f}));
}

TEST(CVI22DEventTest, ALengthZeroCommandRunsInExactlyOnePass) {
  cVI2_2DEvent event(nullptr, 9);
  auto* pPoint = new ScriptedAni(10.0f, 0.0f);
  event.AddCommand(new ScriptedAni(0.0f, 20.0f));
  event.AddCommand(pPoint);
  event.SetActive(true);
  // The updates cover times 0 to 19, so the point at 10 is approached, met and passed. One
  // recorded run shows that neither the step before nor the step after counts it again.
  for (int i = 0; i < 20; ++i) event.Update(1.0f);
  EXPECT_EQ(pPoint->m_Runs, (std::vector<float>{10.0f}));
}

TEST(CVI22DEventTest, ALowerEventThatFinishesStopsThePassForTheHigherOnes) {
  cVI2_2DEventSys table(nullptr);
  table.GetOrCreateEvent(3);  // no commands: finishes in its first step
  cVI2_2DEvent* pHigh = table.GetOrCreateEvent(9);
  pHigh->AddCommand(new ScriptedAni(0.0f, 10.0f));
  table.StartEvent(0.0f, 3);
  table.StartEvent(0.0f, 9);
  // Event 3 ends at once with answer 4, and that ends the whole pass, so event 9 has not moved
  // although it is active. By the next pass event 3 is inactive and event 9 gets its step from 0
  // to 1.
  EXPECT_EQ(table.UpdateEvents(1.0f), 4);
  EXPECT_EQ(pHigh->GetTime(), 0.0f);
  EXPECT_EQ(table.UpdateEvents(1.0f), 1);
  EXPECT_EQ(pHigh->GetTime(), 1.0f);
}

TEST(CVI22DEventTest, StartingWithTheKeepTimeOnlyActivates) {
  cVI2_2DEventSys table(nullptr);
  cVI2_2DEvent* pEvent = table.GetOrCreateEvent(9);
  pEvent->SetTimes(7.0f, 6.0f);
  // The time of 7 set beforehand has to survive this start. The later start with 0 shows that an
  // ordinary value does overwrite it.
  table.StartEvent(cVI2_2DEventSys::kKeepTime, 9);
  EXPECT_TRUE(pEvent->IsActive());
  EXPECT_EQ(pEvent->GetTime(), 7.0f);
  table.StartEvent(0.0f, 9);
  EXPECT_EQ(pEvent->GetTime(), 0.0f);
  // Types outside the table are refused.
  EXPECT_EQ(table.GetOrCreateEvent(0), nullptr);
  EXPECT_EQ(table.GetOrCreateEvent(83), nullptr);
  // There is nothing to compare here: the call passes by returning without having found a slot.
  table.StartEvent(0.0f, 83);
}

TEST(CVI22DEventTest, EventsLoadIntoTheSlotOfTheirTypeAndUnknownCommandsAreDropped) {
  Json::Value block;
  // The key "5" is just a position in the file. The slot comes from m_event_type, which is why
  // HandlerGet(5) finds nothing and HandlerGet(9) finds the event.
  Json::Value& event = block["list"]["5"];
  event["m_event_type"] = 9;
  event["m_editor_name"] = "Flash";
  event["loopMax"] = 3;
  event["list"]["0"]["aniType"] = VI2UI_TYPE_ANI_BLOCKPLATFORM;
  event["list"]["0"]["m_time_start"] = 1.0;
  event["list"]["0"]["m_length"] = 4.0;
  event["list"]["1"]["aniType"] = 7777;  // no such command
  event["list"]["2"]["aniType"] = VI2UI_TYPE_ANI_CLOSETAB;
  event["list"]["2"]["m_uTabGroup"] = 3;
  event["list"]["9"]["aniType"] = VI2UI_TYPE_ANI_CLOSETAB;  // beyond loopMax
  // An event whose type is outside the table is skipped.
  block["list"]["6"]["m_event_type"] = 200;
  cVI2_2DEventSys table(nullptr);
  // The load reports success even though one command and one event are dropped along the way.
  EXPECT_TRUE(table.LoadJSON(block));
  EXPECT_EQ(table.HandlerGet(5), nullptr);
  cVI2_2DEvent* pEvent = table.HandlerGet(9);
  ASSERT_NE(pEvent, nullptr);
  ASSERT_EQ(pEvent->GetCommands().size(), 2u);
  EXPECT_EQ(pEvent->GetLength(), 5u);
  EXPECT_EQ(pEvent->Describe(), "ON USER 1 --> [Flash]");
  // Dropping the unknown entry closes the gap, so the command stored at position 2 is now at index
  // 1. The cast depends on that order.
  EXPECT_EQ(static_cast<cVI2_2DAni_CloseTab*>(pEvent->GetCommands()[1])->m_uTabGroup, 3u);

  // Saved and loaded again, the table is the same.
  Json::Value saved;
  table.SaveJSON(saved);
  // Saving writes the event under its type, "9", not under the key it was loaded from. The saved
  // block therefore differs from the first input, and the round trip compares two saves instead.
  EXPECT_EQ(saved["list"]["9"]["list"]["0"]["aniType"].asInt(), VI2UI_TYPE_ANI_BLOCKPLATFORM);
  cVI2_2DEventSys copy(nullptr);
  copy.LoadJSON(saved);
  Json::Value again;
  copy.SaveJSON(again);
  EXPECT_EQ(saved, again);
}

TEST(CVI22DEventTest, ASecondEventOfOneTypeReplacesTheFirst) {
  Json::Value block;
  Json::Value& first = block["list"]["5"];
  first["m_event_type"] = 9;
  first["loopMax"] = 1;
  first["list"]["0"]["aniType"] = VI2UI_TYPE_ANI_BLOCKPLATFORM;
  first["list"]["0"]["m_length"] = 4.0;
  block["list"]["7"]["m_event_type"] = 9;
  block["list"]["7"]["m_editor_name"] = "Later";
  cVI2_2DEventSys table(nullptr);
  {
    QebAssertCapture asserts;
    table.LoadJSON(block);
    // The clash is reported through an assert, but loading carries on and the later event takes
    // the slot.
    EXPECT_TRUE(asserts.HasExpression("HandlerGet( messType ) == NULL"));
  }
  const cVI2_2DEvent* pEvent = table.HandlerGet(9);
  ASSERT_NE(pEvent, nullptr);
  EXPECT_EQ(pEvent->GetEditorName(), "Later");
  // Replacement is complete, not a merge: the first event's command and its length of 4 are gone.
  EXPECT_TRUE(pEvent->GetCommands().empty());
  EXPECT_EQ(pEvent->GetLength(), 0u);
}

TEST(CVI22DEventTest, AHugeLoopMaxVisitsOnlyThePresentEntries) {
  Json::Value value;
  value["m_event_type"] = 9;
  // Counting up to this limit would mean about two billion lookups, so the loader has to go by the
  // keys that exist. They still come out in numeric order, 12 before 4000.
  value["loopMax"] = 2147483647;
  value["list"]["4000"]["aniType"] = 8009;  // a move
  value["list"]["12"]["aniType"] = VI2UI_TYPE_ANI_BLOCKPLATFORM;
  value["list"]["012"]["aniType"] = VI2UI_TYPE_ANI_BLOCKPLATFORM;  // not a position
  cVI2_2DEvent event(nullptr, 0);
  EXPECT_TRUE(event.LoadJSON(value));
  ASSERT_EQ(event.GetCommands().size(), 2u);
  EXPECT_EQ(event.GetCommands()[0]->GetAniType(), VI2UI_TYPE_ANI_BLOCKPLATFORM);
  EXPECT_EQ(event.GetCommands()[1]->GetAniType(), VI2UI_TYPE_ANI_MOVE);
  // The type read from the block replaces the 0 given to the constructor.
  EXPECT_EQ(event.GetType(), 9u);
}

TEST(CVI22DEventTest, ANewCommandHasItsDefaultsAndItsWindowTruncates) {
  cVI2_2DAni_BlockPlatform command;
  EXPECT_EQ(command.GetStartTime(), 0.0f);
  EXPECT_EQ(command.GetLength(), 0.0f);
  EXPECT_TRUE(command.GetEditorActive());
  // A length of 0 is inactive at any time tested here, yet an event runs such a command once, so
  // Update cannot rely on this check alone.
  EXPECT_FALSE(command.IsActiveAt(0.0f));
  EXPECT_FALSE(command.IsActiveAt(100.0f));
  command.SetWindow(10.0f, 5.0f);
  // Time 3 lies before the start at 10 and still counts as active, while 15, the start plus the
  // length, is already outside.
  for (float t : {3.0f, 10.0f, 12.5f, 14.99f}) EXPECT_TRUE(command.IsActiveAt(t)) << t;
  for (float t : {15.0f, 20.0f}) EXPECT_FALSE(command.IsActiveAt(t)) << t;
  // Save and load keep the window and the flag; "aniType" is the type number.
  command.SetEditorActive(false);
  command.m_bPS4 = true;
  Json::Value value;
  command.SaveJSON(value);
  EXPECT_EQ(value["aniType"].asInt(), 8049);
  cVI2_2DAni_BlockPlatform loaded;
  loaded.LoadJSON(value);
  EXPECT_EQ(loaded.GetStartTime(), 10.0f);
  EXPECT_EQ(loaded.GetLength(), 5.0f);
  EXPECT_FALSE(loaded.GetEditorActive());
  EXPECT_TRUE(loaded.m_bPS4);
  // Clone hands back a raw pointer that the caller must delete, hence the unique_ptr.
  std::unique_ptr<cVI2_2DAni> pClone(loaded.Clone());
  EXPECT_TRUE(static_cast<cVI2_2DAni_BlockPlatform*>(pClone.get())->m_bPS4);
  EXPECT_EQ(pClone->GetLength(), 5.0f);
}

TEST(CVI22DEventTest, EasedValuesFollowTheTrapezoidAndNeverDivideByZero) {
  EasedAni command;
  command.SetWindow(0.0f, 50.0f);
  float af[3];
  ASSERT_TRUE(command.GetVec3At(25.0f, af));
  EXPECT_FLOAT_EQ(af[0], 50.0f);
  ASSERT_TRUE(command.GetVec3At(60.0f, af));
  // Times outside the window are clamped: 60 gives the end value and -1 gives the start value.
  EXPECT_FLOAT_EQ(af[0], 100.0f);
  ASSERT_TRUE(command.GetVec3At(-1.0f, af));
  EXPECT_FLOAT_EQ(af[0], 0.0f);
  // Eased in and out over 100: D = 80, at x = 10 the value is 2.5 v.
  command.SetWindow(0.0f, 100.0f);
  command.m_fIn = 0.2f;
  command.m_fOut = 0.8f;
  ASSERT_TRUE(command.GetVec3At(10.0f, af));
  // The ramps take 20 each and full speed lasts 60, so the distance is 10 + 60 + 10 = 80. At 10,
  // halfway up the first ramp, the distance covered is 10 * 10 / (2 * 20) = 2.5, which scales to
  // 3.125 of 100.
  EXPECT_NEAR(af[0], 2.5f * 100.0f / 80.0f, 1e-4f);
  // A window of length 0, or fractions that leave no duration: the end value.
  command.SetWindow(10.0f, 0.0f);
  ASSERT_TRUE(command.GetVec3At(10.0f, af));
  EXPECT_EQ(af[0], 100.0f);
  command.SetWindow(0.0f, 10.0f);
  // By the same sum these fractions cancel out over a window of 10: 5 - 10 + 5 = 0. Dividing by
  // that must be avoided, so the position falls back to the end value while the rate reports
  // false.
  command.m_fIn = 1.0f;
  command.m_fOut = 0.0f;
  ASSERT_TRUE(command.GetVec3At(5.0f, af));
  EXPECT_EQ(af[0], 100.0f);
  float afRate[3] = {1.0f, 1.0f, 1.0f};
  EXPECT_FALSE(command.GetVec3Rate(afRate));
  // No family: no value.
  cVI2_2DAni plain;
  EXPECT_FALSE(plain.GetVec3At(1.0f, af));
}

class CVI22DEventSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dropping any instance left by an earlier test gives each test a fresh system before the
    // scene and its item are made.
    cVI2_2DSystem::DestroyInstance();
    cVI2_2DSystem::GetInstance();
    m_Scene.Initialise(0);
    m_pItem = m_Scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, 2).ToU32(), 0);
  }
  void TearDown() override {
    // The scene is a member and is destroyed after TearDown, when the system is already gone, so
    // its items are released here first.
    m_Scene.Clear();
    cVI2_2DSystem::DestroyInstance();
  }
  cVI2_2DScene m_Scene;
  cVI2_2DP* m_pItem = nullptr;
};

TEST_F(CVI22DEventSceneTest, BlockPlatformRewindsOnlyWithThePCFlag) {
  cVI2_2DEvent* pEvent = m_pItem->GetOrCreateEventSystem()->GetOrCreateEvent(9);
  auto* pBlock = static_cast<cVI2_2DAni_BlockPlatform*>(pEvent->CreateCommand(VI2UI_TYPE_ANI_BLOCKPLATFORM));
  pBlock->SetWindow(0.0f, 10.0f);
  // The other three platform flags are set first to show that they have no effect: time goes on
  // from 3 to 4. Adding m_bPC then gives the same result as the rewind code.
  pBlock->m_bOSX = pBlock->m_bPS4 = pBlock->m_bLINUX = true;
  m_pItem->GetEventSystem()->StartEvent(3.0f, 9);
  EXPECT_EQ(pEvent->Update(1.0f), 1);
  EXPECT_EQ(pEvent->GetTime(), 4.0f);
  pBlock->m_bPC = true;
  EXPECT_EQ(pEvent->Update(1.0f), 4);
  EXPECT_FALSE(pEvent->IsActive());
  EXPECT_EQ(pEvent->GetTime(), 0.0f);
}

TEST_F(CVI22DEventSceneTest, CloseTabOrContinueGoesOnWhenNoTabIsOpen) {
  cVI2_2DEvent* pEvent = m_pItem->GetOrCreateEventSystem()->GetOrCreateEvent(41);
  pEvent->CreateCommand(VI2UI_TYPE_ANI_CLOSETABORCONTINUE)->SetWindow(0.0f, 0.0f);
  auto* pNext = new ScriptedAni(0.0f, 2.0f);
  // This command also gives the event a length of 2, so the first update answers 1 instead of
  // finishing the event.
  pEvent->AddCommand(pNext);
  m_pItem->GetEventSystem()->StartEvent(0.0f, 41);
  EXPECT_EQ(pEvent->Update(1.0f), 1);
  EXPECT_EQ(pNext->m_Runs.size(), 1u);  // the next command ran in the same pass
}

TEST_F(CVI22DEventSceneTest, AnItemCopyClonesItsTimelines) {
  cVI2_2DEvent* pEvent = m_pItem->GetOrCreateEventSystem()->GetOrCreateEvent(6);
  pEvent->CreateCommand(VI2UI_TYPE_ANI_CLOSETAB)->SetWindow(1.0f, 2.0f);
  // The source is running when it is copied, which gives the inactive check on the copy its
  // meaning.
  pEvent->SetActive(true);
  cVI2_2DEventSys copy(nullptr);
  copy.CopyEvents(*m_pItem->GetEventSystem());
  cVI2_2DEvent* pCopy = copy.HandlerGet(6);
  ASSERT_NE(pCopy, nullptr);
  EXPECT_FALSE(pCopy->IsActive());
  ASSERT_EQ(pCopy->GetCommands().size(), 1u);
  // The cloned command must point at the copied event; keeping the source as its owner would tie
  // the copy to another timeline.
  EXPECT_EQ(pCopy->GetCommands()[0]->GetOwner(), pCopy);
  EXPECT_EQ(pCopy->GetLength(), 3u);
}

}  // namespace cVI2_2DEventTestCases
