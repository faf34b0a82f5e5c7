// The querists' comparison, their files and the answers they give about ids
// that name nothing or name a world node.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <limits>
#include <memory>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "game/levelscript/ES_AvatarsQuerists.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/levelscript/LevelScriptTestSupport.h"

namespace {

// Exercises the querists as conditions: GetValue gives an answer as a float, and Execute tells
// whether that answer passes the chosen operator, which completes the event. Make puts the
// operator index into the file entry beside the arguments, so both go through the same reading
// path as a world file. Objects are registered by plain address, and most ids are left without one
// to pin down the answer for a missing entity. The trigger tests also depend on order, since a
// querist hears messages only between Activate and Deactivate.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ES_AvatarsQueristsTest : public lstest::LevelScriptTest {
 protected:

  // A querist of the registry with its arguments and operator read from a
  // file entry.
  template <class T>
  std::unique_ptr<T> Make(uint16_t uIndex, const Json::Value& args = Json::Value(), int32_t iOperator = 0) {
    // The operator is stored in a member of its own, not among the named arguments, so it travels
    // as an extra. The default 0 is also what a file without the member yields.
    Json::Value extra;
    extra["ES_QueristFunction"]["operatorFunctionIndex"] = iOperator;
    return lstest::Make<T>(ES_Types::ES_TYPE_FUNC_QUERIST, uIndex, args, extra);
  }
  static uint32_t Id(uint16_t uType, uint16_t uIndex) { return XID(uType, uIndex).ToU32(); }

};

// A comparison with not-a-number is false for the first three operators and true for "Different
// Than", even for not-a-number against itself. Rewriting one through its opposite, such as "Less
// Than" as not (a >= b), would break these rows.
TEST_F(ES_AvatarsQueristsTest, TheFourOperatorsAndTheirNotANumberRules) {
  struct Row {
    int32_t iOperator;
    const char* pszName;
    float a, b;
    bool bExpected;
  } const rows[] = {
      {0, "Greater Than", 2, 1, true},    {0, "Greater Than", 1, 1, false}, {0, "Greater Than", kNaN, 1, false},
      {1, "Equal To", 1, 1, true},        {1, "Equal To", kNaN, kNaN, false}, {2, "Less Than", 0, 1, true},
      {2, "Less Than", kNaN, 1, false},   {3, "Different Than", 0, 1, true}, {3, "Different Than", 1, 1, false},
      {3, "Different Than", kNaN, kNaN, true},
  };
  for (const Row& r : rows) {
    const ES_QueriestOperator* p = ES_QueriestOperators::Get(r.iOperator);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetName().c_str(), r.pszName);
    EXPECT_EQ(p->Compare(r.a, r.b), r.bExpected) << r.pszName << " " << r.a << " " << r.b;
  }
  // The table holds indices 0 to 3. Both neighbours give null, which callers must check before
  // comparing.
  EXPECT_EQ(ES_QueriestOperators::Get(-1), nullptr);
  EXPECT_EQ(ES_QueriestOperators::Get(4), nullptr);
}

TEST_F(ES_AvatarsQueristsTest, TheOperatorIsWrittenUnsignedAndReadSignedWithZeroWhenMissing) {
  auto p = Make<ES_IsValidEntity>(19, Json::Value(), 2);
  ASSERT_NE(p, nullptr);
  Json::Value out;
  p->SerialiserOut(out);
  EXPECT_TRUE(out["ES_QueristFunction"]["operatorFunctionIndex"].isUInt());
  EXPECT_EQ(out["ES_QueristFunction"]["operatorFunctionIndex"].asUInt(), 2u);
  // Written unsigned, -1 becomes 4294967295, the same 32 bits.
  p->SetOperatorIndex(-1);
  p->SerialiserOut(out);
  EXPECT_EQ(out["ES_QueristFunction"]["operatorFunctionIndex"].asUInt(), 0xFFFFFFFFu);

  Json::Value in;
  in["ES_QueristFunction"]["operatorFunctionIndex"] = -3;
  p->SerialiserIn(in);
  EXPECT_EQ(p->GetOperatorIndex(), -3);
  // A missing member resets the operator to 0; the -3 read just before is not kept.
  p->SerialiserIn(Json::Value());
  EXPECT_EQ(p->GetOperatorIndex(), 0);
}

TEST_F(ES_AvatarsQueristsTest, AnOperatorOutsideTheTableNeverCompletesAndIsReportedOnce) {
  // "Is Valid Entity" of nothing answers 0: "Less Than" 1 would complete.
  for (int32_t iOperator : {4, -1, 1000}) {
    // Clearing before Make means the single report counted below covers the reading and both runs.
    // Each pass makes a new querist, which reports anew.
    m_Asserts.Clear();
    auto p = Make<ES_IsValidEntity>(19, Json::Value(), iOperator);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Execute());
    EXPECT_FALSE(p->Execute());
    EXPECT_EQ(m_Asserts.Count(), 1u) << iOperator;
  }
}

