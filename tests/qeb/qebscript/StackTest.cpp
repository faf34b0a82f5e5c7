/*
 * Checks the script value stack through its return codes, its three positions (sp, bp and ep) and
 * the failure text it leaves in the spool. Each test builds its own Stack, drives it with pushes,
 * pops and frame calls, and reads slots back by absolute index. Frame bookkeeping lives on the
 * same stack as the values, so the expected offsets count those saved slots too. The last two
 * tests send a stack through memory streams: a faithful round trip, then headers whose positions
 * contradict each other.
 */
#include "qeb/qebscript/Stack.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/qeb/qebscript/ScriptFixture.h"
#include "qeb/xbase/QebAssertCapture.h"

using QebScript::NameKey;
using QebScript::Stack;
using QebScript::Value;
using namespace QebScriptTest;

namespace {

class StackTest : public SpoolFixture {};

TEST_F(StackTest, PushPopAndGrowthInStepsOf64) {
  Stack s;
  EXPECT_EQ(s.GetCapacity(), 0u);
  // The 65th push is the first that does not fit into one step of 64, so the capacity ends at 128.
  // Each value equals its slot index, which is why the pop below yields 64.
  for (uint32_t i = 0; i < 65; ++i) ASSERT_EQ(s.Push(i), S_OK);
  EXPECT_EQ(s.GetCapacity(), 128u);
  EXPECT_EQ(s.GetSp(), 65u);
  uint32_t u = 0;
  ASSERT_EQ(s.Pop(u), S_OK);
  EXPECT_EQ(u, 64u);
  ASSERT_EQ(s.AddSp(100), S_OK);  // 164 > 128: grows by 100 rounded up to 128
  EXPECT_EQ(s.GetCapacity(), 256u);
  EXPECT_EQ(s.At(s.GetSp() - 1).GetType(), Value::kType_Undef);
  ASSERT_EQ(s.SubSp(100), S_OK);
  // sp is back at 64 here, so taking off 65 would carry it below zero.
  EXPECT_EQ(s.SubSp(65), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Stack::SubSp : *** FAILURE ***\n\t...stack underflow\n"));
  // A failed typed pop still removes the top.
  s.Push(int32_t(-1));
  uint32_t before = s.GetSp();
  EXPECT_EQ(s.Pop(u), E_FAIL);
  EXPECT_EQ(s.GetSp(), before - 1);
  EXPECT_EQ(s.Push(std::numeric_limits<float>::infinity()), E_FAIL);
}

TEST_F(StackTest, PopUnderflowsAtTheFrameBase) {
  Stack s;
  s.Push(1u);
  s.Push(2u);
  // Slots 0 and 1 hold the values and slot 2 the saved frame index, so bp and sp are both 3. A
  // plain pop must stop here, or it would consume the saved index.
  ASSERT_EQ(s.EnterBp(), S_OK);
  Value v;
  EXPECT_EQ(s.Pop(v), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Stack::Pop : *** FAILURE ***\n\t...stack underflow\n"));
  // bp-relative slots may lie below the frame.
  ASSERT_EQ(s.PushBp(-2), S_OK);
  ASSERT_EQ(s.Pop(v), S_OK);
  EXPECT_EQ(v.RawUint(), 2u);
  // Offset 0 is slot 3, which is already sp and holds nothing. Offset -4 would be slot -1.
  EXPECT_EQ(s.PushBp(0), E_FAIL);
  EXPECT_EQ(s.PushBp(-4), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Stack::Push : *** FAILURE ***\n\t...out-of-bounds bp-relative offset\n"));
  s.Push(true);
  EXPECT_EQ(s.PopBp(5), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Stack::Pop : *** FAILURE ***\n\t...out-of-bounds bp-relative offset\n"));
  s.Push(9u);
  ASSERT_EQ(s.PopBp(-3), S_OK);  // into the first slot
  EXPECT_EQ(s.At(0).RawUint(), 9u);
  ASSERT_EQ(s.LeaveBp(), S_OK);
  EXPECT_EQ(s.GetSp(), 2u);
  EXPECT_EQ(s.GetBp(), 0u);
  EXPECT_EQ(s.LeaveBp(), E_FAIL);
  EXPECT_TRUE(SpoolHas("there is no stack frame to leave"));
}

TEST_F(StackTest, ExceptionBlocksRestoreTheirFrame) {
  Stack s;
  s.Push(7u);
  ASSERT_EQ(s.EnterBp(), S_OK);
  const uint32_t bp = s.GetBp();
  // The block saves two slots: sp goes from 2 to 4 and ep becomes 4. LeaveEp therefore has to end
  // at ep - 2, dropping both inner frames without a LeaveBp for either.
  ASSERT_EQ(s.EnterEp(), S_OK);
  const uint32_t ep = s.GetEp();
  EXPECT_EQ(ep, s.GetSp());
  s.Push(1u);
  ASSERT_EQ(s.EnterBp(), S_OK);
  s.Push(2u);
  ASSERT_EQ(s.EnterBp(), S_OK);
  s.Push(3u);
  ASSERT_EQ(s.LeaveEp(), S_OK);
  EXPECT_EQ(s.GetBp(), bp);
  EXPECT_EQ(s.GetEp(), 0u);
  EXPECT_EQ(s.GetSp(), ep - 2);
  EXPECT_EQ(s.LeaveEp(), E_FAIL);
  EXPECT_TRUE(SpoolHas("there is no exception block to leave"));
}

TEST_F(StackTest, BrokenFramesAreRefused) {
  Stack s;
  s.Push(1u);
  ASSERT_EQ(s.EnterBp(), S_OK);
  s.PushBp(-1);
  s.Push(50u);
  // Offset -1 is slot 1, where EnterBp saved the old index. The 50 written there lies above the
  // whole stack, so it cannot be an earlier frame base.
  ASSERT_EQ(s.PopBp(-1), S_OK);  // overwrite the saved frame index
  EXPECT_EQ(s.LeaveBp(), E_FAIL);
  EXPECT_TRUE(SpoolHas("the stack frame has been broken"));
}

TEST_F(StackTest, NamedSlotsGiveReferences) {
  Stack s;
  s.Push(5u);
  Value t;
  t.SetText("12");
  s.Push(t);
  static const NameKey kNames[] = {NameKey("Count"), NameKey("Label")};
  {
    // Names bind to slots in order, "Count" to slot 0 and "Label" to slot 1. The inner scope ends
    // the binding, which the GetNames check after it relies on.
    QebScript::NameFrame frame(s, kNames, 2);
    Value label = s[NameKey("label")];
    ASSERT_EQ(label.GetType(), Value::kType_Xref);
    uint32_t u = 0;
    ASSERT_EQ(label.GetUint(u), S_OK);  // converts the slot itself
    EXPECT_EQ(s.At(1).GetType(), Value::kType_Uint);
    Value count = s[NameKey("Count")];
    count.SetSint(-3);
    EXPECT_EQ(s.At(0).RawSint(), -3);
    Value missing = s[NameKey("Other")];
    EXPECT_EQ(missing.GetType(), Value::kType_Undef);
    EXPECT_TRUE(SpoolHas("is not in the stack frame"));
  }
  EXPECT_EQ(s.GetNames(), nullptr);
}

HRESULT StackNative(QebScript::Stack&, QebScript::Store&) { return S_OK; }

TEST_F(StackTest, PushingANativeIsReportedAndGoesOn) {
  // The capture has to exist before the push, because the assertion is raised inside it.
  QebAssertCapture capture;
  Stack s;
  Value t;
  t.SetMethod(&StackNative);
  EXPECT_EQ(s.Push(t), S_OK);
  EXPECT_TRUE(capture.HasExpression("!Val.Is(Value::kType_Trap) && !Val.Is(Value::kType_Xref)"));
  EXPECT_EQ(s.GetSp(), 1u);
  // The stack form of a native does not exist: saving refuses.
  MemoryWriter w;
  EXPECT_EQ(s.Save(w.Get()), E_FAIL);
}

TEST_F(StackTest, SaveLoadRoundTrip) {
  Stack s;
  s.Push(1u);
  s.EnterBp();
  Value t;
  t.SetText("hi");
  s.Push(t);
  s.EnterEp();
  s.Push(-2.5f);
  MemoryWriter w;
  ASSERT_EQ(s.Save(w.Get()), S_OK);
  Stack back;
  MemoryReader r(w.Bytes());
  ASSERT_EQ(back.Load(r.Get()), S_OK);
  EXPECT_EQ(back.GetCapacity(), s.GetCapacity());
  EXPECT_EQ(back.GetSp(), s.GetSp());
  EXPECT_EQ(back.GetBp(), s.GetBp());
  EXPECT_EQ(back.GetEp(), s.GetEp());
  // Slot 0 holds 1, slot 1 the saved frame index, so the text sits in slot 2.
  EXPECT_STREQ(back.At(2).RawText(), "hi");
  MemoryWriter again;
  ASSERT_EQ(back.Save(again.Get()), S_OK);
  EXPECT_EQ(again.Bytes(), w.Bytes());
  ASSERT_EQ(back.LeaveEp(), S_OK);
  ASSERT_EQ(back.LeaveBp(), S_OK);
  EXPECT_EQ(back.GetSp(), 1u);
}

TEST_F(StackTest, LoadRefusesBrokenPositions) {
  struct Case {
    const char* what;
    uint32_t cap, sp, bp, ep;
  } cases[] = {
      {"sp above capacity", 4, 5, 0, 0},
      {"bp above sp", 4, 0, 1, 0},
      {"ep above sp", 4, 0, 0, 1},
      {"capacity past the cap", 0xFFFFFFFFu, 0, 0, 0},
      {"values missing", 1u << 20, 1u << 20, 0, 0},
  };
  for (const auto& c : cases) {
    // Only the four header words are written, in the order capacity, sp, bp, ep. The last case
    // thus promises 1048576 values and supplies none.
    ByteWriter b;
    b.U32(c.cap);
    b.U32(c.sp);
    b.U32(c.bp);
    b.U32(c.ep);
    MemoryReader r(b.Bytes());
    Stack s;
    EXPECT_TRUE(FAILED(s.Load(r.Get()))) << c.what;
    EXPECT_EQ(s.GetSp(), 0u) << c.what;
  }
}

}  // namespace
