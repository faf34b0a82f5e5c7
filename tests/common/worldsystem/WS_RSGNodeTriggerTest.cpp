/*
 * Checks how a trigger node decides whether a probe touches one of its messages, when that message
 * then fires, and who hears of it. The fixture starts the world system with a hand-set clock,
 * places one node and registers a recording delegate. Tests drive the node through two entry
 * points: CheckProbe tests a probe and may fire, while UpdateRuntime advances the bookkeeping
 * between probes. Results are read from the return value and from the recorded names. The order of
 * the two calls matters, because the once, enter and leave messages depend on what was touched in
 * earlier updates.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The clock, in seconds. It is a global because the world system takes a plain function pointer,
// so SetUp has to set it back to zero for each test.
float s_fTriggerTestTime = 0.0f;
float TriggerTestTime() { return s_fTriggerTestTime; }

// Keeps the names in firing order, so a test can check both which message fired and how often.
struct TriggerTestDelegate : WS_TriggeredDelegate {
  std::vector<std::string> fired;
  void OnTriggered(const RT_Message& message) override { fired.push_back(message.m_Name); }
};

// x and y are the probe's centre. The memset leaves the remaining fields zero, so the size comes
// from right and bottom alone; bottom is negative because y points up. The default gives a 10 x 10
// square.
WS_TriggerProbe TriggerTestProbe(float x, float y, int32_t iType = 1, float fSize = 10.0f) {
  WS_TriggerProbe probe;
  std::memset(&probe, 0, sizeof(probe));
  probe.x = x;
  probe.y = y;
  probe.right = fSize;
  probe.bottom = -fSize;
  probe.shape = WS_PROBE_RECT;
  probe.entityType = iType;
  return probe;
}

// The box is relative to the node: 40 x 40 around it. For the fixture's node at (100, 50) it spans
// 80 to 120 in x and 30 to 70 in y.
RT_Message TriggerTestMessage(const char* pszName, uint32_t uType, int32_t iEntity = 0) {
  RT_Message message;
  message.SetName(pszName);
  message.m_BoundingBox = {-20.0f, 20.0f, 20.0f, -20.0f};
  message.m_MessageType = uType;
  message.m_eEntityType = iEntity;
  return message;
}

class WS_RSGNodeTriggerTest : public ::testing::Test {
 protected:
  // The world system and its clock are set up before the node gets its first update, and the node
  // is placed before that update. The delegate added last takes slot 0, which the delegate test
  // counts on.
  void SetUp() override {
    s_fTriggerTestTime = 0.0f;
    WS_System* pWorld = WS_System::GetInstance();
    pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
    pWorld->SetAbsoluteTimeProvider(&TriggerTestTime);
    trigger.SetPosition2D(100.0f, 50.0f);
    trigger.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);
    trigger.AddDelegate(&fired);
  }
  // Drops the singleton with its mode and clock, so the next SetUp does not inherit them. The
  // trigger member is destroyed later, with the fixture.
  void TearDown() override { WS_System::DestroyInstance(); }
  // One runtime pass, then the probe (as the runtime scene graph orders
  // them).
  bool Step(bool bTouch, const WS_TriggerProbe& probe) {
    // With bTouch false the && skips CheckProbe, so the pass goes by without any test and the
    // result is false.
    trigger.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);
    return bTouch && trigger.CheckProbe(probe);
  }
  WS_RSGNodeTrigger trigger;
  TriggerTestDelegate fired;
  const WS_TriggerProbe onNode = TriggerTestProbe(100.0f, 50.0f);
};

TEST(WS_MessageHashTest, TakesBytesAsUnsignedFrom5381) {
  EXPECT_EQ(WS_MessageHash(""), 5381u);
  EXPECT_EQ(WS_MessageHash("a"), (5381u * 33u) ^ 0x61u);
  // A byte of 0x80 or more is not sign-extended (the GUI's hash is).
  EXPECT_EQ(WS_MessageHash("\x80"), (5381u * 33u) ^ 0x80u);
  // Two bytes show the order of the steps: multiply by 33 first, then xor the byte, for each byte
  // in turn.
  EXPECT_EQ(WS_MessageHash("\xFF\x01"), (((5381u * 33u) ^ 0xFFu) * 33u) ^ 0x01u);
}

TEST_F(WS_RSGNodeTriggerTest, AProbeFiresOnlyTheFirstOfTwoTouchedAlwaysMessages) {
  trigger.AddRTMessage(TriggerTestMessage("first", RT_Message::kAlways));
  trigger.AddRTMessage(TriggerTestMessage("second", RT_Message::kAlways));
  // Both messages qualify, so the result depends on list order: the first one to fire ends the
  // probe.
  EXPECT_TRUE(trigger.CheckProbe(onNode));
  EXPECT_EQ(fired.fired, std::vector<std::string>{"first"});
  // Far away: no touch, nothing fires.
  EXPECT_FALSE(trigger.CheckProbe(TriggerTestProbe(400.0f, 50.0f)));
  EXPECT_EQ(fired.fired.size(), 1u);
}

TEST_F(WS_RSGNodeTriggerTest, EntityTypesFilterProbes) {
  struct Case {
    int32_t iMessage;
    int32_t iProbe;
    bool bFires;
  };
  // A type of 0 on either side accepts the other, as in 0/3 and 1/0. When both are set, 1/1 fires
  // while 1/2 and 4/1 do not.
  const Case kCases[] = {{0, 3, true}, {1, 2, false}, {1, 0, true}, {1, 1, true}, {4, 1, false}};
  for (const Case& c : kCases) {
    // A new node for each case keeps earlier messages out. It has no delegate, which shows that
    // CheckProbe reports a firing even when nobody listens.
    WS_RSGNodeTrigger node;
    node.SetPosition2D(0.0f, 0.0f);
    node.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);
    node.AddRTMessage(TriggerTestMessage("m", RT_Message::kAlways, c.iMessage));
    EXPECT_EQ(node.CheckProbe(TriggerTestProbe(0.0f, 0.0f, c.iProbe)), c.bFires)
        << "message type " << c.iMessage << ", probe type " << c.iProbe;
  }
}

TEST_F(WS_RSGNodeTriggerTest, OnceFiresOncePerStretchOfTouching) {
  trigger.AddRTMessage(TriggerTestMessage("once", RT_Message::kOnce));
  EXPECT_TRUE(Step(true, onNode));
  // The probe still touches, but the message was also tested in the pass before, so this counts as
  // the same stretch.
  EXPECT_FALSE(Step(true, onNode));
  EXPECT_FALSE(Step(true, onNode));
  // One update without a test: the message was still tested in the
  // previous one; after a second it fires again.
  Step(false, onNode);
  Step(false, onNode);
  EXPECT_TRUE(Step(true, onNode));
}

TEST_F(WS_RSGNodeTriggerTest, ChangedRemembersTwentyProbesThenStartsAgain) {
  trigger.AddRTMessage(TriggerTestMessage("changed", RT_Message::kChanged));
  EXPECT_TRUE(trigger.CheckProbe(onNode));
  EXPECT_FALSE(trigger.CheckProbe(onNode));
  // With onNode these 19 make twenty distinct probes. The last sits at 109.5, well inside the area
  // that ends at 120, so each one touches and fires merely for being new. Storing the twentieth
  // empties the ring at once, hence the count of 0.
  for (int32_t i = 1; i < 20; ++i) EXPECT_TRUE(trigger.CheckProbe(TriggerTestProbe(100.0f + i * 0.5f, 50.0f)));
  EXPECT_EQ(trigger.GetSeenProbeCount(), 0u);
  // The ring was emptied: the 21st distinct probe fires, then the first
  // fires again.
  EXPECT_TRUE(trigger.CheckProbe(TriggerTestProbe(90.0f, 50.0f)));
  EXPECT_TRUE(trigger.CheckProbe(onNode));
}

TEST_F(WS_RSGNodeTriggerTest, TimerFiresAtMostOncePerReloadTime) {
  RT_Message timer = TriggerTestMessage("timer", RT_Message::kTimer);
  // In milliseconds, while the clock runs in seconds.
  timer.m_ReloadTime = 500.0f;
  trigger.AddRTMessage(timer);
  // The wait runs from the last firing, not on a fixed grid. After firing at 0.6 s, 1.05 s is only
  // 450 ms later and stays silent, although a 500 ms grid would have passed 1.0 s; 1.2 s is 600 ms
  // later and fires. The first wait counts from 0, so 0.25 s is too early.
  const float kTimes[] = {0.25f, 0.6f, 0.9f, 1.05f, 1.2f, 1.5f, 1.8f};
  const bool kFires[] = {false, true, false, false, true, false, true};
  for (size_t i = 0; i < std::size(kTimes); ++i) {
    s_fTriggerTestTime = kTimes[i];
    EXPECT_EQ(trigger.CheckProbe(onNode), kFires[i]) << "at " << kTimes[i] << " s";
  }
}

TEST_F(WS_RSGNodeTriggerTest, OnLeaveFiresOnTheEighteenthUntouchedUpdate) {
  trigger.AddRTMessage(TriggerTestMessage("enter", RT_Message::kOnEnter));
  trigger.AddRTMessage(TriggerTestMessage("leave", RT_Message::kOnLeave));
  EXPECT_TRUE(trigger.CheckProbe(onNode));
  EXPECT_EQ(fired.fired, std::vector<std::string>{"enter"});
  trigger.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);  // takes the touch
  for (int32_t i = 1; i <= 16; ++i) trigger.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);
  // A touch before the 17th untouched update restarts the count.
  EXPECT_FALSE(trigger.CheckProbe(onNode)) << "no second enter while touched";
  trigger.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);
  // Together with the 16 before, 33 untouched updates have now passed without a leave, since the
  // touch in between started the count afresh.
  for (int32_t i = 1; i <= 17; ++i) trigger.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);
  EXPECT_EQ(fired.fired.size(), 1u);
  EXPECT_TRUE(trigger.IsTouched());
  // The leave comes out of UpdateRuntime rather than CheckProbe, as no probe is there to cause it.
  trigger.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f);
  EXPECT_EQ(fired.fired, (std::vector<std::string>{"enter", "leave"}));
  EXPECT_FALSE(trigger.IsTouched());
  // Left: the next touch enters again.
  EXPECT_TRUE(trigger.CheckProbe(onNode));
  EXPECT_EQ(fired.fired.back(), "enter");
}

TEST_F(WS_RSGNodeTriggerTest, ADestroyingMessageFiresOnceUntilReset) {
  RT_Message destroy = TriggerTestMessage("boom", RT_Message::kAlways);
  destroy.m_bDestroy = true;
  trigger.AddRTMessage(destroy);
  EXPECT_TRUE(trigger.CheckProbe(onNode));
  EXPECT_TRUE(trigger.IsDestroyed());
  // An always message would fire again here; the node's destroyed state is what stops it.
  EXPECT_FALSE(trigger.CheckProbe(onNode));
  // Disabled as well, so that the reset is seen to clear both states.
  trigger.SetDisabled(true);
  trigger.ResetRuntime();
  EXPECT_FALSE(trigger.IsDisabled());
  EXPECT_TRUE(trigger.CheckProbe(onNode));
}

TEST_F(WS_RSGNodeTriggerTest, DelegatesKeepOneSlotEachAndTwentyAtMost) {
  // SetUp already added this delegate, so adding it again returns its old slot instead of taking a
  // second one.
  EXPECT_EQ(trigger.AddDelegate(&fired), 0);
  TriggerTestDelegate others[20];
  // These take slots 1 to 19 and, with the fixture's delegate in slot 0, fill the table.
  for (int32_t i = 0; i < 19; ++i) EXPECT_EQ(trigger.AddDelegate(&others[i]), i + 1);
  QebAssertCapture asserts;
  EXPECT_EQ(trigger.AddDelegate(&others[19]), -1);
  EXPECT_TRUE(asserts.HasExpression("Reached max number of delegates!"));
  EXPECT_EQ(trigger.AddDelegate(nullptr), -1);
  EXPECT_TRUE(asserts.HasExpression("Null pointer received!"));
  // Removal goes by slot and leaves the others where they are, so the next delegate gets the freed
  // slot 3.
  trigger.RemoveDelegate(3);
  EXPECT_EQ(trigger.AddDelegate(&others[19]), 3);
}

TEST_F(WS_RSGNodeTriggerTest, MessageListEditsKeepOrderAndBounds) {
  QebAssertCapture asserts;
  // The 21st message is refused with an assert and the twenty before it stay.
  for (uint32_t i = 0; i < 21; ++i) trigger.AddRTMessage(TriggerTestMessage(std::to_string(i).c_str(), 0));
  EXPECT_EQ(trigger.GetRTMessageCount(), 20u);
  EXPECT_TRUE(asserts.HasExpression("m_uLastMessageIndex < MAX_MESSAGES"));
  WS_RSGNodeTrigger three;
  for (const char* psz : {"a", "b", "c"}) three.AddRTMessage(TriggerTestMessage(psz, 0));
  three.RemoveRTMessage(0);
  ASSERT_EQ(three.GetRTMessageCount(), 2u);
  EXPECT_EQ(three.GetRTMessageRef(0).m_Name, "b");
  EXPECT_EQ(three.GetRTMessageRef(1).m_Name, "c");
  // Moving the last message down or the first one up changes nothing; neither wraps around.
  three.MoveRTMessageDown(1);
  three.MoveRTMessageUp(0);
  EXPECT_EQ(three.GetRTMessageRef(0).m_Name, "b");
  three.MoveRTMessageDown(0);
  EXPECT_EQ(three.GetRTMessageRef(0).m_Name, "c");
}

TEST_F(WS_RSGNodeTriggerTest, JsonRecomputesNameHashesAndReadsAtMostTwentyMessages) {
  Json::Value node;
  trigger.AddRTMessage(TriggerTestMessage("hello", RT_Message::kChanged, 3));
  ASSERT_TRUE(trigger.SerialiserOut(node));
  // A reference into the document, so the edits below change what SerialiserIn reads.
  Json::Value& message = node["WS_RSGNodeTrigger"]["m_Messages"]["m_Messages[0]"]["RT_Message"];
  EXPECT_EQ(message["m_uNameHash"].asUInt(), WS_MessageHash("hello"));
  // A wrong stored hash shows that reading hashes the name again rather than taking this value.
  message["m_uNameHash"] = 1234u;
  message.removeMember("m_bEnabled");
  // Despite its name this holds the number of messages. 25 is more than the list can take and is
  // cut to 20.
  node["WS_RSGNodeTrigger"]["m_Messages"]["m_uLastMessageIndex"] = 25u;
  WS_RSGNodeTrigger read;
  ASSERT_TRUE(read.SerialiserIn(node));
  EXPECT_EQ(read.GetRTMessageCount(), 20u);
  const RT_Message& back = read.GetRTMessageRef(0);
  EXPECT_EQ(back.m_uNameHash, WS_MessageHash("hello"));
  EXPECT_EQ(back.m_MessageType, RT_Message::kChanged);
  EXPECT_EQ(back.m_eEntityType, 3);
  EXPECT_FALSE(back.m_bEnabled);
  // Messages the file does not hold read as empty ones.
  EXPECT_EQ(read.GetRTMessageRef(5).m_uNameHash, 5381u);
}

TEST_F(WS_RSGNodeTriggerTest, AnAreaTurnedByItsAngleIsTestedExactlyAfterTheQuickTest) {
  // A 10 x 10 area on the node (100, 50) and a 10 x 10 probe whose centre
  // is 9 off in x and y: the squares share a corner; the area turned by
  // 45 degrees is a diamond that keeps clear of it. The quick test passes
  // both; a probe 11.5 away along x fails the quick test even though the
  // turned diamond would reach it.
  RT_Message message = TriggerTestMessage("area", RT_Message::kAlways);
  message.m_BoundingBox = {-5.0f, 5.0f, 5.0f, -5.0f};
  struct Case {
    float fAngle, x, y;
    bool bTouches;
  };
  // The upright area ends at 105 and 55. A probe at (109, 59) has its near corner at (104, 54),
  // inside it, but the diamond reaches only where the x and y offsets add up to about 7.07, and 4
  // + 4 is 8. At 111.5 the probe starts at 106.5: short of the diamond's tip at 107.07, yet past
  // 105, where the quick test on the unturned box stops it.
  const Case kCases[] = {
      {0.0f, 109.0f, 59.0f, true},
      {45.0f, 109.0f, 59.0f, false},
      {45.0f, 111.5f, 50.0f, false},
      {0.0f, 111.5f, 50.0f, false},
  };
  for (const Case& c : kCases) {
    message.m_Angle = c.fAngle;
    // The message is passed in directly and never added to the node, which supplies just the
    // position.
    EXPECT_EQ(trigger.ProbeTouchesRTMessage(TriggerTestProbe(c.x, c.y), message), c.bTouches)
        << c.fAngle << " degrees, probe at " << c.x << ", " << c.y;
  }
}

TEST_F(WS_RSGNodeTriggerTest, AConeTouchesTheAreasAheadOfItsApexWithinItsHalfAngle) {
  // The node stands at (100, 50) with a 40-wide area. A cone's apex comes in
  // landscape rows (world y negated) and its axis in world directions, as
  // the laser strike posts its beam.
  RT_Message message = TriggerTestMessage("beam", RT_Message::kAlways);
  // Callers give the apex in world coordinates and the lambda negates y for the probe; the
  // direction is passed on unchanged. The half angle is in radians.
  const auto cone = [](float fApexX, float fApexY, float fDirX, float fDirY, float fHalfAngle, int32_t iType = 2) {
    WS_TriggerProbe probe = TriggerTestProbe(fApexX, -fApexY, iType);
    probe.shape = WS_PROBE_CONE;
    probe.dirX = fDirX;
    probe.dirY = fDirY;
    probe.angle = fHalfAngle;
    return probe;
  };
  // Sine and cosine of 30 degrees. Going back 800 along (s30, -c30) from the node puts the apex at
  // about (-300, 743), so that axis runs straight through the node; flipping the sign of x leads
  // it away.
  const float s30 = 0.5f, c30 = 0.8660254f;
  struct Case {
    const char* pszWhat;
    WS_TriggerProbe probe;
    bool bTouches;
  };
  // For the cones 500 to the side, the node lies 850 below the apex. A half angle of 0.1 spreads
  // to about 85 there and misses, while 0.7 spreads to about 716 and reaches it.
  const Case kCases[] = {
      {"straight down from above the node", cone(100.0f, 900.0f, 0.0f, -1.0f, 0.1f), true},
      {"straight up from below the node", cone(100.0f, -800.0f, 0.0f, 1.0f, 0.1f), true},
      {"straight down from below the node", cone(100.0f, -800.0f, 0.0f, -1.0f, 0.1f), false},
      {"down from above, 500 to the side", cone(600.0f, 900.0f, 0.0f, -1.0f, 0.1f), false},
      {"down from above, 500 to the side, wide", cone(600.0f, 900.0f, 0.0f, -1.0f, 0.7f), true},
      {"tilted 30 degrees onto the node", cone(100.0f - 800.0f * s30, 50.0f + 800.0f * c30, s30, -c30, 0.05f), true},
      {"tilted 30 degrees the other way", cone(100.0f - 800.0f * s30, 50.0f + 800.0f * c30, -s30, -c30, 0.05f),
       false},
      {"only a corner inside", cone(100.0f + 40.0f, 900.0f, 0.0f, -1.0f, 0.01f), true},
      {"just past the corner", cone(100.0f + 45.0f, 900.0f, 0.0f, -1.0f, 0.001f), false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(trigger.ProbeTouchesRTMessage(c.probe, message), c.bTouches) << c.pszWhat;
  // The message's entity filter applies to cones as to every probe.
  message.m_eEntityType = 1;
  // The cone's default type 2 does not match 1; the same cone with type 0 on the next line does.
  EXPECT_FALSE(trigger.ProbeTouchesRTMessage(cone(100.0f, 900.0f, 0.0f, -1.0f, 0.1f), message));
  EXPECT_TRUE(trigger.ProbeTouchesRTMessage(cone(100.0f, 900.0f, 0.0f, -1.0f, 0.1f, 0), message));
}

}  // namespace