TEST_F(ES_AvatarsQueristsTest, IdsThatNameNothing) {
  Json::Value nobody;
  nobody["ID"] = Id(ES_Types::GAME_CRATE, 77);
  // "Check Health": nothing there counts as health 0.
  Json::Value health = nobody;
  health["Health"] = 0.0f;
  // The health querist's answer is not the health itself. With the argument 0, "Equal To" fails
  // although nothing counts as health 0, while "Greater Than" holds, so the answer lies above what
  // it is compared with. With the argument 5 the answer is 0.
  EXPECT_FALSE(Make<ES_HealthQuerist>(2, health, 1)->Execute());
  EXPECT_TRUE(Make<ES_HealthQuerist>(2, health, 0)->Execute());
  health["Health"] = 5.0f;
  EXPECT_EQ(Make<ES_HealthQuerist>(2, health)->GetValue(), 0.0f);
  // "Is Dead" and "Is Going To Die" answer yes, "Is Valid Entity" no.
  EXPECT_EQ(Make<ES_IsDeadQuerist>(6, nobody)->GetValue(), 1.0f);
  EXPECT_EQ(Make<ES_IsGoingToDieQuerist>(11, nobody)->GetValue(), 1.0f);
  EXPECT_EQ(Make<ES_IsValidEntity>(19, nobody)->GetValue(), 0.0f);
  // The position querists answer 1: "Greater Than" 0 completes.
  Json::Value position = nobody;
  position["XPosition"] = 0.0f;
  EXPECT_TRUE(Make<ES_CheckXPositionQueriest>(17, position)->Execute());
  EXPECT_EQ(Make<ES_CheckYPositionQueriest>(18, nobody)->GetValue(), 1.0f);
  // Checked before the creature querists run, so the two reports counted later belong to them
  // alone.
  EXPECT_EQ(m_Asserts.Count(), 0u);
  // The creature querists report the missing entity.
  EXPECT_EQ(Make<ES_InVehicleQuerist>(7, nobody)->GetValue(), 0.0f);
  EXPECT_EQ(Make<ES_HasEquipped>(12, nobody)->GetValue(), 0.0f);
  EXPECT_EQ(m_Asserts.Count(), 2u);
  EXPECT_TRUE(m_Asserts.HasExpression("entity"));
}

// Yes is 1, no is 0, and the operator compares the answer with 1. "Greater Than" can never hold,
// as neither 1 > 1 nor 0 > 1 is true, and it is the operator a file gets when it names none. Of
// the others, 1 == 1, 0 < 1 and 0 != 1 complete.
TEST_F(ES_AvatarsQueristsTest, AYesNoQueristLeftOnGreaterThanNeverCompletes) {
  Json::Value nobody;
  nobody["ID"] = Id(ES_Types::GAME_ZARN, 0);
  auto pDead = Make<ES_IsDeadQuerist>(6, nobody);
  EXPECT_EQ(pDead->GetValue(), 1.0f);
  EXPECT_FALSE(pDead->Execute());
  // Yes completes "Equal To"; no completes "Less Than" and "Different Than".
  EXPECT_TRUE(Make<ES_IsDeadQuerist>(6, nobody, 1)->Execute());
  EXPECT_TRUE(Make<ES_IsValidEntity>(19, nobody, 2)->Execute());
  EXPECT_TRUE(Make<ES_IsValidEntity>(19, nobody, 3)->Execute());
}

TEST_F(ES_AvatarsQueristsTest, AnIdWithoutTypeButWithAnObjectIsReportedAndAnswersZero) {
  int32_t iSomething = 3;
  // The registry takes a bare address, and only the id's type tells what it points to. With type 0
  // a querist cannot know how to read the object, here a plain int, so it must not touch it.
  ES_System::GetInstance()->GetEntityManager().RegisterEntity(XID(0, 9), &iSomething);
  Json::Value typeless;
  typeless["ID"] = Id(0, 9);
  EXPECT_EQ(Make<ES_IsDeadQuerist>(6, typeless)->GetValue(), 0.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("0"));
  EXPECT_EQ(Make<ES_CheckXPositionQueriest>(17, typeless)->GetValue(), 0.0f);
  EXPECT_EQ(m_Asserts.Count(), 2u);
  // This querist asks only whether an object is registered, so the missing type does not matter to
  // it.
  EXPECT_EQ(Make<ES_IsValidEntity>(19, typeless)->GetValue(), 1.0f);
}

TEST_F(ES_AvatarsQueristsTest, ADelayOfZeroHasPassedAtOnceAndReadsMinusOneAfterwards) {
  Json::Value args;
  args["DelayTime"] = 0.0f;
  auto p = Make<ES_DelayQuerist>(5, args);
  EXPECT_TRUE(p->ChainsNext());
  // No update runs between Activate and Execute, so a delay of 0 needs no time to go by.
  p->Activate();
  EXPECT_TRUE(p->Execute());
  EXPECT_EQ(p->GetDelayTime(), -1.0f);
}

// A trigger node whose messages the test sends.
class TestTrigger : public WS_RSGNodeTrigger {
 public:
  using WS_RSGNodeTrigger::NotifyDelegates;
  // Each call builds a new message that carries only a name, so a querist can recognise it by
  // content but not by address.
  RT_Message Message(const char* pszName) {
    RT_Message m;
    m.SetName(pszName);
    return m;
  }
};

TEST_F(ES_AvatarsQueristsTest, CheckTriggerEventSeesOnlyItsMessageSentAfterActivate) {
  // Declared before the querists, so it is destroyed after them: their destructors still have
  // slots to empty in this node.
  TestTrigger node;
  node.AddRTMessage(node.Message("Opened"));
  node.AddRTMessage(node.Message("Closed"));
  const XID nodeId(ES_Types::WS_TYPE_NODE_TRIGGER, 4);
  ES_System::GetInstance()->GetEntityManager().RegisterEntity(nodeId, &node);
  Json::Value args;
  args["Trigger"] = nodeId.ToU32();
  // Message ids count from 1, so 2 selects the second message added.
  args["MessageID"] = 2;  // "Closed"
  auto p = Make<ES_EventQuerist>(10, args, 1);

  node.NotifyDelegates(node.Message("Closed"));  // before Activate: unheard
  // Activate takes the slot in the node. The message sent before it is not delivered later.
  p->Activate();
  EXPECT_EQ(p->GetDelegateSlot(), 0);
  EXPECT_FALSE(p->Execute());
  node.NotifyDelegates(node.Message("Opened"));
  EXPECT_FALSE(p->Execute());
  node.NotifyDelegates(node.Message("Closed"));
  EXPECT_TRUE(p->Execute());
  // Reading clears it.
  EXPECT_FALSE(p->Execute());
  EXPECT_EQ(m_Asserts.Count(), 0u);

  // Reset keeps the listener; Deactivate empties its slot.
  p->Reset();
  node.NotifyDelegates(node.Message("Closed"));
  // The message sent after Reset was heard but not yet read. Deactivate drops it, and the final
  // Execute must not find it.
  p->Deactivate();
  EXPECT_EQ(p->GetDelegateSlot(), -1);
  node.NotifyDelegates(node.Message("Closed"));
  EXPECT_FALSE(p->Execute());
  // The node's slot is free again: a new listener takes slot 0.
  auto q = Make<ES_EventQuerist>(10, args, 1);
  q->Activate();
  EXPECT_EQ(q->GetDelegateSlot(), 0);
  // No Deactivate comes first. If the destructor left the slot taken, the next listener would not
  // get slot 0.
  q.reset();  // the destructor leaves the slot empty
  auto r = Make<ES_EventQuerist>(10, args, 1);
  r->Activate();
  EXPECT_EQ(r->GetDelegateSlot(), 0);
}

TEST_F(ES_AvatarsQueristsTest, CheckTriggerEventReportsAMissingNodeAndAMessageOutOfRange) {
  Json::Value args;
  args["Trigger"] = Id(ES_Types::WS_TYPE_NODE_TRIGGER, 8);
  args["MessageID"] = 1;
  auto p = Make<ES_EventQuerist>(10, args, 1);
  p->Activate();
  EXPECT_TRUE(m_Asserts.HasExpression("CHECK TRIGGER EVENT IS REFERENCING A NULL TRIGGER NODE"));

  TestTrigger node;
  node.AddRTMessage(node.Message("Only"));
  ES_System::GetInstance()->GetEntityManager().RegisterEntity(XID(ES_Types::WS_TYPE_NODE_TRIGGER, 9), &node);
  // The node has one message, so only id 1 is valid. For 2 the check is 1 < 1; for 0 the unsigned
  // subtraction wraps to a huge number, so one comparison catches both ends.
  for (uint32_t uMessage : {0u, 2u}) {
    m_Asserts.Clear();
    args["Trigger"] = Id(ES_Types::WS_TYPE_NODE_TRIGGER, 9);
    args["MessageID"] = uMessage;
    auto q = Make<ES_EventQuerist>(10, args, 1);
    q->Activate();
    EXPECT_TRUE(m_Asserts.HasExpression("(MessageID - 1) < triggerNode->GetRTMessageCount()")) << uMessage;
    // Nothing the node sends is the one.
    node.NotifyDelegates(node.Message("Only"));
    EXPECT_FALSE(q->Execute());
  }
}

}  // namespace
